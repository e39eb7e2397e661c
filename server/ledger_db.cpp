// The ledger's writes: a character's gold and inventory (through save_character), its bank,
// and the bug reports players send from the chat.
#include "server/database.hpp"
#include "server/server_log.hpp"

#include <chrono>
#include <fmt/format.h>
#include <sqlite3.h>

namespace server::store {

// Replaces the character's whole stored bank: the gold is inserted or updated, the old item rows
// are deleted and the current list is inserted anew. An empty list leaves no item rows. Failed can
// come after some statements have already run, so the caller must not commit the transaction then.
StoreResult write_bank(WriteTxn& tx, int64_t character_id, const world::Bank& bank) {
    {
        Query st = tx.query("INSERT INTO bank_accounts (character_id, gold) VALUES (?1, ?2) "
                            "ON CONFLICT(character_id) DO UPDATE SET gold = ?2");
        st.bind(1, character_id).bind(2, bank.gold);
        if (st.step() != SQLITE_DONE) return StoreResult::Failed;
    }
    {
        // Must come before the inserts: a bank that shrank from 5 items to 3 would otherwise keep
        // old rows beside the new ones.
        Query del = tx.query("DELETE FROM bank_items WHERE character_id = ?");
        del.bind(1, character_id);
        if (del.step() != SQLITE_DONE) return StoreResult::Failed;
    }
    Query ins = tx.query(
        "INSERT INTO bank_items (character_id, seq, item_name, quantity, item_data) VALUES (?, ?, ?, ?, ?)");
    // Numbers the rows 0, 1, 2 and so on, which stores the order of the list.
    int64_t seq = 0;
    for (const InventoryRow& row : bank.items) {
        ins.bind(1, character_id).bind(2, seq++).bind(3, row.item_name).bind(4, row.quantity);
        ins.bind(5, engine::to_json(row.item_data));
        if (ins.step() != SQLITE_DONE) {
            slog::error(fmt::format("[server] write_bank: {}", tx.error()));
            return StoreResult::Failed;
        }
        // SQLite needs a statement reset before it can be bound and run again for the next row.
        ins.reset();
    }
    return StoreResult::Ok;
}

// Saves each character and, where its entry carries one, its bank. It stops at the first failure,
// with the earlier entries already written inside the transaction.
StoreResult write_holdings(WriteTxn& tx, const std::vector<world::Holdings>& parts) {
    for (const world::Holdings& h : parts) {
        // The parts are const, so the flag is cleared on a copy.
        CharacterRecord c = h.character;
        c.holdings_by_world = false;
        if (StoreResult r = save_character(tx, c, h.before.get()); r != StoreResult::Ok) return r;
        // A null bank leaves the stored one untouched, unlike an empty bank, which clears its
        // items.
        if (h.bank)
            if (StoreResult r = write_bank(tx, c.id, *h.bank); r != StoreResult::Ok) return r;
    }
    return StoreResult::Ok;
}

// Applies one set of market changes in a fixed order and stops at the first statement that fails.
// Listings are removed after the upserts, so an id found in both lists ends up deleted.
StoreResult write_market(WriteTxn& tx, const world::MarketChanges& m) {
    for (const world::MarketListing& l : m.upsert) {
        // For a listing already stored only the quantity changes. If id 7 is stored with quantity
        // 10 and comes again with 4, it becomes 4 and keeps its first price, owner and expiry.
        Query st = tx.query(
            "INSERT INTO market_listings (id, side, owner_id, owner_name, item_name, quantity, price, "
            "expires_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8) ON CONFLICT(id) DO UPDATE SET "
            "quantity = ?6");
        st.bind(1, l.id).bind(2, l.side).bind(3, l.owner).bind(4, l.owner_name).bind(5, l.item_name);
        st.bind(6, l.quantity).bind(7, l.price).bind(8, l.expires_at);
        if (st.step() != SQLITE_DONE) return StoreResult::Failed;
    }
    // Deleting an id that has no row still ends in SQLITE_DONE, so it does not count as a failure.
    for (int64_t id : m.remove) {
        Query st = tx.query("DELETE FROM market_listings WHERE id = ?");
        st.bind(1, id);
        if (st.step() != SQLITE_DONE) return StoreResult::Failed;
    }
    for (const world::MarketTrade& t : m.trades) {
        Query st = tx.query("INSERT INTO market_trades (item_name, price, quantity, at) VALUES (?, ?, ?, ?)");
        st.bind(1, t.item_name).bind(2, t.price).bind(3, t.quantity).bind(4, t.at);
        if (st.step() != SQLITE_DONE) return StoreResult::Failed;
    }
    // By the ids paid: a claim stored after they were read waits for the next delivery.
    for (const auto& [character, id] : m.claims_taken) {
        Query st = tx.query("DELETE FROM market_claims WHERE id = ? AND character_id = ?");
        st.bind(1, id).bind(2, character);
        if (st.step() != SQLITE_DONE) return StoreResult::Failed;
    }
    for (const world::MarketClaim& c : m.claims) {
        // The claim's items go into one column as a JSON array of name and quantity objects; a
        // claim of gold alone stores an empty array.
        engine::Record items = engine::Record::array();
        for (const auto& [name, qty] : c.items)
            items.push_back({ { "name", name }, { "quantity", qty } });
        Query st =
            tx.query("INSERT INTO market_claims (character_id, gold, items, message) VALUES (?, ?, ?, ?)");
        st.bind(1, c.character_id).bind(2, c.gold).bind(3, engine::to_json(items)).bind(4, c.message);
        if (st.step() != SQLITE_DONE) return StoreResult::Failed;
    }
    for (const auto& [id, request] : m.requests) {
        // A pair that is already stored is skipped by OR IGNORE instead of failing the whole
        // write.
        Query st = tx.query("INSERT OR IGNORE INTO market_requests (character_id, request_id) VALUES (?, ?)");
        st.bind(1, id).bind(2, request);
        if (st.step() != SQLITE_DONE) return StoreResult::Failed;
    }
    return StoreResult::Ok;
}

// The time is stored in whole seconds of the system clock's epoch.
StoreResult add_bug_report(WriteTxn& tx, int64_t character_id, const std::string& text) {
    Query st = tx.query("INSERT INTO bug_reports (character_id, text, created_at) VALUES (?, ?, ?)");
    const int64_t now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    st.bind(1, character_id).bind(2, text).bind(3, now);
    return st.step() == SQLITE_DONE ? StoreResult::Ok : StoreResult::Failed;
}

} // namespace server::store

