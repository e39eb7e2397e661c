#include "server/database.hpp"
#include "support/server_fixture.hpp"

#include <condition_variable>
#include <future>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using server::CharacterRecord;
using server::Database;
using server::InventoryRow;
using server::StoreResult;
using server::WriteTxn;

// Runs one write and waits for its result.
StoreResult write(Database& db, server::DbWriter::Work work) {
    std::promise<StoreResult> done;
    auto result = done.get_future();
    EXPECT_TRUE(db.write(std::move(work), [&](StoreResult r) { done.set_value(r); }));
    return result.wait_for(10s) == std::future_status::ready ? result.get() : StoreResult::Failed;
}

InventoryRow row(const std::string& name, int index, int64_t quantity = 1) {
    InventoryRow r;
    r.slot = "backpack";
    r.slot_index = index;
    r.item_name = name;
    r.quantity = quantity;
    r.item_data = engine::Record { { "name", name } };
    return r;
}

// A save writes only the rows that changed against what is stored; whatever the edit, the
// character read back is the one saved, also when what the caller believed stored was wrong.
TEST(Database, SavedRowsReadBackExactlyWhateverTheEdit) {
    testkit::TempDir dir;
    Database db(dir.path() + "/d.db", 100);
    int64_t account = 0;
    ASSERT_EQ(
        write(db,
              [&](WriteTxn& tx) { return server::store::create_account(tx, "a", "h", "", "{}", account); }),
        StoreResult::Ok);
    CharacterRecord c;
    c.account_id = account;
    c.name = "Ana";
    c.class_key = "knight";
    ASSERT_EQ(write(db, [&](WriteTxn& tx) { return server::store::create_character(tx, c, 8); }),
              StoreResult::Ok);

    using Rows = std::vector<InventoryRow>;
    const Rows steps[] = {
        { row("a", 0), row("b", 1), row("c", 2) },                              // from none
        { row("a", 0), row("b", 1, 5), row("c", 2) },                           // one changed
        { row("a", 0), row("b", 1, 5), row("c", 2), row("d", 3), row("e", 4) }, // grown
        { row("e", 0), row("a", 1) },                                           // shrunk and changed
        {},                                                                     // emptied
        { row("z", 9) },
    };
    CharacterRecord stored = c;
    for (size_t i = 0; i < std::size(steps); ++i) {
        CharacterRecord next = stored;
        next.inventory = steps[i];
        next.pos_x = static_cast<int>(100 + i);
        next.opened_chests = { server::ChestRow { "mapa_vandor", static_cast<int>(i), 1 } };
        ASSERT_EQ(write(db, [&](WriteTxn& tx) { return server::store::save_character(tx, next, &stored); }),
                  StoreResult::Ok)
            << i;
        auto back = db.load_character(c.id, account);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->inventory, steps[i]) << i;
        EXPECT_EQ(back->opened_chests, next.opened_chests) << i;
        EXPECT_EQ(back->pos_x, next.pos_x);
        stored = next;
    }
    // A caller whose idea of the stored rows is wrong still ends with the rows it saved.
    CharacterRecord wrong = stored;
    wrong.inventory = { row("ghost", 0), row("ghost", 1), row("ghost", 2) };
    CharacterRecord next = stored;
    next.inventory = { row("ghost", 0), row("real", 1), row("ghost", 2) };
    ASSERT_EQ(write(db, [&](WriteTxn& tx) { return server::store::save_character(tx, next, &wrong); }),
              StoreResult::Ok);
    EXPECT_EQ(db.load_character(c.id, account)->inventory, next.inventory);
    // Another account's character is not written.
    CharacterRecord foreign = next;
    foreign.account_id = account + 1;
    EXPECT_EQ(write(db, [&](WriteTxn& tx) { return server::store::save_character(tx, foreign, nullptr); }),
              StoreResult::Missing);
}

} // namespace
