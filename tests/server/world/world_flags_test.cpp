// A creator's PvP kills and deaths are marked for the recorder; nobody else's are.
#include "world_test_kit.hpp"

using namespace worldkit;

namespace {

Record hit_player(const Client& c, int64_t damage) {
    return Record {
        { "type", "pvp_attack" }, { "target_id", c.id }, { "damage", damage }, { "source", "melee" }
    };
}

TEST_F(WorldTest, ACreatorsPvpKillAndDeathAreHighlighted) {
    creators = "ana";
    make_world();
    auto ana = hero("Ana", 100, 60);
    auto bia = hero("Bia", 101, 60);
    auto cy = hero("Cy", 102, 60);
    auto dan = hero("Dan", 103, 60);
    // One blow on a victim at 5 points; the creator's mark of it, when there is one.
    auto kill = [&](const Client& by, const Client& victim) {
        run(1.0); // past the attack cooldown
        player(victim).hp = 5;
        send(by, hit_player(victim, 8));
        EXPECT_TRUE(player(victim).dead);
        return ana->last("record_highlight");
    };
    auto mark = kill(ana, bia);
    ASSERT_TRUE(mark);
    EXPECT_EQ((*mark)["event"], "pvp_kill");
    EXPECT_EQ((*mark)["context"]["other"], "Bia");
    EXPECT_EQ((*mark)["context"]["other_id"], bia.id);
    EXPECT_GT((*mark)["event_ts"].get<int64_t>(), int64_t(1'600'000'000'000)); // Unix milliseconds
    EXPECT_EQ((*mark)["pre_ms"], Flags::HIGHLIGHT_PRE_MS);
    EXPECT_FALSE(bia->last("record_highlight")); // not a creator

    // The creator dies at another's hand.
    mark = kill(cy, ana);
    ASSERT_TRUE(mark);
    EXPECT_EQ((*mark)["event"], "pvp_death");
    EXPECT_EQ((*mark)["context"]["other"], "Cy");
    EXPECT_FALSE(cy->last("record_highlight"));
    // A kill between others is marked for nobody.
    kill(cy, dan);
    EXPECT_FALSE(cy->last("record_highlight"));
    EXPECT_FALSE(dan->last("record_highlight"));
    EXPECT_EQ(ana->of("record_highlight").size(), 2u);
}

} // namespace
