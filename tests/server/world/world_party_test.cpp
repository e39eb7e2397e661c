// A kill's experience is shared by the killer's party members near the kill.
#include "world_test_kit.hpp"

using namespace worldkit;

TEST_F(WorldTest, AKillsExperienceIsSharedByTheMembersNearIt) {
    auto ana = join("Ana", "world_floor0", 100, 40);
    auto bia = join("Bia", "world_floor0", 105, 40);
    auto cy = join("Cy", "world_floor0", 300, 40);   // in the party, far from the kill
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

TEST_F(WorldTest, AMonsterKilledInAPartyGivesEachMemberNearItsPart) {
    Monster& m = spawn("rato", 100, 40); // 30 points, 20 experience, 5 gold
    auto ana = hero("Ana", 100, 41);
    auto bia = hero("Bia", 110, 41);
    auto cy = hero("Cy", 300, 41); // a member far from the kill
    for (const Client* c : { &bia, &cy }) {
        send(ana, Record { { "type", "party_invite" }, { "target_name", player(*c).name() } });
        send(*c, Record { { "type", "party_accept" }, { "leader_id", ana.id } });
    }
    player(ana).record.gold = 0;
    for (int i = 0; i < 4; ++i) { // a knight's bare hands deal 8
        send(ana, hit_monster(m, 8));
        run(1.0);
    }
    ASSERT_FALSE(m.alive);
    EXPECT_EQ(ana->last("xp_gained").value(),
              (Record { { "type", "xp_gained" }, { "amount", 10 }, { "gold", 5 } }));
    EXPECT_EQ(bia->last("xp_gained").value(), (Record { { "type", "xp_gained" }, { "amount", 10 } }));
    EXPECT_EQ(bia->last("party_xp_share").value()["killer_name"], "Ana");
    EXPECT_EQ(player(ana).record.xp, 10);
    EXPECT_EQ(player(bia).record.xp, 10);
    EXPECT_EQ(player(cy).record.xp, 0);
    EXPECT_FALSE(cy->last("xp_gained"));
    EXPECT_EQ(player(ana).record.gold, 5); // the gold is the killer's alone
    EXPECT_EQ(player(bia).record.gold, 0);
}

TEST_F(WorldTest, AGroupShieldInAPartyReachesItsMembersNearOnly) {
    auto ana = hero("Ana", 100, 40, "knight", 35);
    auto bia = hero("Bia", 103, 40); // a member near
    auto cy = hero("Cy", 102, 40);   // near, not in the party
    auto dan = hero("Dan", 130, 40); // a member out of the radius
    for (const Client* c : { &bia, &dan }) {
        send(ana, Record { { "type", "party_invite" }, { "target_name", player(*c).name() } });
        send(*c, Record { { "type", "party_accept" }, { "leader_id", ana.id } });
    }
    auto aegis = [&] { // the knight's group shield, asked for far wider than it reaches
        cast(ana, "egide_protetora");
        send(ana, Record { { "type", "cast_buff" },
                           { "spell_key", "egide_protetora" },
                           { "buff_type", "shield" },
                           { "value", 1e9 },
                           { "duration", 8.0 },
                           { "radius", 50.0 } });
    };
    aegis();
    EXPECT_TRUE(player(ana).buff("shield", now));
    EXPECT_TRUE(player(bia).buff("shield", now));
    EXPECT_FALSE(player(cy).buff("shield", now));
    EXPECT_FALSE(player(dan).buff("shield", now));
    // Out of the party, anyone near is an ally again.
    send(cy, Record { { "type", "party_leave" } }); // in none: nothing changes
    send(bia, Record { { "type", "party_leave" } });
    send(dan, Record { { "type", "party_leave" } });
    ASSERT_EQ(world->parties().party_of(ana.id), 0);
    wait(31.0); // the spell's cooldown
    player(ana).mp = player(ana).max_mp;
    aegis();
    EXPECT_TRUE(player(cy).buff("shield", now));
    EXPECT_TRUE(player(bia).buff("shield", now));
}

TEST_F(WorldTest, AnInvitationHoldsForThirtySeconds) {
    struct Case {
        double after;
        bool joined;
    };
    for (const Case k : { Case { 29.0, true }, Case { 31.0, false } }) {
        SCOPED_TRACE(k.after);
        make_world();
        auto ana = join("Ana", "world_floor0", 100, 40);
        auto bia = join("Bia", "world_floor0", 105, 40);
        send(ana, Record { { "type", "party_invite" }, { "target_name", "Bia" } });
        ASSERT_TRUE(bia->last("party_invite_received"));
        wait(k.after);
        send(bia, Record { { "type", "party_accept" }, { "leader_id", ana.id } });
        EXPECT_EQ(world->parties().party_of(bia.id) != 0, k.joined);
        if (!k.joined) {
            EXPECT_EQ(bia->last("server_notice").value()["message"], "Esse convite não vale mais.");
        }
    }
}
