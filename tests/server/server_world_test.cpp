/*
 * Drives a running server through client sockets and checks the messages that come back, from
 * chunk contents and walking to doors, items, chat and malformed input. A typical test creates
 * heroes, puts them on chosen tiles with place, enters with play, then sends records and waits for
 * a given answer type. The order matters: place decides where play finds the hero, and the tiles
 * come from the map content, searched at run time, so a changed map moves the scene instead of
 * breaking it. Time is moved by hand with clock.advance where pace matters, and a hero's seq ties
 * its steps to their answers.
 */
#include "common/chunk_codec.hpp"
#include "common/floor_files.hpp"
#include "common/map_files.hpp"
#include "server_world_test_base.hpp"

#include <fstream>
#include <sstream>

namespace {

using namespace worldnet;
namespace rec = engine::rec;

// Both offsets are shifted by one to index the table, dy picking the row and dx the column: (1, 0)
// reads names[1][2], "east", and (-1, 1) reads names[2][0], "sw". South is therefore growing y.
// Offsets must lie in -1..1, as anything else reads outside the table; (0, 0) gives an empty name.
const char* direction_name(int dx, int dy) {
    static const char* names[3][3] = { { "nw", "north", "ne" },
                                       { "west", "", "east" },
                                       { "sw", "south", "se" } };
    return names[dy + 1][dx + 1];
}

// A free neighbour of (x, y) and the direction from it onto (x, y).
std::pair<std::pair<int, int>, const char*> beside(const std::string& map, int x, int y) {
    // The scan runs row by row from the north-west, so a diagonal neighbour can win over a
    // straight one. The offset is negated because the caller wants the way back onto (x, y): the
    // neighbour at (-1, -1) is returned with direction_name(1, 1), "se".
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if ((dx || dy) && free_tile(map, x + dx, y + dy))
                return { { x + dx, y + dy }, direction_name(-dx, -dy) };
    // ADD_FAILURE marks the test as failed but does not leave the function, so a value must still
    // be returned; the caller goes on with the tile itself.
    ADD_FAILURE() << "nothing free beside " << x << "," << y << " on " << map;
    return { { x, y }, "north" };
}

// Objects lacking either coordinate are passed over, which is why callers may dereference x and y
// without a check of their own. With no match it throws, since a reference has no empty value to
// return, and the test fails there.
const vandor::MapObject& first_object(const std::string& map, const std::string& type) {
    for (const auto* o : objects_of(map))
        if (o->type == type && o->x && o->y) return *o;
    throw std::runtime_error("no " + type + " on " + map);
}

// A file that cannot be opened gives nullopt, which stays distinct from an empty file's empty
// string. Binary mode keeps the bytes as stored, without newline translation.
std::optional<std::string> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Compares what the server sends with the floor files cell by cell. The hero stands in chunk (280
// / 32, 251 / 32) = (8, 7), and the chunks asked for, 7 to 10 across and 6 to 9 down, lie at most
// two chunks from it, on its own floor and the one below.
TEST_F(WorldSocketTest, ChunksHoldTheFloorFilesCells) {
    Hero a = create("ana");
    place({ { &a, "world_floor0", 280, 251 } });
    play(a);
    EXPECT_EQ(a.we["world_x"], 280);
    EXPECT_EQ(a.we["floor"], 0);
    EXPECT_FALSE(a.we["pz_rects"].empty());
    EXPECT_FALSE(a.we["doors"].empty());
    EXPECT_TRUE(expect(a, "spawn_protection"));
    // Fifty is five by five chunks on two floors. They are taken off the stream here so that a
    // pushed chunk is not mistaken for the answer to a request in the loop below.
    EXPECT_EQ(arrival_chunks(a, 280, 251, 0).size(), 50u); // pushed on arrival; asked again below

    // The floors as the client reads them, straight from the files.
    auto loader = [](const std::string& name) {
        return read_file(std::string(VANDOR_SOURCE_DIR) + "/data/maps/" + name);
    };
    for (int floor : { 0, -1 }) {
        const vandor::TileGrid tiles = vandor::read_floor(floor, loader);
        // A floor without a decoration file is allowed: the missing text becomes an empty one, and
        // the server's has_deco must then agree with whether the parsed grid is empty.
        const vandor::TileGrid deco =
            vandor::parse_deco_json(loader(vandor::floor_map_file(floor)).value_or(""));
        ASSERT_FALSE(tiles.empty());
        for (int cy = 6; cy <= 9; ++cy)
            for (int cx = 7; cx <= 10; ++cx) {
                a->send(
                    Record { { "type", "chunk_request" }, { "cx", cx }, { "cy", cy }, { "floor", floor } });
                auto m = expect(a, "chunk_load");
                ASSERT_TRUE(m) << cx << "," << cy;
                const vandor::ChunkData got = vandor::ChunkData::read(*m);
                ASSERT_TRUE(got.is_valid());
                // The key ties the answer to this request; a late or swapped chunk would otherwise
                // show up as a puzzling difference in the cells.
                ASSERT_EQ(got.key(), vandor::chunk_key(cx, cy, floor));
                const vandor::DecodedChunk cells = vandor::decode_chunk(got);
                ASSERT_EQ(cells.has_deco, !deco.empty());
                for (int i = 0; i < vandor::CHUNK_CELLS; ++i) {
                    // Cells are stored row by row, 32 to a row: cell 33 of chunk (8, 7) is column
                    // 1 of row 1, so world tile (257, 225).
                    const int x = cx * 32 + i % 32, y = cy * 32 + i / 32;
                    ASSERT_EQ(cells.tiles[size_t(i)], tiles.at(x, y)) << x << "," << y << " floor " << floor;
                    if (cells.has_deco) {
                        ASSERT_EQ(cells.deco[size_t(i)], deco.at(x, y, 0))
                            << x << "," << y << " floor " << floor;
                    }
                }
                // Chunk requests are rate-limited, and this loop sends 32 of them, so the clock is
                // moved on after each one.
                clock.advance(100ms);
            }
    }
}

// Three heroes cover three cases: one walks a free run and then goes too fast, one steps into a
// wall, and one steps where the floors differ. Their tiles are searched for first, because place
// needs the positions before anyone enters.
TEST_F(WorldSocketTest, AWalkIsAcknowledgedInOrderAndWrongStepsAreCorrected) {
    Hero a = create("ana"), b = create("bia"), c = create("ciro");
    auto [rx, ry] = free_run("world_floor0", 20, 280, 251);
    // A free tile with a wall (by its tile) to the east, and a floor-1 tile whose southern
    // neighbour is walkable on floor 0 only.
    std::pair<int, int> wall { -1, -1 }, upper { -1, -1 };
    const vandor::TileGrid& g0 = *grid_of("world_floor0");
    const vandor::TileGrid& g1 = *grid_of("world_floor1");
    for (int y = 200; y < 290; ++y)
        for (int x = 230; x < 330; ++x) {
            // The negative start value marks a spot as not found yet, so the first match is kept.
            // The eastern tile is judged by its tile id alone, which makes it a wall of the grid
            // and not a tile blocked by something standing on it.
            if (wall.first < 0 && free_tile("world_floor0", x, y) && !vandor::is_passable_id(g0.at(x + 1, y)))
                wall = { x, y };
            // The tile to the south must be blocked on floor 1 and free on floor 0. Were it free
            // on both, a server checking the wrong floor would still give the expected answer.
            if (upper.first < 0 && free_tile("world_floor1", x, y) &&
                !vandor::is_passable_id(g1.at(x, y + 1)) && free_tile("world_floor0", x, y + 1))
                upper = { x, y };
        }
    ASSERT_GE(wall.first, 0);
    ASSERT_GE(upper.first, 0);
    place({ { &a, "world_floor0", rx, ry },
            { &b, "world_floor1", upper.first, upper.second },
            { &c, "world_floor0", wall.first, wall.second } });
    play(a);
    play(b);
    play(c);

    // The answers must carry 1 to 20 in turn, so a lost, repeated or reordered acknowledgement
    // fails at the step where it happens.
    for (int64_t seq = 1; seq <= 20; ++seq) {
        step(a, "east");
        auto r = answer(a);
        ASSERT_TRUE(r);
        ASSERT_EQ((*r)["type"], "player_move_ack") << r->dump();
        EXPECT_EQ((*r)["seq"], seq);
    }
    // Too fast: a burst passes, then the steps are corrected to the tile the server holds.
    clock.advance(2s);
    int corrected = 0;
    for (int i = 0; i < 12; ++i) {
        // These moves are sent directly, with no clock.advance between them, and go on with the
        // hero's own seq. At least six of the twelve must be corrected, which leaves room for up
        // to six to pass as the burst without fixing its exact size.
        a->send(Record {
            { "type", "player_move" }, { "direction", i % 2 ? "west" : "east" }, { "seq", ++a.seq } });
        auto r = answer(a);
        ASSERT_TRUE(r);
        corrected += (*r)["type"] == "player_correct";
    }
    EXPECT_GE(corrected, 6);

    // Into the wall.
    step(c, "east");
    // The whole record is compared, so an extra field fails too. The position is the tile the hero
    // stands on, not the wall it tried to enter, and seq is 1 because this is its first step.
    EXPECT_EQ(
        *answer(c),
        (Record { { "type", "player_correct" }, { "x", wall.first }, { "y", wall.second }, { "seq", 1 } }));

    // A step the client takes on floor 0's grid while the server has it on floor 1; once the
    // steps stop the server restates the tile and the floor.
    step(b, "south");
    auto fix = answer(b);
    EXPECT_EQ((*fix)["type"], "player_correct");
    EXPECT_EQ((*fix)["y"], upper.second);
    // The wall case above shows that a correction holds x, y and seq but no floor, so it cannot
    // tell a client that it is walking on the wrong grid. The message awaited here does name the
    // floor, and it comes only after the clock has moved on.
    clock.advance(1s);
    auto auth = expect(b, "player_pos_auth");
    ASSERT_TRUE(auth);
    EXPECT_EQ(
        *auth,
        (Record {
            { "type", "player_pos_auth" }, { "x", upper.first }, { "y", upper.second }, { "floor", 1 } }));
}

// Uses the first stair in the content that leads from floor 0 to floor 1. The step onto it is an
// ordinary acknowledged move; the new floor and target tile follow in zone_enter.
TEST_F(WorldSocketTest, AStairChangesTheFloorWithZoneEnter) {
    const vandor::WorldConnection* stair = nullptr;
    for (const auto& c : content().world.connections)
        if (c.kind == "stair_up" && c.entry_floor == 0 && c.target_floor == 1) {
            stair = &c;
            break;
        }
    ASSERT_TRUE(stair);
    auto [from, dir] = beside("world_floor0", stair->entry_x, stair->entry_y);
    Hero a = create("ana");
    place({ { &a, "world_floor0", from.first, from.second } });
    play(a);
    step(a, dir);
    EXPECT_EQ((*answer(a))["type"], "player_move_ack");
    auto ze = expect(a, "zone_enter");
    ASSERT_TRUE(ze);
    EXPECT_EQ((*ze)["floor"], 1);
    EXPECT_EQ((*ze)["world_x"], *stair->target_x);
    EXPECT_EQ((*ze)["world_y"], *stair->target_y);
    EXPECT_TRUE((*ze)["players"].is_array());
    EXPECT_TRUE((*ze)["doors"].is_array());
    // Reads off the chunks pushed for the new floor, so that the chunk_load checked next is the
    // answer to the request.
    arrival_chunks(a, *stair->target_x, *stair->target_y, 1);
    // Chunks now come from floor 1 and the one below, not from floor -1.
    a->send(Record { { "type", "chunk_request" },
                     { "cx", *stair->target_x / 32 },
                     { "cy", *stair->target_y / 32 },
                     { "floor", 1 } });
    EXPECT_EQ((*expect(a, "chunk_load"))["floor"], 1);
    // Floor -1 was in view from floor 0, but from floor 1 the view holds floors 1 and 0. The same
    // chunk position is asked for, so the floor is the reason it is not served.
    a->send(Record { { "type", "chunk_request" },
                     { "cx", *stair->target_x / 32 },
                     { "cy", *stair->target_y / 32 },
                     { "floor", -1 } });
    EXPECT_TRUE(none_before_pile(a, "chunk_load", *stair->target_x, *stair->target_y, 1));
}

// Every chunk request gets its answer: one the server does not serve is refused with a reason
// that names the chunk (a fixed map has no chunks at all).
TEST_F(WorldSocketTest, AChunkRequestThatIsNotServedIsRefusedWithItsReason) {
    Hero v = create("vila"); // a new character stands in the village, a fixed map
    Hero a = create("ana");
    // Only the second hero is placed; the first keeps the position it was created with.
    place({ { &a, "world_floor0", 280, 251 } });
    play(v);
    v->send(Record { { "type", "chunk_request" }, { "cx", 0 }, { "cy", 0 }, { "floor", 0 } });
    auto refused = expect(v, "error");
    ASSERT_TRUE(refused);
    EXPECT_EQ((*refused)["code"], "not_chunked");
    EXPECT_EQ((*refused)["cx"], 0);
    EXPECT_EQ((*refused)["floor"], 0);
    EXPECT_FALSE(engine::rec::s(*refused, "message").empty());
    play(a);
    // The hero is in chunk (8, 7) on floor 0. The first case keeps the chunk and goes one floor
    // up; the second asks for chunk (13, 7), five to the east, where the pushed square ends two
    // chunks away at 10. The refusal must repeat cx, cy and floor so that a client can match it to
    // its request.
    const struct {
        int cx, cy, floor;
        const char* code;
    } cases[] = {
        { 280 / 32, 251 / 32, 1, "chunk_out_of_view" },     // the floor above
        { 280 / 32 + 5, 251 / 32, 0, "chunk_out_of_view" }, // too far
    };
    for (const auto& c : cases) {
        a->send(Record { { "type", "chunk_request" }, { "cx", c.cx }, { "cy", c.cy }, { "floor", c.floor } });
        auto m = expect(a, "error");
        ASSERT_TRUE(m) << c.cx << "," << c.cy << "," << c.floor;
        EXPECT_EQ((*m)["code"], c.code);
        EXPECT_EQ((*m)["cx"], c.cx);
        EXPECT_EQ((*m)["cy"], c.cy);
        EXPECT_EQ((*m)["floor"], c.floor);
    }
}

// Follows one hero out through the south exit of a fixed map, then checks that neither a respawn
// request from the living nor a saved position can move it.
TEST_F(WorldSocketTest, MapChangeFromAnExitOfAFixedMapAndTheRespawn) {
    const auto& sul = content().maps.at("mapa_sul");
    const vandor::MapConnection* south = sul.config.connection("south_border");
    ASSERT_TRUE(south);
    int ex = -1;
    // Looks for a column whose last three rows are free, leaving out the two edge columns. The
    // hero starts in row h - 3, so a single step south brings it to h - 2, right beside the exit
    // row h - 1.
    for (int x = 1; x < sul.grid.w - 1 && ex < 0; ++x)
        if (free_tile("mapa_sul", x, sul.grid.h - 1) && free_tile("mapa_sul", x, sul.grid.h - 2) &&
            free_tile("mapa_sul", x, sul.grid.h - 3))
            ex = x;
    ASSERT_GE(ex, 0);
    Hero a = create("ana");
    place({ { &a, "mapa_sul", ex, sul.grid.h - 3 } });
    play(a);
    EXPECT_EQ(a.we["map_id"], "mapa_sul");
    const Record change { { "type", "map_change" },
                          { "map_id", south->map },
                          { "x", south->entry_pos.x },
                          { "y", south->entry_pos.y } };
    a->send(change); // two tiles short of the exit
    // A map_change carries no seq, so its refusal is a correction with -1, which cannot be taken
    // for the answer to a numbered step.
    EXPECT_EQ((*expect(a, "player_correct"))["seq"], -1);
    step(a, "south");
    EXPECT_EQ((*answer(a))["type"], "player_move_ack");
    a->send(change); // the client's step onto the exit sends this instead of a move
    auto ze = expect(a, "zone_enter");
    ASSERT_TRUE(ze);
    EXPECT_EQ((*ze)["floor"], 0);
    EXPECT_EQ((*ze)["world_x"], south->entry_pos.x);
    EXPECT_EQ((*ze)["world_y"], south->entry_pos.y);

    // Only the dead come back at the temple: a living character's respawn is refused where it
    // stands (the respawn after a death is tested with the monsters).
    a->send(Record { { "type", "map_change" },
                     { "map_id", "world_floor0" },
                     { "x", 280 },
                     { "y", 251 },
                     { "is_respawn", true } });
    EXPECT_EQ((*expect(a, "player_correct"))["seq"], -1);
    const int sx = south->entry_pos.x, sy = south->entry_pos.y;
    auto [dx, dir] = beside(south->map, sx, sy);
    // Here dx is a tile, not an offset, and the direction returned with it leads onto the entry
    // tile. The hero walks the other way, so the direction is worked out again from the
    // difference: a neighbour at (sx - 1, sy) gives (-1, 0), "west".
    step(a, direction_name(dx.first - sx, dx.second - sy));
    auto r = answer(a);
    EXPECT_EQ((*r)["type"], "player_move_ack");
    // Where the world holds the character is where it comes back, whatever a save says.
    a->send(Record { { "type", "char_save" }, { "map_id", "mapa_vandor" }, { "pos_x", 3 }, { "pos_y", 3 } });
    // Waiting for save_ack makes sure the save has been answered before the character leaves;
    // otherwise the check below could pass simply because the save came late.
    ASSERT_TRUE(expect(a, "save_ack"));
    a->send(Record { { "type", "char_deselect" } });
    ASSERT_TRUE(expect(a, "char_list"));
    a->send(Record { { "type", "char_select" }, { "character_id", a.id } });
    auto we = expect(a, "world_enter");
    EXPECT_EQ((*we)["map_id"], "world_floor0");
    EXPECT_EQ((*we)["world_x"], dx.first);
    EXPECT_EQ((*we)["world_y"], dx.second);
}

// The heroes enter one after the other so that both sides of an arrival can be checked: the second
// finds the first in its entry message, while the first, already inside, gets a player_spawn. The
// player count follows as 1, 2 and 1 again.
TEST_F(WorldSocketTest, TwoPlayersSeeEachOtherAppearMoveAndLeave) {
    Hero a = create("ana"), b = create("bia");
    auto [x, y] = free_run("world_floor0", 3, 280, 251);
    place({ { &a, "world_floor0", x, y }, { &b, "world_floor0", x + 3, y } });
    play(a);
    EXPECT_EQ((*expect(a, "player_count"))["count"], 1);
    play(b);
    ASSERT_EQ(b.we["players"].size(), 1u);
    EXPECT_EQ(b.we["players"][0]["id"], a.id);
    EXPECT_EQ(b.we["players"][0]["name"], "Heroi ana");
    auto spawn = expect(a, "player_spawn");
    ASSERT_TRUE(spawn);
    EXPECT_EQ((*spawn)["id"], b.id);
    EXPECT_EQ((*spawn)["x"], x + 3);
    EXPECT_EQ((*expect(a, "player_count"))["count"], 2);

    // The hero stands at x + 3, the end of the free run, so a step west lands on x + 2.
    step(b, "west");
    auto moved = expect(a, "player_moved");
    ASSERT_TRUE(moved);
    EXPECT_EQ(
        *moved,
        (Record {
            { "type", "player_moved" }, { "id", b.id }, { "x", x + 2 }, { "y", y }, { "dir", "west" } }));
    b->send(Record { { "type", "player_turn" }, { "direction", "north" } });
    EXPECT_EQ((*expect(a, "player_turned"))["dir"], "north");

    // The connection is simply closed, without a char_deselect, and the other player must still
    // see the hero go.
    b->close();
    auto gone = expect(a, "player_despawn");
    ASSERT_TRUE(gone);
    EXPECT_EQ((*gone)["id"], b.id);
    EXPECT_EQ((*expect(a, "player_count"))["count"], 1);
}

// The door part tries the same step twice, once before and once after the toggle, so the door
// state is what makes the difference. The chest part asks twice in one session and once more after
// a restart.
TEST_F(WorldSocketTest, DoorsOpenForANeighbourAndChestsGiveOncePerCharacterAcrossARestart) {
    const vandor::MapObject& door = first_object("world_floor0", "door");
    const vandor::MapObject& chest = first_object("world_floor0", "chest");
    auto [at_door, to_door] = beside("world_floor0", *door.x, *door.y);
    auto [at_chest, to_chest] = beside("world_floor0", *chest.x, *chest.y);
    Hero a = create("ana"), b = create("bia");
    place({ { &a, "world_floor0", at_door.first, at_door.second },
            { &b, "world_floor0", at_chest.first, at_chest.second } });
    play(a);
    play(b);

    step(a, to_door); // closed
    EXPECT_EQ((*answer(a))["type"], "player_correct");
    a->send(Record { { "type", "door_toggle" }, { "x", *door.x }, { "y", *door.y } });
    const Record open { { "type", "door_state" }, { "x", *door.x }, { "y", *door.y }, { "open", true } };
    EXPECT_EQ(*expect(a, "door_state"), open);
    step(a, to_door);
    EXPECT_EQ((*answer(a))["type"], "player_move_ack");

    const Record ask {
        { "type", "chest_open" }, { "map_id", "world_floor0" }, { "x", *chest.x }, { "y", *chest.y }
    };
    b->send(ask);
    auto ok = expect(b, "chest_ok");
    ASSERT_TRUE(ok);
    ASSERT_EQ((*ok)["loot"].size(), chest.loot.size());
    EXPECT_EQ((*ok)["loot"][0]["item_id"], chest.loot[0].item_id);
    EXPECT_EQ((*ok)["loot"][0]["quantity"], chest.loot[0].qty);
    // A positive weight shows that the loot ended up in the backpack and was not just listed in
    // the answer.
    EXPECT_GT((*expect(b, "inventory_weight"))["current"].get<int>(), 0);
    b->send(ask);
    EXPECT_TRUE(expect(b, "chest_denied"));

    // After a restart (nothing of the world survives but the database) it stays opened.
    a.ws.reset();
    b.ws.reset();
    ASSERT_TRUE(fx.restart());
    play(b);
    // The list must hold exactly this one chest, so an entry stored twice by the refused second
    // request would fail here.
    EXPECT_EQ(
        b.we["opened_chests"],
        (Record::array({ Record { { "map_id", "world_floor0" }, { "x", *chest.x }, { "y", *chest.y } } })));
    b->send(ask);
    EXPECT_TRUE(expect(b, "chest_denied"));
}

TEST_F(WorldSocketTest, OnlyOneOfTwoPlayersPicksUpTheSameItemAndItemsAreUsedFromTheServersRecord) {
    const auto& vandor_map = content().maps.at("mapa_vandor");
    ASSERT_FALSE(vandor_map.config.item_spawns.empty());
    const vandor::ItemSpawn& s = vandor_map.config.item_spawns[0];
    // At least two are needed, so that one can be taken in the ordinary way before the last is
    // fought over.
    ASSERT_GE(s.qty, 2);
    std::vector<std::pair<int, int>> near;
    // The offsets include (0, 0), so the item's own tile counts as a place to stand, and a hero
    // may be put right on it.
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (free_tile("mapa_vandor", s.x + dx, s.y + dy)) near.push_back({ s.x + dx, s.y + dy });
    ASSERT_GE(near.size(), 2u);
    Hero a = create("ana"), b = create("bia");
    place({ { &a, "mapa_vandor", near[0].first, near[0].second },
            { &b, "mapa_vandor", near[1].first, near[1].second } });
    play(a);
    play(b);
    // A spawn of several is laid out as separate ground items: a qty of 3 gives three entries, not
    // one with a count. The equality also requires that nothing else lies on this map at the
    // start.
    ASSERT_EQ(a.we["ground_items"].size(), size_t(s.qty));
    const std::string name = a.we["ground_items"][0]["item"]["name"];
    const Record take { { "type", "pickup_item" }, { "x", s.x }, { "y", s.y }, { "item_name", name } };
    // Starting at 1 takes one fewer than there are: with a qty of 3, two are picked up and one is
    // left for the race.
    for (int i = 1; i < s.qty; ++i) {
        a->send(take);
        ASSERT_TRUE(expect(a, "pickup_granted"));
        clock.advance(300ms);
    }
    // Asks for a type that does not occur, just to read this stream up to a pile answer. Without
    // it, the earlier ground_item_remove messages would be counted below and removed would exceed
    // 2.
    ASSERT_TRUE(none_before_pile(b, "nothing", s.x, s.y, 0)); // b has seen the removals so far

    // One left: both reach for it at once. Both see it go; one of them gets it.
    a->send(take);
    b->send(take);
    int granted = 0, removed = 0;
    for (Hero* h : { &a, &b }) {
        (*h)->send(Record { { "type", "pile_query" }, { "x", s.x }, { "y", s.y }, { "floor", 0 } });
        for (auto m = (*h)->recv(5s); m && (*m)["type"] != "pile_items"; m = (*h)->recv(5s)) {
            granted += (*m)["type"] == "pickup_granted";
            removed += (*m)["type"] == "ground_item_remove";
        }
    }
    EXPECT_EQ(granted, 1);
    EXPECT_EQ(removed, 2);

    // Using it: the server's record of the backpack answers.
    a->send(Record { { "type", "player_use_item" }, { "item_name", name } });
    auto used = expect(a, "item_consumed");
    ASSERT_TRUE(used);
    EXPECT_EQ((*used)["item_name"], name);
    EXPECT_GE((*used)["remaining"].get<int>(), 0);
    auto hp = expect(a, "hp_correction");
    ASSERT_TRUE(hp);
    EXPECT_EQ((*hp)["id"], a.id);
    clock.advance(2s);
    // No item of this name was picked up, so naming it must not bring an item_consumed.
    a->send(Record { { "type", "player_use_item" }, { "item_name", "Espada Lendária Inexistente" } });
    EXPECT_TRUE(none_before_pile(a, "item_consumed", s.x, s.y, 0));
}

// Two heroes stand two tiles apart and the third is on another map, so a zone line and a global
// line have different listeners.
TEST_F(WorldSocketTest, ChatGoesToItsChannel) {
    Hero a = create("ana"), b = create("bia"), c = create("ciro");
    place({ { &a, "world_floor0", 280, 251 },
            { &b, "world_floor0", 282, 251 },
            { &c, "mapa_vandor", 15, 18 } });
    play(a);
    play(b);
    play(c);
    auto say = [&](Hero& h, const char* channel, const char* text, const char* target = nullptr) {
        Record m { { "type", "chat_message" }, { "channel", channel }, { "message", text } };
        // The field is left out altogether when there is no target, instead of being sent as null.
        if (target) m["target"] = target;
        h->send(m);
    };
    say(a, "zone", "olá aqui");
    // The speaker hears its own line as well. Name and id were not in what it sent, so the server
    // must have filled them in.
    for (Hero* h : { &a, &b }) {
        auto m = expect(*h, "chat_message");
        ASSERT_TRUE(m);
        EXPECT_EQ(*m, (Record { { "type", "chat_message" },
                                { "channel", "zone" },
                                { "sender", "Heroi ana" },
                                { "sender_id", a.id },
                                { "message", "olá aqui" } }));
    }
    say(a, "global", "para todos");
    EXPECT_EQ((*expect(c, "chat_message"))["message"], "para todos"); // the zone line never reached cy
    // The target is written in different letter case from the character's name, yet must be found;
    // the echo to the sender then carries the name as it was created, "Heroi ciro".
    say(b, "whisper", "segredo", "heroi CIRO");
    auto w = expect(c, "chat_message");
    EXPECT_EQ((*w)["channel"], "whisper");
    EXPECT_EQ((*w)["sender"], "Heroi bia");
    auto echo = expect(b, "chat_message", 5s);
    // The global line also reached this hero and comes before the echo, so chat messages are
    // passed over until the whisper turns up. The loop also ends when nothing more arrives, and
    // the assertion after it catches that.
    while (echo && (*echo)["channel"] != "whisper")
        echo = expect(b, "chat_message");
    ASSERT_TRUE(echo);
    EXPECT_EQ((*echo)["target"], "Heroi ciro");
    say(b, "whisper", "alguém?", "Ninguém");
    EXPECT_EQ((*expect(b, "server_notice"))["message"], "Ninguém não está online.");
    say(a, "party", "grupo?"); // no parties yet: nobody shares one
    EXPECT_EQ((*expect(a, "server_notice"))["message"], "Você não está em uma party.");
}

TEST_F(WorldSocketTest, MalformedValuesInEveryWorldMessageChangeNothing) {
    Hero a = create("ana");
    auto [x, y] = free_run("world_floor0", 2, 280, 251);
    place({ { &a, "world_floor0", x, y } });
    play(a);
    // The lines mix wrong types, missing fields, numbers far outside the range of an integer and a
    // path in place of a map name. They are sent as raw text so that they reach the server exactly
    // as written here.
    const char* bad[] = {
        R"({"type":"client_ready","x":[[[]]]})",
        R"({"type":"chunk_request","cx":"8","cy":[7],"floor":{"f":0}})",
        R"({"type":"chunk_request","cx":1e300,"cy":-1e300,"floor":0})",
        R"({"type":"player_move","direction":null,"seq":"x"})",
        R"({"type":"player_move","direction":["east"],"seq":1e308})",
        R"({"type":"player_turn","direction":{}})",
        R"({"type":"map_change","map_id":5,"x":"1","is_respawn":"true"})",
        R"({"type":"map_change","map_id":"../../../etc/passwd","x":1e20,"y":-1e20})",
        R"({"type":"door_toggle","x":"280","y":null})",
        R"({"type":"chest_open","map_id":{},"x":1.5e10,"y":-7})",
        R"({"type":"pickup_item","x":[],"y":true,"item_name":{"a":1}})",
        R"({"type":"pile_query","x":"1","y":2.5,"floor":"0"})",
        R"({"type":"player_use_item","item_name":["Poção"]})",
        R"({"type":"player_hp_update","hp":-1e18,"mp":"cheio"})",
        R"({"type":"chat_message","channel":7,"message":{"m":1},"target":[]})",
        R"({"type":"chat_message","channel":"whisper","message":"oi","target":{"name":"x"}})",
    };
    for (const char* text : bad)
        ASSERT_TRUE(a->send_text(text)) << text;
    // Still in play, on the same tile, answering.
    step(a, "east");
    auto r = answer(a);
    // Some of the malformed lines are moves and may have drawn answers of their own, which come
    // first. The loop skips to the one carrying this step's seq; an acknowledgement there shows
    // that the hero was still on a tile from which east is free.
    while (r && (*r)["seq"] != a.seq)
        r = answer(a);
    ASSERT_TRUE(r);
    EXPECT_EQ((*r)["type"], "player_move_ack");
    // Asks about the tile the hero has just stepped onto, showing that requests other than moves
    // are still answered too.
    a->send(Record { { "type", "pile_query" }, { "x", x + 1 }, { "y", y }, { "floor", 0 } });
    EXPECT_TRUE(expect(a, "pile_items"));
    a.ws->clear_skipped();
}

} // namespace
