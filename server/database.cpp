/*
 * Opens the SQLite database, brings its tables up to date and turns rows into records and back.
 * The load functions each lease a pooled connection and give it back on return, so reads can run
 * side by side; the pool's mutex is held only while a connection is taken or returned. The store
 * functions make the changes inside a WriteTxn that the caller passes in, and answer with a
 * StoreResult instead of committing. Character rows keep their place in the vector as seq, and
 * that shared numbering is what lets a save write only what differs from the copy loaded or saved
 * before.
 */
#include "server/database.hpp"

#include "server/server_log.hpp"

#include <algorithm>
#include <chrono>
#include <fmt/format.h>
#include <sqlite3.h>
#include <stdexcept>

namespace server {
namespace {

// Whole seconds since the Unix epoch, the unit of the _at columns filled in here and of the
// market's cutoff. It follows the system clock, so it can step back when that clock is set.
int64_t unix_now() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Runs at every start, and IF NOT EXISTS leaves present tables as they are, so a column added here
// would not reach an existing database; such a column goes into MIGRATIONS. NOCASE belongs to the
// column, so both the UNIQUE check and a plain "username = ?" take "Ana" and "ANA" as the same
// name (ASCII letters only). The cascades work only on a connection with foreign_keys on.
const char* SCHEMA = R"sql(
CREATE TABLE IF NOT EXISTS accounts (
    id INTEGER PRIMARY KEY,
    username TEXT NOT NULL UNIQUE COLLATE NOCASE,
    password_hash TEXT NOT NULL,
    email TEXT NOT NULL DEFAULT '',
    signup_origin TEXT NOT NULL DEFAULT '{}',
    created_at INTEGER NOT NULL,
    last_login_at INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS characters (
    id INTEGER PRIMARY KEY,
    account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
    name TEXT NOT NULL UNIQUE COLLATE NOCASE,
    class TEXT NOT NULL,
    is_gm INTEGER NOT NULL DEFAULT 0,
    level INTEGER NOT NULL,
    xp INTEGER NOT NULL,
    hp INTEGER NOT NULL,
    mp INTEGER NOT NULL,
    gold INTEGER NOT NULL,
    attack_mode INTEGER NOT NULL,
    weapon_skill INTEGER NOT NULL,
    shielding_skill INTEGER NOT NULL,
    magic_skill INTEGER NOT NULL,
    distance_skill INTEGER NOT NULL,
    map_id TEXT NOT NULL,
    pos_x INTEGER NOT NULL,
    pos_y INTEGER NOT NULL,
    created_at INTEGER NOT NULL,
    saved_at INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS characters_by_account ON characters(account_id);
CREATE TABLE IF NOT EXISTS inventory_rows (
    character_id INTEGER NOT NULL REFERENCES characters(id) ON DELETE CASCADE,
    seq INTEGER NOT NULL,
    slot TEXT NOT NULL,
    slot_index INTEGER NOT NULL,
    item_name TEXT NOT NULL,
    quantity INTEGER NOT NULL,
    item_data TEXT NOT NULL,
    PRIMARY KEY (character_id, seq)
);
CREATE TABLE IF NOT EXISTS opened_chests (
    character_id INTEGER NOT NULL REFERENCES characters(id) ON DELETE CASCADE,
    seq INTEGER NOT NULL,
    map_id TEXT NOT NULL,
    x INTEGER NOT NULL,
    y INTEGER NOT NULL,
    PRIMARY KEY (character_id, seq)
);
CREATE TABLE IF NOT EXISTS bank_accounts (
    character_id INTEGER PRIMARY KEY REFERENCES characters(id) ON DELETE CASCADE,
    gold INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS bank_items (
    character_id INTEGER NOT NULL REFERENCES characters(id) ON DELETE CASCADE,
    seq INTEGER NOT NULL,
    item_name TEXT NOT NULL,
    quantity INTEGER NOT NULL,
    item_data TEXT NOT NULL,
    PRIMARY KEY (character_id, seq)
);
CREATE TABLE IF NOT EXISTS market_listings (
    id INTEGER PRIMARY KEY,
    side TEXT NOT NULL,
    owner_id INTEGER NOT NULL,
    owner_name TEXT NOT NULL,
    item_name TEXT NOT NULL,
    quantity INTEGER NOT NULL,
    price INTEGER NOT NULL,
    expires_at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS market_trades (
    id INTEGER PRIMARY KEY,
    item_name TEXT NOT NULL,
    price INTEGER NOT NULL,
    quantity INTEGER NOT NULL,
    at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS market_claims (
    id INTEGER PRIMARY KEY,
    character_id INTEGER NOT NULL,
    gold INTEGER NOT NULL,
    items TEXT NOT NULL,
    message TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS market_claims_by_character ON market_claims(character_id);
CREATE TABLE IF NOT EXISTS market_requests (
    character_id INTEGER NOT NULL,
    request_id TEXT NOT NULL,
    PRIMARY KEY (character_id, request_id)
);
CREATE TABLE IF NOT EXISTS bug_reports (
    id INTEGER PRIMARY KEY,
    character_id INTEGER NOT NULL,
    text TEXT NOT NULL,
    created_at INTEGER NOT NULL
);
)sql";

// Columns added after the first schema, each with the version that brought it.
struct Migration {
    int version;
    const char* table;
    const char* column;
    const char* sql;
};
// In rising order of version, since migrate() writes each version in turn and the last one stays.
// A new database takes this path too, because SCHEMA lacks these columns. SQLite demands a
// non-null DEFAULT when a NOT NULL column is added, and existing rows read as that default.
constexpr Migration MIGRATIONS[] = {
    { 2, "characters", "quests", "ALTER TABLE characters ADD COLUMN quests TEXT NOT NULL DEFAULT '{}'" },
    { 3, "characters", "pvp_state",
      "ALTER TABLE characters ADD COLUMN pvp_state TEXT NOT NULL DEFAULT '{}'" },
    { 4, "characters", "played_seconds",
      "ALTER TABLE characters ADD COLUMN played_seconds INTEGER NOT NULL DEFAULT 0" },
};

// Decides by looking for the column itself, not by the stored user_version, so running it again on
// a migrated database adds nothing. After a full pass user_version is 4.
void migrate(sqlite3* db) {
    for (const Migration& m : MIGRATIONS) {
        sqlite3_stmt* st = nullptr;
        const std::string has =
            fmt::format("SELECT COUNT(*) FROM pragma_table_info('{}') WHERE name = '{}'", m.table, m.column);
        bool present = false;
        if (sqlite3_prepare_v2(db, has.c_str(), -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            present = sqlite3_column_int(st, 0) > 0;
        // Ends the look at the table before ALTER TABLE changes it; finalizing a null statement
        // after a failed prepare does nothing.
        sqlite3_finalize(st);
        if (!present) exec_sql(db, m.sql);
        exec_sql(db, fmt::format("PRAGMA user_version = {}", m.version).c_str());
    }
}

// The order is a contract with read_character(), which reads by position: id is 0, gold is 9,
// played_seconds is 20. Add new columns at the end, or renumber there.
constexpr const char* CHARACTER_COLUMNS =
    "id, account_id, name, class, is_gm, level, xp, hp, mp, gold, attack_mode, weapon_skill, "
    "shielding_skill, magic_skill, distance_skill, map_id, pos_x, pos_y, quests, pvp_state, "
    "played_seconds";

// Expects a row selected with CHARACTER_COLUMNS. It fills in only what the characters table holds;
// the inventory and the opened chests stay empty until load_character() adds them.
CharacterRecord read_character(const Query& st) {
    CharacterRecord c;
    c.id = st.i(0);
    c.account_id = st.i(1);
    c.name = st.s(2);
    c.class_key = st.s(3);
    c.is_gm = st.i(4) != 0;
    c.level = st.i(5);
    c.xp = st.i(6);
    c.hp = st.i(7);
    c.mp = st.i(8);
    c.gold = st.i(9);
    c.attack_mode = static_cast<int>(st.i(10));
    c.weapon_skill = st.i(11);
    c.shielding_skill = st.i(12);
    c.magic_skill = st.i(13);
    c.distance_skill = st.i(14);
    c.map_id = st.s(15);
    c.pos_x = static_cast<int>(st.i(16));
    c.pos_y = static_cast<int>(st.i(17));
    auto quests = engine::parse_record(st.s(18));
    // Text that does not parse, or parses to a bare number or string, leaves the record's default
    // quests in place, so one bad value does not stop the character from loading. The pvp state
    // below is treated the same way but must be an object.
    if (quests && (quests->is_object() || quests->is_array())) c.quests = std::move(*quests);
    if (auto pvp = engine::parse_record(st.s(19)); pvp && pvp->is_object())
        c.pvp = PvpState::from_record(*pvp);
    // A negative stored time counts as 0.
    c.played_seconds = std::max<int64_t>(0, st.i(20));
    return c;
}

// Asking for the account as well as the id means that a character of another account looks the
// same as one that does not exist.
const std::string SELECT_CHARACTER =
    fmt::format("SELECT {} FROM characters WHERE id = ? AND account_id = ?", CHARACTER_COLUMNS);
const std::string LIST_CHARACTERS =
    fmt::format("SELECT {} FROM characters WHERE account_id = ? ORDER BY id", CHARACTER_COLUMNS);

// Throws when the file cannot be opened. NOMUTEX turns off SQLite's own locking of the connection,
// so a connection must never be used by two threads at once; for reads the lease sees to that.
sqlite3* open_connection(const std::string& path) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails, and that handle must still
        // be closed. The message is copied first because its text belongs to the handle.
        std::string msg = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        throw std::runtime_error(fmt::format("cannot open database {}: {}", path, msg));
    }
    // Waits up to 5000 ms for another connection's lock before a statement gives up with
    // SQLITE_BUSY.
    sqlite3_busy_timeout(db, 5000);
    return db;
}

} // namespace

// A pooled connection together with its prepared statements, which are bound to it and cannot move
// to another. The destructor body runs before cache is destroyed, so statements may still be open
// then: sqlite3_close_v2 puts off the real close until they are gone, where sqlite3_close would
// refuse.
struct Database::Reader {
    explicit Reader(sqlite3* connection)
        : db(connection)
        , cache(connection) {}
    // The connection goes when its cached statements have been finalized after this.
    ~Reader() { sqlite3_close_v2(db); }
    sqlite3* db;
    StatementCache cache;
};

// A reader connection for one read, given back to the pool when the lease ends.
class Database::ReaderLease {
public:
    // Takes over a reader already removed from the pool, so its holder is the only one using it.
    // The Database must outlive the lease.
    ReaderLease(Database& owner, std::unique_ptr<Reader> reader)
        : _owner(owner)
        , _reader(std::move(reader)) {}
    // A Query made from the lease must be gone by now, or it would still be using a connection
    // another thread can pick up. The load functions get this by declaring the lease first, as
    // locals are destroyed in reverse order.
    ~ReaderLease() {
        std::lock_guard lock(_owner._readers_mutex);
        _owner._idle_readers.push_back(std::move(_reader));
    }
    // Deleting the copies also rules out moves, so a reader goes back exactly once. reader() can
    // still return a lease by value because it is built directly in the caller's variable.
    ReaderLease(const ReaderLease&) = delete;
    ReaderLease& operator=(const ReaderLease&) = delete;
    Query query(const std::string& sql) { return _reader->cache.query(sql); }

private:
    Database& _owner;
    std::unique_ptr<Reader> _reader;
};

// Throws if opening or any setup step throws. The tables must exist before migrate() can alter
// them, and all of it is done before the writer is created, so no queued write meets an old
// schema.
Database::Database(const std::string& path, size_t write_queue, std::function<bool()> before_write)
    : _path(path) {
    sqlite3* db = open_connection(path);
    try {
        // Write-ahead logging lets readers go on reading the last commit while a write is under
        // way. The mode is stored in the database file, so the reader connections need not set it.
        exec_sql(db, "PRAGMA journal_mode = WAL");
        // FULL: in WAL mode the log is flushed to disk at every commit, so what was committed
        // survives a power cut too, not only a killed process.
        exec_sql(db, "PRAGMA synchronous = FULL");
        // SQLite keeps this setting per connection. It is needed on this one, since this is where
        // the writes and so the cascades happen.
        exec_sql(db, "PRAGMA foreign_keys = ON");
        exec_sql(db, SCHEMA);
        migrate(db);
    } catch (...) {
        // Until the DbWriter below gets the connection nothing else would close it.
        sqlite3_close(db);
        throw;
    }
    _writer = std::make_unique<DbWriter>(db, write_queue, 512, std::move(before_write));
}

// Stops the writer explicitly, while the other members still exist. The check covers a null
// pointer.
Database::~Database() {
    if (_writer) _writer->stop();
}

// Reuses the connection given back last, or opens a new one when none is idle. It does not wait
// for a lease to end, so the pool grows with the number of reads under way at once. Opening
// happens outside the lock so that a slow open does not hold up other readers, and it can throw.
Database::ReaderLease Database::reader() {
    std::unique_ptr<Reader> r;
    {
        std::lock_guard lock(_readers_mutex);
        if (!_idle_readers.empty()) {
            r = std::move(_idle_readers.back());
            _idle_readers.pop_back();
        }
    }
    if (!r) {
        sqlite3* db = open_connection(_path);
        // open_connection() opens for writing as well; this makes SQLite refuse changes on the
        // pooled connections.
        sqlite3_exec(db, "PRAGMA query_only = 1", nullptr, nullptr, nullptr);
        r = std::make_unique<Reader>(db);
    }
    return ReaderLease(*this, std::move(r));
}

// Matches without regard to ASCII case, through the column's collation, and returns the name as it
// was registered: asking for "ana" can give "Ana". The result is nullopt whenever the step yields
// no row.
std::optional<AccountRow> Database::find_account(const std::string& username) {
    auto lease = reader();
    Query st = lease.query("SELECT id, username, password_hash FROM accounts WHERE username = ?");
    st.bind(1, username);
    if (st.step() != SQLITE_ROW) return std::nullopt;
    return AccountRow { st.i(0), st.s(1), st.s(2) };
}

// The characters come in order of id, without inventory or opened chests, and the vector is empty
// for an account that has none.
std::vector<CharacterRecord> Database::list_characters(int64_t account_id) {
    auto lease = reader();
    std::vector<CharacterRecord> out;
    Query st = lease.query(LIST_CHARACTERS);
    st.bind(1, account_id);
    while (st.step() == SQLITE_ROW)
        out.push_back(read_character(st));
    return out;
}

world::Bank Database::load_bank(int64_t character_id) {
    auto lease = reader();
    // Puts both selects in one read transaction, so the gold and the items come from the same
    // commit. A plain BEGIN takes its snapshot at the first select, not here.
    Query begin = lease.query("BEGIN");
    begin.step();
    // Ends the transaction on every way out, a throw included. Otherwise the connection would go
    // back to the pool with it open, and the next BEGIN on it would fail. It is declared after the
    // lease so that it runs while the lease still holds the connection.
    struct End {
        ReaderLease& lease;
        ~End() { lease.query("COMMIT").step(); }
    } end { lease };
    world::Bank b;
    // Set even when no row is found: a character without a bank row has a loaded bank with the
    // default gold and no items.
    b.loaded = true;
    {
        Query st = lease.query("SELECT gold FROM bank_accounts WHERE character_id = ?");
        st.bind(1, character_id);
        if (st.step() == SQLITE_ROW) b.gold = st.i(0);
    }
    Query items = lease.query(
        "SELECT item_name, quantity, item_data FROM bank_items WHERE character_id = ? ORDER BY seq");
    items.bind(1, character_id);
    while (items.step() == SQLITE_ROW) {
        InventoryRow row;
        row.slot = "bank";
        // The slot is the position in the list, not the stored seq: rows with seq 0, 2 and 5 get
        // slots 0, 1 and 2. It must be taken before the push_back below.
        row.slot_index = static_cast<int>(b.items.size());
        row.item_name = items.s(0);
        row.quantity = items.i(1);
        auto data = engine::parse_record(items.s(2));
        // The item stays even if its data does not parse or is not an object; it then carries an
        // empty object.
        row.item_data = data && data->is_object() ? std::move(*data) : engine::Record::object();
        b.items.push_back(std::move(row));
    }
    return b;
}

// Loads all listings and requests, but only the recent trades. Listings are not filtered by
// expires_at, so ones already past their time are in the snapshot too.
world::MarketSnapshot Database::load_market() {
    auto lease = reader();
    world::MarketSnapshot m;
    {
        Query st =
            lease.query("SELECT id, side, owner_id, owner_name, item_name, quantity, price, expires_at "
                        "FROM market_listings ORDER BY id");
        while (st.step() == SQLITE_ROW)
            m.listings.push_back({ st.i(0), st.s(1), st.i(2), st.s(3), st.s(4), st.i(5), st.i(6), st.i(7) });
    }
    {
        Query st =
            lease.query("SELECT item_name, price, quantity, at FROM market_trades WHERE at >= ? ORDER BY id");
        // Seven days are 604800 seconds; a trade exactly that old is still included.
        st.bind(1, unix_now() - 7 * 24 * 3600);
        while (st.step() == SQLITE_ROW)
            m.trades.push_back({ st.s(0), st.i(1), st.i(2), st.i(3) });
    }
    Query st = lease.query("SELECT character_id, request_id FROM market_requests");
    while (st.step() == SQLITE_ROW)
        m.requests.emplace_back(st.i(0), st.s(1));
    return m;
}

// Claims in order of id. If the items text is not a JSON array the claim still comes back, with
// its gold and message and no items.
std::vector<world::MarketClaim> Database::load_claims(int64_t character_id) {
    auto lease = reader();
    std::vector<world::MarketClaim> out;
    Query st =
        lease.query("SELECT id, gold, items, message FROM market_claims WHERE character_id = ? ORDER BY id");
    st.bind(1, character_id);
    while (st.step() == SQLITE_ROW) {
        world::MarketClaim c;
        c.id = st.i(0);
        c.character_id = character_id;
        c.gold = st.i(1);
        if (auto items = engine::parse_record(st.s(2)); items && items->is_array())
            for (const engine::Record& r : *items)
                c.items.emplace_back(engine::rec::s(r, "name"), engine::rec::i(r, "quantity", 1));
        c.message = st.s(3);
        out.push_back(std::move(c));
    }
    return out;
}

// Returns the whole character, or nullopt when the id does not belong to the account. Reading the
// rows in order of seq puts row seq at the same vector index, which is what write_rows() expects
// of the copy it later gets as stored.
std::optional<CharacterRecord> Database::load_character(int64_t character_id, int64_t account_id) {
    auto lease = reader();
    // One read transaction, so the character and its rows come from the same commit.
    Query begin = lease.query("BEGIN");
    begin.step();
    // Also covers the early return below, when no character is found.
    struct End {
        ReaderLease& lease;
        ~End() { lease.query("COMMIT").step(); }
    } end { lease };

    Query st = lease.query(SELECT_CHARACTER);
    st.bind(1, character_id).bind(2, account_id);
    if (st.step() != SQLITE_ROW) return std::nullopt;
    CharacterRecord c = read_character(st);

    Query inv = lease.query("SELECT slot, slot_index, item_name, quantity, item_data FROM inventory_rows "
                            "WHERE character_id = ? ORDER BY seq");
    inv.bind(1, c.id);
    while (inv.step() == SQLITE_ROW) {
        InventoryRow row;
        row.slot = inv.s(0);
        // Unlike the bank's, an inventory slot index is stored, because the position in the vector
        // does not tell the slot.
        row.slot_index = static_cast<int>(inv.i(1));
        row.item_name = inv.s(2);
        row.quantity = inv.i(3);
        auto data = engine::parse_record(inv.s(4));
        row.item_data = data && data->is_object() ? std::move(*data) : engine::Record::object();
        c.inventory.push_back(std::move(row));
    }
    Query chests = lease.query("SELECT map_id, x, y FROM opened_chests WHERE character_id = ? ORDER BY seq");
    chests.bind(1, c.id);
    while (chests.step() == SQLITE_ROW)
        c.opened_chests.push_back(
            ChestRow { chests.s(0), static_cast<int>(chests.i(1)), static_cast<int>(chests.i(2)) });
    return c;
}

namespace store {

// The UNIQUE index decides whether the name is free, so no lookup is needed first and no other
// insert can slip in between. id_out is written only on Ok.
StoreResult create_account(WriteTxn& tx, const std::string& username, const std::string& password_hash,
                           const std::string& email, const std::string& signup_origin_json, int64_t& id_out) {
    Query st = tx.query("INSERT INTO accounts (username, password_hash, email, signup_origin, created_at) "
                        "VALUES (?, ?, ?, ?, ?)");
    st.bind(1, username)
        .bind(2, password_hash)
        .bind(3, email)
        .bind(4, signup_origin_json)
        .bind(5, unix_now());
    int rc = st.step();
    // An expected outcome, so it is answered without a log line, unlike the failures below.
    if (rc == SQLITE_CONSTRAINT) return StoreResult::Taken;
    if (rc != SQLITE_DONE) {
        slog::error(fmt::format("[server] create_account: {}", tx.error()));
        return StoreResult::Failed;
    }
    id_out = tx.last_insert_rowid();
    return StoreResult::Ok;
}

// Ok means that the statement ran; it does not tell whether the account exists.
StoreResult record_login(WriteTxn& tx, int64_t account_id) {
    Query st = tx.query("UPDATE accounts SET last_login_at = ? WHERE id = ?");
    st.bind(1, unix_now()).bind(2, account_id);
    return st.step() == SQLITE_DONE ? StoreResult::Ok : StoreResult::Failed;
}

// The count and the insert share the caller's transaction, so the limit holds for what is
// committed. On Ok, c.id is the new row's id. The inventory and chests in c are not written here,
// and quests, pvp_state and played_seconds start at their column defaults.
StoreResult create_character(WriteTxn& tx, CharacterRecord& c, int max_per_account) {
    {
        Query count = tx.query("SELECT COUNT(*) FROM characters WHERE account_id = ?");
        count.bind(1, c.account_id);
        if (count.step() != SQLITE_ROW) return StoreResult::Failed;
        // With a limit of 3, an account with 2 characters may create one more and an account with
        // 3 may not.
        if (count.i(0) >= max_per_account) return StoreResult::Limit;
    }
    Query st = tx.query(
        "INSERT INTO characters (account_id, name, class, is_gm, level, xp, hp, mp, gold, attack_mode, "
        "weapon_skill, shielding_skill, magic_skill, distance_skill, map_id, pos_x, pos_y, created_at) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    st.bind(1, c.account_id).bind(2, c.name).bind(3, c.class_key).bind(4, int64_t { c.is_gm ? 1 : 0 });
    st.bind(5, c.level).bind(6, c.xp).bind(7, c.hp).bind(8, c.mp).bind(9, c.gold);
    st.bind(10, int64_t { c.attack_mode }).bind(11, c.weapon_skill).bind(12, c.shielding_skill);
    st.bind(13, c.magic_skill).bind(14, c.distance_skill).bind(15, c.map_id);
    st.bind(16, int64_t { c.pos_x }).bind(17, int64_t { c.pos_y }).bind(18, unix_now());
    int rc = st.step();
    if (rc == SQLITE_CONSTRAINT) return StoreResult::Taken;
    if (rc != SQLITE_DONE) {
        slog::error(fmt::format("[server] create_character: {}", tx.error()));
        return StoreResult::Failed;
    }
    c.id = tx.last_insert_rowid();
    return StoreResult::Ok;
}

namespace {

// One kind of a character's rows (inventory or opened chests) as the writer stores them.
template <typename Row> struct RowTable {
    // The three statements take their parameters in different orders, as noted beside them. The
    // bind function gets the number of the first column's parameter, so the same one serves the
    // insert (from 3) and the update (from 1).
    const char* insert;      // (character_id, seq, columns...)
    const char* update;      // (columns..., character_id, seq)
    const char* delete_from; // (character_id, seq)
    void (*bind)(Query& q, const Row& row, int first);
    int columns;
};

// Binds five values in the order of both the insert's and the update's columns. Changing the
// columns means changing the two statements, this function and the count in INVENTORY_ROWS
// together.
void bind_inventory(Query& q, const InventoryRow& row, int first) {
    q.bind(first, row.slot).bind(first + 1, int64_t { row.slot_index }).bind(first + 2, row.item_name);
    q.bind(first + 3, row.quantity).bind(first + 4, engine::to_json(row.item_data));
}

void bind_chest(Query& q, const ChestRow& row, int first) {
    q.bind(first, row.map_id).bind(first + 1, int64_t { row.x }).bind(first + 2, int64_t { row.y });
}

const RowTable<InventoryRow> INVENTORY_ROWS {
    "INSERT INTO inventory_rows (character_id, seq, slot, slot_index, item_name, quantity, item_data) "
    "VALUES (?, ?, ?, ?, ?, ?, ?)",
    "UPDATE inventory_rows SET slot = ?, slot_index = ?, item_name = ?, quantity = ?, item_data = ? "
    "WHERE character_id = ? AND seq = ?",
    "DELETE FROM inventory_rows WHERE character_id = ? AND seq >= ?", bind_inventory, 5
};

const RowTable<ChestRow> CHEST_ROWS {
    "INSERT INTO opened_chests (character_id, seq, map_id, x, y) VALUES (?, ?, ?, ?, ?)",
    "UPDATE opened_chests SET map_id = ?, x = ?, y = ? WHERE character_id = ? AND seq = ?",
    "DELETE FROM opened_chests WHERE character_id = ? AND seq >= ?", bind_chest, 3
};

// Writes rows so that the table holds exactly `rows` in order. With `stored` (what it holds
// now) only the differences are written; a difference that finds the table otherwise than
// stored said makes it start over and rewrite everything.
template <typename Row>
bool write_rows(WriteTxn& tx, const RowTable<Row>& table, int64_t id, const std::vector<Row>& rows,
                const std::vector<Row>* stored) {
    size_t from = 0; // rows before this are in place
    // Rows present in both lists are compared place by place. With A, B, C stored and A, X wanted,
    // seq 1 is updated to X, from becomes 2, the delete removes C and nothing is inserted.
    if (stored) {
        const size_t common = std::min(rows.size(), stored->size());
        bool matches = true;
        for (size_t i = 0; i < common && matches; ++i) {
            // Equal rows are skipped without a look at the table, so stored must be what was
            // really last written or read; a wrong copy is noticed only where an update misses its
            // row.
            if (rows[i] == (*stored)[i]) continue;
            Query up = tx.query(table.update);
            table.bind(up, rows[i], 1);
            // The id and seq follow the columns: parameters 6 and 7 for the inventory, 4 and 5 for
            // chests.
            up.bind(table.columns + 1, id).bind(table.columns + 2, static_cast<int64_t>(i));
            // SQLite counts a row that the WHERE matched even if its values stay the same, so
            // anything but 1 means that the row is not there.
            matches = up.step() == SQLITE_DONE && tx.changes() == 1;
        }
        // After a miss, from stays 0: the delete then clears all of the character's rows and the
        // loop inserts the whole list again, writing over any updates already made.
        if (matches) from = common;
    }
    {
        Query del = tx.query(table.delete_from);
        del.bind(1, id).bind(2, static_cast<int64_t>(from));
        if (del.step() != SQLITE_DONE) return false;
    }
    Query ins = tx.query(table.insert);
    for (size_t i = from; i < rows.size(); ++i) {
        ins.bind(1, id).bind(2, static_cast<int64_t>(i));
        table.bind(ins, rows[i], 3);
        if (ins.step() != SQLITE_DONE) {
            slog::error(fmt::format("[server] save_character rows: {}", tx.error()));
            return false;
        }
        // A statement that has been stepped must be reset before it takes new values, or SQLite
        // refuses the next bind.
        ins.reset();
    }
    return true;
}

} // namespace

// Updates the character's row first, then its lists. The name, class and is_gm are never changed
// by a save. With holdings_by_world set, both the gold and the inventory in the table are left
// alone, while chests are still written. On Failed the transaction may already hold part of the
// save.
StoreResult save_character(WriteTxn& tx, const CharacterRecord& c, const CharacterRecord* stored) {
    {
        // Gold is the fifth value; CASE keeps the stored gold where the ledger owns it.
        Query st = tx.query(
            "UPDATE characters SET level = ?1, xp = ?2, hp = ?3, mp = ?4, "
            "gold = CASE WHEN ?19 THEN gold ELSE ?5 END, attack_mode = ?6, weapon_skill = ?7, "
            "shielding_skill = ?8, magic_skill = ?9, distance_skill = ?10, map_id = ?11, pos_x = ?12, "
            "pos_y = ?13, quests = ?14, pvp_state = ?15, saved_at = ?16, "
            "played_seconds = MAX(played_seconds, ?20) WHERE id = ?17 AND account_id = ?18");
        // The parameters are numbered, so they can be bound in any order. MAX on ?20 keeps the
        // played time from going down: with 500 stored, a save carrying 480 leaves 500.
        st.bind(19, int64_t { c.holdings_by_world ? 1 : 0 });
        st.bind(1, c.level).bind(2, c.xp).bind(3, c.hp).bind(4, c.mp).bind(5, c.gold);
        st.bind(6, int64_t { c.attack_mode }).bind(7, c.weapon_skill).bind(8, c.shielding_skill);
        st.bind(9, c.magic_skill).bind(10, c.distance_skill).bind(11, c.map_id);
        st.bind(12, int64_t { c.pos_x }).bind(13, int64_t { c.pos_y }).bind(14, engine::to_json(c.quests));
        st.bind(15, engine::to_json(c.pvp.to_record()));
        st.bind(16, unix_now()).bind(17, c.id).bind(18, c.account_id).bind(20, c.played_seconds);
        if (st.step() != SQLITE_DONE) {
            slog::error(fmt::format("[server] save_character: {}", tx.error()));
            return StoreResult::Failed;
        }
        // No row has this id in this account. Leaving here keeps the lists from being written for
        // a character that is not there.
        if (tx.changes() != 1) return StoreResult::Missing;
    }
    // A copy of another character says nothing about these rows; without one, write_rows()
    // replaces them all.
    if (stored && stored->id != c.id) stored = nullptr;
    if (!c.holdings_by_world &&
        !write_rows(tx, INVENTORY_ROWS, c.id, c.inventory, stored ? &stored->inventory : nullptr))
        return StoreResult::Failed;
    if (!write_rows(tx, CHEST_ROWS, c.id, c.opened_chests, stored ? &stored->opened_chests : nullptr))
        return StoreResult::Failed;
    return StoreResult::Ok;
}

// Adding a chest already recorded changes nothing and is Ok, so the call can be repeated. A later
// save_character() makes the table match its own list, so that list must have this chest too, or
// the row is deleted again.
StoreResult add_opened_chest(WriteTxn& tx, int64_t character_id, const ChestRow& chest) {
    {
        Query has =
            tx.query("SELECT COUNT(*) FROM opened_chests WHERE character_id = ? AND map_id = ? AND x = ? "
                     "AND y = ?");
        has.bind(1, character_id)
            .bind(2, chest.map_id)
            .bind(3, int64_t { chest.x })
            .bind(4, int64_t { chest.y });
        if (has.step() != SQLITE_ROW) return StoreResult::Failed;
        if (has.i(0) > 0) return StoreResult::Ok;
    }
    // MAX without GROUP BY gives one row even when the character has no chests; it is then NULL
    // and COALESCE makes seq 0. With seq 0 to 3 present the new row gets 4, which keeps the
    // numbering free of gaps for write_rows().
    Query st = tx.query("INSERT INTO opened_chests (character_id, seq, map_id, x, y) SELECT ?, "
                        "COALESCE(MAX(seq) + 1, 0), ?, ?, ? FROM opened_chests WHERE character_id = ?");
    st.bind(1, character_id).bind(2, chest.map_id).bind(3, int64_t { chest.x }).bind(4, int64_t { chest.y });
    st.bind(5, character_id);
    if (st.step() != SQLITE_DONE) {
        slog::error(fmt::format("[server] add_opened_chest: {}", tx.error()));
        return StoreResult::Failed;
    }
    return StoreResult::Ok;
}

// Goes by the character id alone, without the account check of save_character(), and leaves
// saved_at as it was. Missing means that no such character exists.
StoreResult save_position(WriteTxn& tx, int64_t character_id, const std::string& map_id, int x, int y) {
    Query st = tx.query("UPDATE characters SET map_id = ?, pos_x = ?, pos_y = ? WHERE id = ?");
    st.bind(1, map_id).bind(2, int64_t { x }).bind(3, int64_t { y }).bind(4, character_id);
    if (st.step() != SQLITE_DONE) return StoreResult::Failed;
    return tx.changes() == 1 ? StoreResult::Ok : StoreResult::Missing;
}

// Stores the same JSON form as save_character(), which read_character() reads back, so the two
// writes can replace each other; the last one stays.
StoreResult save_pvp_state(WriteTxn& tx, int64_t character_id, const PvpState& pvp) {
    Query st = tx.query("UPDATE characters SET pvp_state = ? WHERE id = ?");
    st.bind(1, engine::to_json(pvp.to_record())).bind(2, character_id);
    if (st.step() != SQLITE_DONE) return StoreResult::Failed;
    return tx.changes() == 1 ? StoreResult::Ok : StoreResult::Missing;
}

} // namespace store

} // namespace server
