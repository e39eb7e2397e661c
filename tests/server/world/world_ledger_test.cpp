// The ledger's acts in a world driven by hand: what a death drops is written as the act of the
// one who lost it, and when that write fails the things go back from the ground into the
// backpack; acts made after a failed one are undone with it, the last first.
#include "world_test_kit.hpp"

namespace {

using namespace worldkit;

// The units of each item over the backpack and the equipment of a record.
std::map<std::string, int64_t> units(const server::CharacterRecord& c) { return Ledger::totals(c); }

TEST_F(WorldTest, ARedSkullsDropIsWrittenAndAFailedWriteTakesItBackOffTheGround) {
    for (const bool fails : { false, true }) {
        make_world();
        store.acts.clear();
        store.fail_acts = fails;
        spawn("carrasco", 100, 40);
        auto ch = character("Cy", "world_floor0", 100, 42);
        ch.inventory = { row("backpack", 0, "Poção", 3), row("weapon", 0, "Espada"),
                         row("hotbar", 0, "Poção") };
        ch.pvp.red_skull_until = server::world::WorldState::unix_now() + 3600;
        const auto held = units(ch);
        auto cy = enter(ch);
        run(4);
        auto death = cy->last("player_killed_by_monster");
        ASSERT_TRUE(death) << fails;
        EXPECT_EQ((*death)["full_drop"], true);
        ASSERT_FALSE(store.acts.empty()) << "the drop is written";
        const server::CharacterRecord& written = store.acts.back().at(0).character;
        EXPECT_EQ(written.id, cy.id);
        EXPECT_TRUE(units(written).empty()) << "the write holds the backpack and equipment without them";
        run_posted();
        const auto* pile = zone("world_floor0").pile_at((*death)["x"], (*death)["y"]);
        if (!fails) {
            ASSERT_TRUE(pile);
            EXPECT_EQ(pile->size(), 2u);
            EXPECT_TRUE(units(player(cy).record).empty());
            continue;
        }
        EXPECT_EQ(pile, nullptr) << "not written: nothing lies on the ground";
        EXPECT_EQ(units(player(cy).record), held) << "and the backpack and equipment are as stored";
        EXPECT_EQ(cy->of("ground_item_remove").size(), 2u);
    }
}

TEST_F(WorldTest, ActsMadeAfterAFailedOneAreUndoneWithItTheLastFirst) {
    // Ana picks up a potion and drops it again, and Bia picks it up, before any of it is
    // written; the first write fails: the potion lies where it lay, nobody has it.
    auto ana = join("Ana", "mapa_teste", 5, 6);
    auto bia = join("Bia", "mapa_teste", 6, 6);
    const Record take { { "type", "pickup_item" }, { "x", 5 }, { "y", 5 }, { "item_name", "Poção" } };
    store.fail_acts = true;
    send(ana, take);
    ASSERT_EQ(ana->of("pickup_granted").size(), 1u);
    send(ana, Record { { "type", "drop_item" }, { "item_name", "Poção" }, { "slot_index", 0 } });
    wait(1.0);
    send(bia, Record { { "type", "pickup_item" }, { "x", 5 }, { "y", 6 }, { "item_name", "Poção" } });
    ASSERT_EQ(bia->of("pickup_granted").size(), 1u);
    EXPECT_EQ(store.acts.size(), 3u);
    run_posted();
    EXPECT_TRUE(units(player(ana).record).empty());
    EXPECT_TRUE(units(player(bia).record).empty());
    EXPECT_EQ(zone("mapa_teste").pile_at(5, 6), nullptr);
    const auto* pile = zone("mapa_teste").pile_at(5, 5);
    ASSERT_TRUE(pile);
    EXPECT_EQ(pile->size(), 2u) << "the map's two potions";
    // The content's spawn stands for itself again: it does not come back a second time.
    wait(301);
    EXPECT_EQ(zone("mapa_teste").pile_at(5, 5)->size(), 2u);
    // The next act is written on what the world holds now.
    store.fail_acts = false;
    send(bia, Record { { "type", "pickup_item" }, { "x", 5 }, { "y", 5 }, { "item_name", "Poção" } });
    run_posted();
    EXPECT_EQ(units(player(bia).record), (std::map<std::string, int64_t> { { "Poção", 1 } }));
}

} // namespace