#include "server/world_store.hpp"

namespace server {

// Hands one act's holdings and market changes to the database writer as a single job, so both go
// through the same transaction. The callback gets true only when the write's final result is Ok.
// Acts that share a chain depend on each other: once one fails, the later ones fail without
// writing anything.
void DatabaseWorldStore::write_act(std::vector<world::Holdings> parts, world::MarketChanges market,
                                   std::shared_ptr<world::ActChain> chain, std::function<void(bool)> done) {
    auto shared_parts = std::make_shared<std::vector<world::Holdings>>(std::move(parts));
    auto changes = std::make_shared<world::MarketChanges>(std::move(market));
    // Shared because two places may need it: the completion handler, or the end of this method
    // when the writer refuses the job.
    auto finished = std::make_shared<std::function<void(bool)>>(std::move(done));
    // Without a chain the act gets one of its own, so its failure affects no other act.
    if (!chain) chain = std::make_shared<world::ActChain>();
    const bool queued = _db.write(
        [shared_parts, changes, chain](WriteTxn& tx) {
            // An act after a failed one was made on top of it: it must not be written alone.
            if (chain->broken) return StoreResult::Failed;
            StoreResult r = store::write_holdings(tx, *shared_parts);
            if (r == StoreResult::Ok) r = store::write_market(tx, *changes);
            // Set here as well as in the completion handler, so that a later act of the chain sees
            // the failure even if its write runs before that handler.
            if (r != StoreResult::Ok) chain->broken = true;
            return r;
        },
        [finished, chain](StoreResult r) {
            if (r != StoreResult::Ok) chain->broken = true; // the whole batch may have failed
            (*finished)(r == StoreResult::Ok);
        });
    if (queued) return;
    // A refused act is never written, so later acts of its chain must fail too. The callback then
    // runs on the caller's thread, before this method returns.
    chain->broken = true;
    _log.warn("db-full", "[server] the database writer is full; a trade was refused");
    (*finished)(false);
}

// The caller learns nothing of the outcome: a report refused by a full writer is only logged.
void DatabaseWorldStore::add_bug_report(int64_t character_id, std::string text) {
    const bool queued = _db.write([character_id, text = std::move(text)](WriteTxn& tx) {
        return store::add_bug_report(tx, character_id, text);
    });
    if (!queued) _log.warn("db-full", "[server] the database writer is full; a bug report was not stored");
}

} // namespace server
