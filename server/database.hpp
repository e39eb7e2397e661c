#pragma once
// The server's storage: accounts and characters in one SQLite file (WAL).
// Every statement binds its values; one connection, guarded by a mutex, so any
// worker thread may call in.

#include "server/character_record.hpp"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace server {

struct AccountRow {
    int64_t id { 0 };
    std::string username;
    std::string password_hash;
};

enum class StoreResult { Ok, Taken, Limit, Missing, Failed };

class Database {
public:
    // Opens (creating when needed) the file; throws std::runtime_error when it cannot.
    explicit Database(const std::string& path);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    StoreResult create_account(const std::string& username, const std::string& password_hash,
                               const std::string& email, const std::string& signup_origin_json,
                               int64_t& id_out);
    std::optional<AccountRow> find_account(const std::string& username);
    void record_login(int64_t account_id);

    // Summaries only (no inventory), oldest first.
    std::vector<CharacterRecord> list_characters(int64_t account_id);
    // Sets c.id on success.
    StoreResult create_character(CharacterRecord& c, int max_per_account);
    // Only a character of that account; nothing otherwise.
    std::optional<CharacterRecord> load_character(int64_t character_id, int64_t account_id);
    // Writes the whole character (its rows included) in one transaction; the row must
    // belong to c.account_id.
    StoreResult save_character(const CharacterRecord& c);

private:
    void exec(const char* sql);
    sqlite3* _db { nullptr };
    std::mutex _mutex;
};

} // namespace server
