/*
 * Sends movement, map change and save messages to the world and checks the answers against the
 * position the world itself holds. An accepted step is acknowledged by its number, a refused one
 * is corrected with the tile that counts, and a change of zone is told by a zone_enter. The clock
 * moves only as the tests let time pass, so step pace and delayed messages can be measured
 * exactly. The last test follows that position through a save, a leave and a new entry.
 */
#include "world_test_kit.hpp"

namespace {

using namespace worldkit;

TEST_F(WorldTest, EntryTakesTheWorldsPositionOverAStoredOneThatCannotBe) {
    struct Case {
        std::string map;
        int x, y;
        std::string want_map;
        int want_x, want_y;
    };
    const Case cases[] = {
        { "world_floor0", 120, 40, "world_floor0", 120, 40 },    // free: kept
        { "world_floor0", 50, 40, "world_floor0", 49, 39 },      // in the wall: the nearest free tile
        { "mapa_perdido", 3, 3, "mapa_teste", 5, 5 },            // an unknown map: the start
        { "world_floor0", 9000, 9000, "world_floor0", 100, 50 }, // off the floor: the floor's home
    };
    for (const auto& k : cases) {
        // The x value makes each name different, because the cases enter the same world one after
        // another.
        auto c = join("Ana" + std::to_string(k.x), k.map, k.x, k.y);
        auto we = c->last("world_enter");
        ASSERT_TRUE(we) << k.map;
        EXPECT_EQ((*we)["map_id"], k.want_map) << k.map << " " << k.x;
        EXPECT_EQ(player(c).x, k.want_x) << k.map << " " << k.x;
        EXPECT_EQ(player(c).y, k.want_y) << k.map << " " << k.x;
        // Floors of the open world report world_x and floor, while a fixed map reports its tile
        // under pos.
        if (k.want_map == "world_floor0") {
            EXPECT_EQ((*we)["world_x"], k.want_x);
            EXPECT_EQ((*we)["floor"], 0);
            EXPECT_EQ((*we)["pz_rects"], Record::parse(R"([{"x":0,"y":0,"w":30,"h":30}])")); // floor 0's only
            EXPECT_EQ((*we)["doors"], Record::parse(R"([{"x":50,"y":20,"open":false}])"));
        } else {
            EXPECT_EQ((*we)["pos"], (Record { { "x", k.want_x }, { "y", k.want_y } }));
            EXPECT_EQ((*we)["pz_rects"], Record::array());
        }
    }
}

TEST_F(WorldTest, StepsAtTheClientsPaceAreAcknowledgedAndFasterOnesCorrected) {
    auto c = join("Ana", "world_floor0", 100, 40);
    // East and west alternate, so after thirty steps the player is back at x 100 and the ten
    // diagonal steps end at (110, 50).
    for (int seq = 1; seq <= 30; ++seq) {
        move(c, seq % 2 ? "east" : "west", seq);
        wait(0.18);
    }
    for (int seq = 1; seq <= 10; ++seq) {
        move(c, "se", 30 + seq);
        // A diagonal step is about 1.414 times as long, and 0.18 x 1.414 gives 0.2546 seconds.
        wait(0.2546);
    }
    ASSERT_EQ(c->of("player_move_ack").size(), 40u);
    EXPECT_TRUE(c->of("player_correct").empty());
    for (size_t i = 0; i < 40; ++i)
        EXPECT_EQ(c->of("player_move_ack")[i]["seq"], int64_t(i + 1));
    EXPECT_EQ(player(c).x, 110);
    EXPECT_EQ(player(c).y, 50);

    // Twice the pace: a short burst passes (delayed steps bunch up), then the rest is corrected.
    wait(2.0);
    c->got.clear();
    for (int seq = 41; seq <= 60; ++seq) {
        move(c, "east", seq);
        wait(0.09);
    }
    const size_t acked = c->of("player_move_ack").size();
    // Twenty steps at 0.09 take 1.8 seconds, enough for ten at the normal 0.18; the upper bound
    // leaves room for a burst of about five more.
    EXPECT_GE(acked, 10u);
    EXPECT_LE(acked, 15u);
    // Each step gets exactly one answer, either an acknowledgement or a correction.
    EXPECT_EQ(acked + c->of("player_correct").size(), 20u);
    // Only the acknowledged steps may have moved the player.
    EXPECT_EQ(player(c).x, 110 + int(acked));

    // With haste the same pace is the client's own.
    wait(2.0);
    c->got.clear();
    player(c).haste_until = now + 60s;
    for (int seq = 61; seq <= 80; ++seq) {
        move(c, "west", seq);
        wait(0.09);
    }
    EXPECT_EQ(c->of("player_move_ack").size(), 20u);
}

TEST_F(WorldTest, ARefusedStepIsCorrectedAndTheTileRestatedOnceTheStepsStop) {
    auto c = join("Ana", "world_floor0", 49, 40);
    move(c, "east", 7); // the wall
    auto fix = c->last("player_correct");
    ASSERT_TRUE(fix);
    EXPECT_EQ(*fix, Record::parse(R"({"type":"player_correct","x":49,"y":40,"seq":7})"));
    EXPECT_EQ(player(c).x, 49);

    // Pairs malformed messages with the number the answer must carry. A usable number is echoed; a
    // string, a negative or a missing direction with one gives 0. The last has a valid direction,
    // so it is accepted, with its huge number limited to 2^53, up to which a double holds whole
    // numbers exactly.
    const struct {
        Record msg;
        int64_t seq;
    } bad[] = {
        { { { "type", "player_move" }, { "direction", "up" }, { "seq", 8 } }, 8 },
        { { { "type", "player_move" }, { "direction", 3 }, { "seq", "9" } }, 0 },
        { { { "type", "player_move" }, { "seq", -5 } }, 0 },
        { { { "type", "player_move" }, { "direction", "north" }, { "seq", 1e300 } }, int64_t { 1 } << 53 },
    };
    for (const auto& b : bad) {
        c->got.clear();
        send(c, b.msg);
        // The shift binds tighter than the comparison, so this picks the acknowledgement for the
        // 2^53 case alone.
        auto r = c->last(b.seq == int64_t { 1 } << 53 ? "player_move_ack" : "player_correct");
        ASSERT_TRUE(r) << b.msg.dump();
        EXPECT_EQ((*r)["seq"], b.seq) << b.msg.dump();
    }

    c->got.clear();
    // The accepted step north left the player at (49, 39), and this one returns to (49, 40). It
    // also shows that a lower number is still taken after a huge one.
    move(c, "south", 11);
    move(c, "east", 12); // wall again
    wait(0.2);
    EXPECT_FALSE(c->last("player_pos_auth")); // steps may still be in flight
    wait(0.3);
    auto auth = c->last("player_pos_auth");
    ASSERT_TRUE(auth);
    EXPECT_EQ(*auth, (Record { { "type", "player_pos_auth" }, { "x", 49 }, { "y", 40 }, { "floor", 0 } }));
    wait(1.0);
    // The extra second shows that the tile is restated once, not repeatedly.
    EXPECT_EQ(c->of("player_pos_auth").size(), 1u);
}

TEST_F(WorldTest, StairsTakeThePlayerToTheOtherFloorBesideThePartnerStair) {
    auto c = join("Ana", "world_floor0", 11, 10);
    auto b = join("Bia", "world_floor-1", 12, 12);
    EXPECT_TRUE(b->of("player_spawn").empty()); // another floor: out of view
    c->got.clear();
    // The step from (11, 10) lands on the stair at (10, 10), and the player arrives at (10, 11) on
    // the other floor. Arriving beside the stair and not on it is what lets the later step north
    // lead back up.
    move(c, "west", 1);
    // The step is acknowledged before the zone changes, and no correction comes in between.
    EXPECT_EQ(c->types(), (std::vector<std::string> { "player_move_ack", "zone_enter" }));
    auto ze = c->last("zone_enter");
    EXPECT_EQ((*ze)["floor"], -1);
    EXPECT_EQ((*ze)["world_x"], 10);
    EXPECT_EQ((*ze)["world_y"], 11);
    ASSERT_EQ((*ze)["players"].size(), 1u);
    EXPECT_EQ((*ze)["players"][0]["name"], "Bia");
    EXPECT_EQ(player(c).zone->map_id(), "world_floor-1");
    EXPECT_EQ(b->last("player_spawn").value()["id"], c.id);

    wait(1.0);
    move(c, "north", 2); // back up the stair
    EXPECT_EQ(c->last("zone_enter").value()["floor"], 0);
    EXPECT_EQ(b->last("player_despawn").value()["id"], c.id);
}

TEST_F(WorldTest, MapChangeLeavesAFixedMapOnlyByTheExitBesideThePlayer) {
    auto c = join("Ana", "mapa_teste", 17, 6);
    const Record to_world {
        { "type", "map_change" }, { "map_id", "world_floor0" }, { "x", 100 }, { "y", 50 }
    };
    send(c, to_world); // two tiles from the east edge
    EXPECT_FALSE(c->last("zone_enter"));
    // The correction answers no step, so it carries -1 in place of a step number.
    EXPECT_EQ(c->last("player_correct").value()["seq"], -1);
    EXPECT_EQ(player(c).zone->map_id(), "mapa_teste");

    wait(1.0);
    move(c, "east", 1);
    // Standing beside the exit is not enough: the map asked for must also be the one it leads to.
    send(c, Record { { "type", "map_change" }, { "map_id", "mapa_outro" }, { "x", 1 }, { "y", 1 } });
    EXPECT_EQ(player(c).zone->map_id(), "mapa_teste");
    send(c, to_world);
    auto ze = c->last("zone_enter");
    ASSERT_TRUE(ze);
    EXPECT_EQ((*ze)["floor"], 0);
    EXPECT_EQ((*ze)["world_x"], 100);
    EXPECT_EQ((*ze)["world_y"], 50);
    EXPECT_EQ(player(c).zone->map_id(), "world_floor0");

    // The respawn goes to the temple, wherever the player was, and the steps count afresh; only
    // the dead may ask for it.
    move(c, "east", 2);
    const Record respawn {
        { "type", "map_change" }, { "map_id", "world_floor0" }, { "x", 5 }, { "y", 5 }, { "is_respawn", true }
    };
    const size_t entries = c->of("zone_enter").size();
    // A refused respawn adds no zone_enter, which is why the entries are counted before it.
    send(c, respawn);
    EXPECT_EQ(c->of("zone_enter").size(), entries);
    EXPECT_EQ(c->last("player_correct").value()["seq"], -1);
    EXPECT_EQ(player(c).x, 101); // where the step east left it
    player(c).dead = true;
    send(c, respawn);
    EXPECT_FALSE(player(c).dead);
    // The tile (5, 5) in the request is ignored in favour of the temple.
    EXPECT_EQ(c->last("zone_enter").value()["world_x"], 100);
    EXPECT_EQ(player(c).x, 100);
    move(c, "east", 1);
    EXPECT_EQ(c->last("player_move_ack").value()["seq"], 1);
}

TEST_F(WorldTest, SaveTakesThePositionOnlyWhereItAgreesWithTheWorld) {
    auto c = join("Ana", "world_floor0", 100, 40);
    move(c, "east", 1);
    // Starting from the world's own record means that only the fields changed below can differ
    // from it.
    auto proposed = player(c).record;
    proposed.map_id = "world_floor0";
    proposed.pos_x = 300; // far from where the world has it
    proposed.pos_y = 90;
    proposed.opened_chests = { { "world_floor0", 60, 20 } }; // not opened by the server
    proposed.gold = 77;
    proposed.attack_mode = 3;
    auto checked = world->check_save(c.ticket, proposed, now);
    ASSERT_TRUE(checked);
    EXPECT_EQ(checked->pos_x, 101);
    EXPECT_EQ(checked->pos_y, 40);
    EXPECT_TRUE(checked->opened_chests.empty());
    EXPECT_EQ(checked->attack_mode, 3); // the rest of the save is taken
    EXPECT_EQ(checked->gold, 0);        // gold only by the ledger's acts
    // A ticket that belongs to nobody gives no record at all.
    EXPECT_FALSE(world->check_save(999, proposed, now));

    // Leaving writes the world's position, and a new entry starts from it whatever the
    // database still holds.
    world->leave(c.ticket, now);
    ASSERT_EQ(store.positions.size(), 1u);
    EXPECT_EQ(store.positions[0].x, 101);
    auto again = character("Ana", "world_floor0", 100, 40);
    // The same id ties this outdated record, still at x 100, to the character that just left at
    // 101.
    again.id = c.id;
    auto c2 = enter(again);
    EXPECT_EQ(c2->last("world_enter").value()["world_x"], 101);
}

} // namespace
