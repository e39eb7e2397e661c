/*
 * Places monsters and players at chosen tiles, lets simulated time run, and then checks both the
 * live Monster objects and the records each player's link received. The references from spawn are
 * kept through chase, death and respawn, so state can be compared before and after. Distances, hit
 * points and run times are picked so that each outcome falls clearly on one side of a limit.
 */
#include "world_test_kit.hpp"

namespace {

using namespace worldkit;
namespace rec = engine::rec;

TEST_F(WorldTest, AMonsterNoticesAPlayerChasesItAroundAWallAndAttacks) {
    Zone& z = zone("world_floor0");
    // The wall covers x 95 to 105 between the monster at y 40 and Ana at y 46, and it is set to
    // last an hour, far beyond the 15 second run.
    for (int x = 95; x <= 105; ++x)
        z.add_wall({ x, 43, now + 3600s });
    Monster& m = spawn("rato", 100, 40);
    auto ana = hero("Ana", 100, 46);
    auto listed = ana->last("world_enter").value()["monsters"];
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0], (Record { { "id", m.id },
                                   { "mtype", "rato" },
                                   { "x", 100 },
                                   { "y", 40 },
                                   { "hp", 30 },
                                   { "max_hp", 30 } }));

    run(15);
    const auto moves = ana->of("monster_move");
    // Straight down, five single steps would reach (100, 45), so six or more show a detour.
    ASSERT_GE(moves.size(), 6u); // around the wall, not through it
    for (const Record& mv : moves)
        EXPECT_FALSE(z.wall_at(rec::i(mv, "x"), rec::i(mv, "y"))) << mv.dump();
    // A corner neighbour is also one step away, but about 1.41 tiles off, so the next check is
    // needed to rule it out.
    EXPECT_EQ(steps_between(m.x, m.y, 100, 46), 1);
    EXPECT_TRUE(m.x == 100 || m.y == 46); // a reach of 1.2 takes a side, not a corner
    const auto hits = ana->of("monster_attack");
    ASSERT_GE(hits.size(), 2u);
    const Record& last = hits.back();
    EXPECT_EQ(last["monster_id"], m.id);
    EXPECT_EQ(last["target_id"], ana.id);
    EXPECT_EQ(last["damage"], 4);
    EXPECT_EQ(last["mtype"], "rato");
    EXPECT_EQ(last["element"], "physical");
    EXPECT_EQ(last["floor"], 0);
    EXPECT_EQ(last["hp"], player(ana).hp);
    EXPECT_LT(player(ana).hp, 150);
    EXPECT_FALSE(last.contains("shield_remain"));
    EXPECT_FALSE(last.contains("mp"));
}

TEST_F(WorldTest, MonstersLeaveAloneWhomTheyCannotSeeOrMayNotHurt) {
    // Behind the brick wall of x = 50; inside the protection zone (x, y < 30); under spawn
    // protection; and nobody near at all (the monster sleeps).
    Monster& behind = spawn("rato", 53, 40);
    // Bia at x 28 stands inside the zone and this monster at x 33 outside it, five tiles apart, so
    // distance is not what holds it back.
    Monster& by_pz = spawn("rato", 33, 10);
    Monster& by_new = spawn("rato", 150, 40);
    Monster& alone = spawn("rato", 300, 80);
    auto ana = hero("Ana", 47, 40);
    auto bia = hero("Bia", 28, 10);
    auto cy = hero("Cy", 150, 45);
    send(cy, Record { { "type", "client_ready" } });
    // Copied by value, since the monster object itself may change during the run.
    const std::pair<int, int> alone_at { alone.x, alone.y };
    run(4.5);
    for (Monster* m : { &behind, &by_pz, &by_new })
        EXPECT_EQ(m->mode, MonsterMode::Idle) << m->id;
    EXPECT_EQ(std::pair(alone.x, alone.y), alone_at);
    EXPECT_TRUE(ana->of("monster_attack").empty());
    EXPECT_TRUE(bia->of("monster_attack").empty());
    // Once the protection has run out the new arrival is fair game.
    run(6);
    EXPECT_EQ(by_new.mode, MonsterMode::Chase);
    EXPECT_EQ(by_new.target, cy.id);
}

TEST_F(WorldTest, AMonsterThatLosesItsPlayerGoesHomeHealed) {
    Monster& m = spawn("rato", 100, 40);
    auto ana = hero("Ana", 100, 41);
    // The hit alone is enough to start the chase: 30 - 5 leaves 25 points to be healed later.
    send(ana, hit_monster(m, 5));
    EXPECT_EQ(m.hp, 25);
    EXPECT_EQ(m.mode, MonsterMode::Chase);
    // Ana runs east faster than it follows.
    for (int i = 1; i <= 24; ++i) {
        move(ana, "east", i);
        run(0.2);
    }
    // After 24 steps in 4.8 seconds Ana is at x 124; this gives the monster time to give up and
    // walk back.
    run(20);
    EXPECT_EQ(m.mode, MonsterMode::Idle);
    EXPECT_LE(steps_between(m.x, m.y, 100, 40), 1);
    EXPECT_EQ(m.hp, 30);
    // The healing is announced as well, so a client does not keep showing 25.
    EXPECT_EQ(ana->last("monster_hp").value()["hp"], 30);
}

