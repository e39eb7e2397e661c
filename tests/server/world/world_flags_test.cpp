// A creator's PvP kills and deaths are marked for the recorder; nobody else's are.
#include "world_test_kit.hpp"

using namespace worldkit;

namespace {

Record hit_player(const Client& c, int64_t damage) {
    return Record { { "type", "pvp_attack" }, { "target_id", c.id }, { "damage", damage }, { "source", "melee" } };
}

TEST_F(WorldTest, ACreatorsPvpKillAndDeathAreHighlighted) {
    creators = "ana";
    make_world();
    auto ana = hero("Ana", 100, 60);
    auto bia = hero("Bia", 101, 60);
    auto cy = hero("Cy", 102, 60);
    player(bia).hp = 5;
    send(ana, hit_player(bia, 8));
    ASSERT_TRUE(player(bia).dead);
    auto kill = ana->last("record_highlight");
    ASSERT_TRUE(kill);
    EXPECT_EQ((*kill)["event"], "pvp_kill");
    EXPECT_EQ((*kill)["context"]["other"], "Bia");
    EXPECT_EQ((*kill)["context"]["other_id"], bia.id);
    EXPECT_GT((*kill)["event_ts"].get<int64_t>(), int64_t(1'600'000'000'000)); // Unix milliseconds
    EXPECT_EQ((*kill)["pre_ms"], Flags::HIGHLIGHT_PRE_MS);
    EXPECT_FALSE(bia->last("record_highlight")); // not a creator

    // The creator dies at another's hand; a kill among others is marked for nobody.
    player(ana).hp = 5;
    send(cy, hit_player(ana, 8));
    ASSERT_TRUE(player(ana).dead);
    auto death = ana->last("record_highlight");
    ASSERT_TRUE(death);
    EXPECT_EQ((*death)["event"], "pvp_death");
    EXPECT_EQ((*death)["context"]["other"], "Cy");
    EXPECT_FALSE(cy->last("record_highlight"));
    EXPECT_EQ(ana->of("record_highlight").size(), 2u);
}

} // namespace
