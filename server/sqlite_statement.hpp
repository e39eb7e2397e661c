#pragma once
// Prepared SQLite statements, kept per connection and reused. Values are bound by position,
// never spliced into the SQL text.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>

struct sqlite3;
struct sqlite3_stmt;

namespace server {

// One use of a prepared statement: bind, step, read columns. Resets the statement when it
// ends, so a read never keeps its snapshot (and the WAL) pinned after it is done.
class Query {
public:
    explicit Query(sqlite3_stmt* stmt)
        : _stmt(stmt) {}
    ~Query();
    Query(Query&& other) noexcept
        : _stmt(std::exchange(other._stmt, nullptr)) {}
    Query& operator=(Query&&) = delete;
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    Query& bind(int i, int64_t v);
    Query& bind(int i, const std::string& v);
    // SQLITE_ROW, SQLITE_DONE or an error code.
    int step();
    // Ready for the next row of values (bindings cleared).
    void reset();
    int64_t i(int col) const;
    std::string s(int col) const;

private:
    sqlite3_stmt* _stmt;
};

// The prepared statements of one connection by their SQL text.
class StatementCache {
public:
    explicit StatementCache(sqlite3* db)
        : _db(db) {}
    ~StatementCache();
    StatementCache(const StatementCache&) = delete;
    StatementCache& operator=(const StatementCache&) = delete;

    // Throws std::runtime_error when the SQL does not prepare. One use of a statement at a
    // time: a second Query of the same SQL while the first lives would share its state.
    Query query(const std::string& sql);
    sqlite3* db() const { return _db; }

private:
    sqlite3* _db;
    std::unordered_map<std::string, sqlite3_stmt*> _stmts;
};

// Runs SQL without results; throws std::runtime_error on failure.
void exec_sql(sqlite3* db, const char* sql);

} // namespace server
