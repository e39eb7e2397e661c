// The ledger over real sockets: a save rearranges but never creates gold or items, a drop
// puts the item on the ground, and the chat commands the server serves itself.
#include "server_services_test_base.hpp"

using namespace worldnet;
using engine::rec::i;

namespace {

// An inventory entry as a client sends it, with no data of its own on the item.
Record row(const char* slot, int index, const std::string& name, int64_t qty) {
    return Record { { "slot", slot },
                    { "slot_index", index },
                    { "item_name", name },
                    { "quantity", qty },
                    { "item_data", Record::object() } };
}

Record save(int64_t gold, Record rows) {
    return Record { { "type", "char_save" }, { "gold", gold }, { "inventory", std::move(rows) } };
}

} // namespace

// Three saves against one ledger of 100 gold, 5 potions and a Porrete: too much gold, too many
// items, then the same items in other places.
TEST_F(ServicesTest, ASaveNeverCreatesGoldOrItemsButItsArrangementIsKept) {
    Hero a = create("ana");
    beside(a, SHOPKEEPER_X, SHOPKEEPER_Y);
    give(a, POTION, 5, 0);
    give(a, "Porrete", 1, 1);
    play(a);

    // More gold: corrected, not taken.
    a->send(save(5000, Record::array({ row("backpack", 0, POTION, 5), row("backpack", 1, "Porrete", 1) })));
    auto gc = expect(a, "gold_correction");
    ASSERT_TRUE(gc);
    // The answer carries the server's own 100, not the 5000 claimed, and the save is acknowledged
    // all the same.
    EXPECT_EQ((*gc)["gold"], 100);
    ASSERT_TRUE(expect(a, "save_ack"));
    // An extra item: the server's rows stay.
    a->send(save(100, Record::array({ row("backpack", 0, POTION, 50), row("backpack", 1, "Porrete", 1),
                                      row("backpack", 2, "Espada Longa", 1) })));
    // An acknowledgement does not mean the rows were taken, so the outcome is read by entering the
    // world again.
    ASSERT_TRUE(expect(a, "save_ack"));
    Record we = reenter(a);
    EXPECT_EQ(we["gold"], 100);
    EXPECT_EQ(units(we), (std::map<std::string, int64_t> { { POTION, 5 }, { "Porrete", 1 } }));

    // A rearrangement (a split, a move), an equip and a hotbar entry are kept.
    a->send(save(100, Record::array({ row("backpack", 3, POTION, 2), row("backpack", 7, POTION, 3),
                                      row("weapon", 0, "Porrete", 1), row("hotbar", 0, POTION, 1) })));
    // The split adds up to what is owned, 2 + 3 = 5. The hotbar's potion would make it 6, yet the
    // save is kept: a hotbar entry is not counted as another item.
    ASSERT_TRUE(expect(a, "save_ack"));
    we = reenter(a);
    // Four rows, in the order they were sent, show that the arrangement was taken as a whole.
    ASSERT_EQ(we["inventory"].size(), 4u);
    EXPECT_EQ(we["inventory"][0]["slot_index"], 3);
    EXPECT_EQ(we["inventory"][1]["quantity"], 3);
    EXPECT_EQ(we["inventory"][2]["slot"], "weapon");
    EXPECT_EQ(we["inventory"][3]["slot"], "hotbar");
}

// The purchase and the save go out back to back, so the save describes the state before the
// purchase. Its 100 gold must not undo the payment, nor its empty inventory remove the potions.
TEST_F(ServicesTest, ASaveSentBeforeTheBuyOkArrivedLosesNothing) {
    Hero a = create("ana");
    beside(a, SHOPKEEPER_X, SHOPKEEPER_Y);
    play(a);
    a->send(Record {
        { "type", "shop_buy" }, { "npc_type", "shopkeeper" }, { "item_name", POTION }, { "qty", 3 } });
    // The client's save still holds the old gold and no potion.
    a->send(save(100, Record::array()));
    ASSERT_TRUE(expect(a, "save_ack"));
    const Record we = reenter(a);
    // Three potions at 15 each: 100 - 45 = 55.
    EXPECT_EQ(we["gold"], 55);
    EXPECT_EQ(units(we)[POTION], 3);
}

