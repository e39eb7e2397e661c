/*
 * Runs SQLite statements that are prepared once and reused. StatementCache owns the statements,
 * keyed by their SQL text; a Query borrows one, binds, steps and reads it, and leaves it reset for
 * the next.
 */
#include "server/sqlite_statement.hpp"

#include <fmt/format.h>
#include <sqlite3.h>
#include <stdexcept>

namespace server {

Query::~Query() {
    if (_stmt) {
        sqlite3_reset(_stmt);
        sqlite3_clear_bindings(_stmt);
    }
}

Query& Query::bind(int i, int64_t v) {
    sqlite3_bind_int64(_stmt, i, v);
    return *this;
}

// SQLITE_TRANSIENT makes SQLite copy the text, so v may go away before step().
Query& Query::bind(int i, const std::string& v) {
    sqlite3_bind_text(_stmt, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    return *this;
}

int Query::step() { return sqlite3_step(_stmt); }

void Query::reset() {
    sqlite3_reset(_stmt);
    sqlite3_clear_bindings(_stmt);
}

int64_t Query::i(int col) const { return sqlite3_column_int64(_stmt, col); }

// A NULL column gives an empty string. The length comes from SQLite, so text with zero bytes
// inside stays whole.
std::string Query::s(int col) const {
    const auto* p = sqlite3_column_text(_stmt, col);
    return p ? std::string(reinterpret_cast<const char*>(p),
                           static_cast<size_t>(sqlite3_column_bytes(_stmt, col)))
             : std::string();
}

StatementCache::~StatementCache() {
    for (auto& [sql, stmt] : _stmts)
        sqlite3_finalize(stmt);
}

// The same text gives the same statement, so two Queries for it must not be in use at once.
Query StatementCache::query(const std::string& sql) {
    auto it = _stmts.find(sql);
    if (it == _stmts.end()) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v3(_db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK)
            throw std::runtime_error(fmt::format("sqlite prepare: {}", sqlite3_errmsg(_db)));
        it = _stmts.emplace(sql, stmt).first;
    }
    return Query(it->second);
}

void exec_sql(sqlite3* db, const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        // Copied before sqlite3_free() releases the message.
        std::string msg = err ? err : sqlite3_errmsg(db);
        sqlite3_free(err);
        throw std::runtime_error(fmt::format("sqlite: {}", msg));
    }
}

} // namespace server
