#pragma once
// The server's storage: accounts and characters in one SQLite file in WAL mode with
// synchronous=FULL, so a committed write survives a killed process and a power cut.
// Reads run on any thread side by side, each on a reader connection of its own; every write
// goes through the one DbWriter (see db_writer.hpp), whose `done` runs after the commit.

#include "server/character_record.hpp"
#include "server/db_writer.hpp"
#include "server/world/ledger_store.hpp"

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

class Database {
public:
    // Opens (creating when needed) the file and starts the writer; throws std::runtime_error
    // when it cannot.
    // before_write: see DbWriter (tests).
    Database(const std::string& path, size_t write_queue, std::function<bool()> before_write = {});
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    std::optional<AccountRow> find_account(const std::string& username);
    // Summaries only (no inventory), oldest first.
    std::vector<CharacterRecord> list_characters(int64_t account_id);
    // Only a character of that account; nothing otherwise.
    std::optional<CharacterRecord> load_character(int64_t character_id, int64_t account_id);
    // The character's bank (empty when it has none yet).
    world::Bank load_bank(int64_t character_id);
    // The market's open listings, last week's trades and the request ids acted on.
    world::MarketSnapshot load_market();
    std::vector<world::MarketClaim> load_claims(int64_t character_id);

    // Queues a write (see DbWriter::submit).
    bool write(DbWriter::Work work, DbWriter::Done done = {}) {
        return _writer->submit(std::move(work), std::move(done));
    }
    size_t writes_queued() const { return _writer->queued(); }
    // Writes what is queued and stops the writer.
    void stop() { _writer->stop(); }

private:
    struct Reader;
    class ReaderLease;
    ReaderLease reader();

    std::string _path;
    std::unique_ptr<DbWriter> _writer;
    std::mutex _readers_mutex;
    std::vector<std::unique_ptr<Reader>> _idle_readers;
};

// The writes, each run inside the writer's transaction.
namespace store {

StoreResult create_account(WriteTxn& tx, const std::string& username, const std::string& password_hash,
                           const std::string& email, const std::string& signup_origin_json, int64_t& id_out);
StoreResult record_login(WriteTxn& tx, int64_t account_id);
// Sets c.id on success; Limit when the account already has max_per_account characters.
StoreResult create_character(WriteTxn& tx, CharacterRecord& c, int max_per_account);
// The character's row, its inventory and its opened chests. stored is the character as the
// database holds it, when known: then only the rows that differ are written; without it
// (or when it turns out not to match) the rows are rewritten whole. The row must belong to
// c.account_id (Missing otherwise).
StoreResult save_character(WriteTxn& tx, const CharacterRecord& c, const CharacterRecord* stored);
// A chest the world has given a character: one more row of its opened chests (Ok when it is
// there already).
StoreResult add_opened_chest(WriteTxn& tx, int64_t character_id, const ChestRow& chest);
// Where the world last held a character.
StoreResult save_position(WriteTxn& tx, int64_t character_id, const std::string& map_id, int x, int y);
// The bank of a character, rewritten whole (ledger_db.cpp).
StoreResult write_bank(WriteTxn& tx, int64_t character_id, const world::Bank& bank);
// The holdings of one ledger act, every part in the caller's transaction.
StoreResult write_holdings(WriteTxn& tx, const std::vector<world::Holdings>& parts);
StoreResult write_market(WriteTxn& tx, const world::MarketChanges& m);
StoreResult add_bug_report(WriteTxn& tx, int64_t character_id, const std::string& text);
StoreResult save_pvp_state(WriteTxn& tx, int64_t character_id, const PvpState& pvp);

} // namespace store

} // namespace server