// The message only points at a slot; what lands on the ground comes from the ledger. The second
// hero stands by as the witness.
TEST_F(ServicesTest, ADroppedItemGoesToTheGround) {
    Hero a = create("ana"), b = create("bia");
    beside(a, SHOPKEEPER_X, SHOPKEEPER_Y);
    beside(b, SHOPKEEPER_X, SHOPKEEPER_Y);
    give(a, POTION, 4, 2);
    play(a);
    play(b);
    // Slot 2 is where the four potions were given; the quantity and the heal value in the message
    // are made up.
    a->send(Record { { "type", "drop_item" },
                     { "slot_index", 2 },
                     { "item_name", POTION },
                     { "item", { { "name", POTION }, { "quantity", 999 }, { "heal", 100000 } } } });
    auto spawn = expect(b, "ground_item_spawn");
    ASSERT_TRUE(spawn);
    EXPECT_EQ((*spawn)["item"]["name"], POTION);
    EXPECT_EQ((*spawn)["item"]["quantity"], 4); // the ledger's count, not the message's
    EXPECT_NE((*spawn)["item"]["heal"], 100000);
    // Nothing more to drop; hostile drops change nothing.
    for (Record bad : { Record { { "type", "drop_item" }, { "item_name", POTION } },
                        Record { { "type", "drop_item" }, { "item_name", 5 }, { "slot_index", 1e300 } },
                        Record { { "type", "drop_item" }, { "item_name", "Nada" } } })
        a->send(bad);
    // The witness saw the first spawn from this place, so a second one would reach it too.
    EXPECT_TRUE(
        none_before_pile(b, "ground_item_spawn", a.we["world_x"].get<int>(), a.we["world_y"].get<int>(), 0));
    const Record we = reenter(a);
    // The whole stack left the inventory, not a single potion of it.
    EXPECT_EQ(units(we).count(POTION), 0u);
}

// The two commands go out on different channels, zone and global, and neither may reach the other
// hero as chat.
TEST_F(ServicesTest, TemploAndBugAreServedNotRelayed) {
    Hero a = create("ana"), b = create("bia");
    beside(a, SHOPKEEPER_X, SHOPKEEPER_Y);
    beside(b, SHOPKEEPER_X, SHOPKEEPER_Y);
    play(a);
    play(b);
    a->send(Record { { "type", "chat_message" }, { "channel", "zone" }, { "message", "/bug a porta some" } });
    auto n = expect(a, "server_notice");
    ASSERT_TRUE(n);
    EXPECT_NE((*n)["message"].get<std::string>().find("registrado"), std::string::npos);
    a->send(Record { { "type", "chat_message" }, { "channel", "global" }, { "message", "/templo" } });
    auto ze = expect(a, "zone_enter");
    ASSERT_TRUE(ze);
    // The arrival may be up to 8 tiles off on each axis, so x from 272 to 288 passes.
    EXPECT_LE(std::abs(i(*ze, "world_x") - 280), 8);
    EXPECT_LE(std::abs(i(*ze, "world_y") - 251), 8);
    ASSERT_TRUE(expect(a, "server_notice"));
    EXPECT_TRUE(none_before_pile(b, "chat_message", SHOPKEEPER_X, SHOPKEEPER_Y, 0));
    // The server is stopped before its database is read directly. The stored text is the message
    // without the leading "/bug ".
    fx.stop();
    EXPECT_EQ(
        db_number(a, "SELECT COUNT(*) FROM bug_reports WHERE character_id = ?1 AND text = 'a porta some'"),
        1);
}

// The options are set before the heroes enter, because the flags are read from the world_enter
// each one gets.
TEST_F(ServicesTest, GameMastersAndCreatorsComeFromTheOptions) {
    Hero a = create("ana"), b = create("bia");
    // The list is split at commas, spaces around a name are dropped and case is ignored, so this
    // matches Heroi Ana; x is nobody here.
    fx.options().gm_names = " heroi ANA ,x";
    fx.options().creator_names = "Heroi Bia";
    place({ { &a, "world_floor0", 280, 251 }, { &b, "world_floor0", 282, 251 } });
    play(a);
    play(b);
    EXPECT_EQ(a.we["is_gm"], true);
    EXPECT_EQ(a.we["is_creator"], false);
    EXPECT_EQ(b.we["is_gm"], false);
    EXPECT_EQ(b.we["is_creator"], true);
    // Only the game master hears where everyone is.
    clock.advance(3s);
    step(b, "east");
    auto gm = expect(a, "gm_players");
    ASSERT_TRUE(gm);
    // The list includes the game master too, not just the others.
    ASSERT_EQ((*gm)["players"].size(), 2u);
    // The step east took this hero from 282 to 283.
    EXPECT_TRUE(none_before_pile(b, "gm_players", 283, 251, 0));
}