TEST_F(WorldTest, AFireWaveBurnsTheBandBeforeTheMonster) {
    spawn("dragao", 100, 40);
    auto ana = hero("Ana", 100, 43);
    auto bia = hero("Bia", 101, 42); // inside the band, one off the line
    auto cy = hero("Cy", 103, 42);   // outside it
    // With depth 3 and width 3 the band below (100, 40) covers x 99 to 101 and y 41 to 43; Cy at x
    // 103 is two columns off.
    run(3);
    auto wave = ana->last("zone_effect");
    ASSERT_TRUE(wave);
    EXPECT_EQ(*wave, (Record { { "type", "zone_effect" },
                               { "kind", "fire_wave" },
                               { "from_x", 100 },
                               { "from_y", 40 },
                               { "dir", "down" },
                               { "depth", 3 },
                               { "width", 3 },
                               { "element", "fire" },
                               { "floor", 0 } }));
    // Checks the target and the element together, so an ordinary hit or a hit on somebody else
    // does not pass for a burn.
    auto burnt = [](const FakeLink& l, int64_t id) {
        for (const Record& r : l.of("monster_attack"))
            if (r["target_id"] == id && r["element"] == "fire") return true;
        return false;
    };
    EXPECT_TRUE(burnt(*ana, ana.id));
    EXPECT_TRUE(burnt(*bia, bia.id));
    EXPECT_FALSE(burnt(*cy, cy.id));
}

TEST_F(WorldTest, ARangedMonsterShootsFromItsRangeWithAClearLine) {
    Monster& m = spawn("arqueiro", 100, 40);
    auto ana = hero("Ana", 100, 44);
    run(3);
    EXPECT_EQ(std::pair(m.x, m.y), std::pair(100, 40)); // no need to come closer
    ASSERT_TRUE(ana->last("monster_attack"));
    EXPECT_EQ(ana->last("monster_attack").value()["damage"], 3);
}

TEST_F(WorldTest, AKilledMonsterComesBackAfterItsTime) {
    Monster& m = spawn("rato", 100, 40, 2.0);
    auto ana = hero("Ana", 100, 41);
    // The hit points go 30, 22, 14, 6 and then out, so the fourth hit kills. The loop's last
    // second already counts towards the respawn time of 2 seconds.
    for (int i = 0; i < 4; ++i) {
        send(ana, hit_monster(m, 8));
        run(1.0);
    }
    ASSERT_FALSE(m.alive);
    EXPECT_EQ(ana->last("monster_die").value(), (Record { { "type", "monster_die" }, { "id", m.id } }));
    EXPECT_FALSE(zone("world_floor0").monster_at(100, 40));
    // 1.0 + 1.5 seconds since the death is past the 2.0 asked for in spawn.
    run(1.5);
    auto back = ana->last("monster_respawn");
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, (Record { { "type", "monster_respawn" },
                               { "id", m.id },
                               { "mtype", "rato" },
                               { "x", 100 },
                               { "y", 40 },
                               { "hp", 30 },
                               { "max_hp", 30 },
                               { "floor", 0 } }));
    EXPECT_TRUE(m.alive);
}

TEST_F(WorldTest, MonstersComeIntoViewAndLeaveItWithTheChunks) {
    Monster& m = spawn("rato", 200, 40);
    auto ana = hero("Ana", 100, 40); // chunk 3; the monster's chunk 6 is out of view
    EXPECT_TRUE(ana->last("world_enter").value()["monsters"].empty());
    // Thirty steps bring Ana from x 100 to 130, and the forty steps west below take her to 90. A
    // distance of three chunks is too far to be listed on entry, yet the monster is dropped only
    // beyond three, which keeps a player walking along the border from seeing it come and go.
    for (int i = 1; i <= 30; ++i) {
        move(ana, "east", i);
        wait(0.2);
    }
    auto seen = ana->last("monster_spawn");
    ASSERT_TRUE(seen);
    EXPECT_EQ((*seen)["id"], m.id);
    EXPECT_EQ((*seen)["floor"], 0);
    for (int i = 31; i <= 70; ++i) { // back to chunk 2: more than 3 chunks from the monster's
        move(ana, "west", i);
        wait(0.2);
    }
    EXPECT_EQ(ana->last("monster_despawn").value(),
              (Record { { "type", "monster_despawn" }, { "id", m.id } }));
}

} // namespace
