// A kill's experience is shared by the killer's party members near the kill.
#include "world_test_kit.hpp"

using namespace worldkit;

TEST_F(WorldTest, AKillsExperienceIsSharedByTheMembersNearIt) {
    auto ana = join("Ana", "world_floor0", 100, 40);
    auto bia = join("Bia", "world_floor0", 105, 40);
    auto cy = join("Cy", "world_floor0", 300, 40); // in the party, far from the kill
    auto dan = join("Dan", "world_floor0", 101, 40); // near, not in the party
    for (const Client* c : { &bia, &cy }) {
        send(ana, Record { { "type", "party_invite" }, { "target_name", player(*c).name() } });
        send(*c, Record { { "type", "party_accept" }, { "leader_id", ana.id } });
    }
    ASSERT_EQ(world->parties().party_of(bia.id), world->parties().party_of(ana.id));

    auto parts = world->parties().share_kill_xp(player(ana), 101, 102, 40);
    world->flush();
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].second, 50);
    for (const Client* c : { &ana, &bia }) {
        auto share = (*c)->last("party_xp_share");
        ASSERT_TRUE(share);
        EXPECT_EQ((*share)["amount"], 50);
        EXPECT_EQ((*share)["killer_name"], "Ana");
        EXPECT_EQ((*share)["member_count"], 2);
        EXPECT_EQ((*c)->last("xp_gained").value()["amount"], 50);
    }
    EXPECT_FALSE(cy->last("party_xp_share"));
    EXPECT_FALSE(dan->last("party_xp_share"));
    // Without a party the killer keeps it all, and nobody is told of a share.
    auto alone = world->parties().share_kill_xp(player(dan), 40, 101, 40);
    ASSERT_EQ(alone.size(), 1u);
    EXPECT_EQ(alone[0].second, 40);
}
