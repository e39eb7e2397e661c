// World entry and the per-frame work of the game controller, with the server played by the test:
// the first world from the world_enter record, the loading overlay, client_ready, the shared
// state the record sets, the chunk check and the deferred first population; and the handling of
// streamed chunks.
#include "client/scenes/ui/hud/hotkey_bar.hpp"
#include "client/scenes/world/entities/ground_item.hpp"
#include "engine/render/camera_2d.hpp"
#include "engine/render/sprite_2d.hpp"
#include "engine/render/tile_map_layer.hpp"
#include "game_fixture.hpp"
#include "support/game_probe.hpp"
#include "support/world_probe.hpp"

#include <set>

namespace game_test {
namespace {

using vandor::Game;

class GameEntry : public GameFixture {};

std::vector<std::string> chunk_keys(const std::vector<Record>& requests) {
    std::vector<std::string> out;
    for (const Record& r : requests)
        out.push_back(vandor::chunk_key(int(rec::i(r, "cx")), int(rec::i(r, "cy")), int(rec::i(r, "floor"))));
    return out;
}

TEST_F(GameEntry, FixedMapIsEnteredWithoutWaitingForAPreloadAndClientReadyGoesOnce) {
    Game* g = enter(fixed_entry());
    ASSERT_NE(g, nullptr);
    EXPECT_TRUE(vandor::GameProbe::loading_shown(*g));
    EXPECT_TRUE(shows_label("Carregando..."));
    EXPECT_FALSE(engine::window::quit_on_close());

    // A fixed map starts no floor-image preload: the overlay goes as soon as the map is built,
    // not 15 s later.
    ASSERT_TRUE(run_until([&] { return vandor::GameProbe::client_ready_sent(*g); }, 60));
    EXPECT_FALSE(vandor::GameProbe::loading_shown(*g));
    ASSERT_NE(world(), nullptr);
    EXPECT_EQ(world()->map_id, "mapa_vandor");
    EXPECT_FALSE(vandor::WorldProbe(world())._chunk_mode);
    EXPECT_TRUE(vandor::GameProbe::world_ready(*g));
    ASSERT_NE(player(), nullptr);
    EXPECT_EQ(player()->grid_pos, (Vec2i { 15, 18 }));
    EXPECT_EQ(player()->player_name, "Aria");

    // The camera follows the player, centred left of the side panel.
    auto* cam = dynamic_cast<engine::Camera2D*>(player()->find_child("Camera"));
    ASSERT_NE(cam, nullptr);
    EXPECT_TRUE(cam->is_current());
    EXPECT_EQ(cam->limit_right(), vandor::GameCamera::FIXED_MAP_CAMERA_LIMIT);
    EXPECT_EQ(cam->limit_top(), -vandor::GameCamera::FIXED_MAP_CAMERA_LIMIT);
    EXPECT_FLOAT_EQ(cam->offset().x, 176.0f / (2.0f * cam->zoom().x));

    run_seconds(4);
    EXPECT_EQ(sent_count("client_ready"), 1);
    EXPECT_EQ(sent_count("chunk_request"), 0) << "no chunks on a fixed map";
}

TEST_F(GameEntry, AMarketDeliveryRightBehindWorldEnterWaitsForThePlayer) {
    // The server hands over what was claimed while the character was away right after
    // world_enter, before the entry has placed the player: it is applied once the player stands.
    Record entry = fixed_entry();
    entry["gold"] = 19;
    Game* g = enter(entry);
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(player(), nullptr);
    const Record deliver {
        { "type", "market_auto_deliver" },
        { "claim", { { "items", Record::array({ Record { { "name", "Maçã" }, { "quantity", 3 } } }) } } },
        { "current_gold", 76 }
    };
    vandor::GameProbe::on_net_message(*g, deliver);
    ASSERT_TRUE(run_until([&] { return vandor::GameProbe::client_ready_sent(*g); }, 1200));
    ASSERT_NE(player(), nullptr);
    EXPECT_EQ(player()->player_gold, 76);
    ASSERT_EQ(player()->backpack.size(), 1u);
    EXPECT_EQ(rec::s(player()->backpack[0], "name"), "Maçã");
    EXPECT_EQ(rec::i(player()->backpack[0], "quantity"), 3);
    run_seconds(1);
    EXPECT_EQ(rec::i(player()->backpack[0], "quantity"), 3) << "applied once";
}

TEST_F(GameEntry, StreamedWorldWaitsForTheFloorImagesThenStreamsTheChunksAround) {
    uint64_t preload_done_frame = 0;
    engine::Lifetime listener;
    vandor::events().minimap_preload_done.connect(listener, [&] { preload_done_frame = tree->frame(); });
    Game* g = enter(world_entry());
    ASSERT_TRUE(run_until([&] { return vandor::GameProbe::client_ready_sent(*g); }, 900));
    EXPECT_GT(preload_done_frame, 0u) << "the overlay left before the minimap had its floors";
    EXPECT_FALSE(vandor::GameProbe::loading_shown(*g));
    ASSERT_TRUE(vandor::WorldProbe(world())._chunk_mode);
    EXPECT_EQ(world()->map_id, "world_floor0");
    EXPECT_EQ(player()->grid_pos, (Vec2i { 280, 251 }));
    auto* cam = dynamic_cast<engine::Camera2D*>(player()->find_child("Camera"));
    ASSERT_NE(cam, nullptr);
    EXPECT_EQ(cam->limit_left(), -vandor::GameCamera::WORLD_CAMERA_LIMIT);

    EXPECT_EQ(sent_count("client_ready"), 1);
    // The first check ran at once: the player stands in chunk (8, 7); eight requests, the top
    // rows of the 5 x 5 first.
    const auto first = chunk_keys(sent("chunk_request"));
    ASSERT_EQ(first.size(), 8u);
    EXPECT_EQ(first, (std::vector<std::string> { "6,5,0", "7,5,0", "8,5,0", "9,5,0", "10,5,0", "6,6,0",
                                                 "7,6,0", "8,6,0" }));

    // The server answers every chunk of both floors inside the arrival's sync window: each is
    // drawn at once.
    for (int f : { 0, -1 })
        for (int cy = 5; cy <= 9; ++cy)
            for (int cx = 6; cx <= 10; ++cx) {
                feed(chunk_msg(cx, cy, f, f == 0 ? 1 : 2));
                EXPECT_TRUE(vandor::WorldProbe(world()).is_chunk_loaded(cx, cy, f))
                    << cx << "," << cy << "," << f;
            }
    EXPECT_EQ(vandor::WorldProbe(world()).ground_layer()->get_cell_atlas_coords({ 280, 251 }).x, 1);
    EXPECT_EQ(vandor::WorldProbe(world()).ground_below_layer()->get_cell_atlas_coords({ 280, 251 }).x, 2);
    forget_sent();
    run_seconds(3.1);
    EXPECT_EQ(sent_count("chunk_request"), 0) << "nothing missing, nothing asked";
    EXPECT_EQ(sent_count("client_ready"), 0) << "client_ready goes once";

    // Past the window a chunk goes through the world's budgeted queue: drawn by the next frame.
    feed(chunk_msg(11, 7, 0));
    EXPECT_FALSE(vandor::WorldProbe(world()).is_chunk_loaded(11, 7, 0));
    frame();
    EXPECT_TRUE(vandor::WorldProbe(world()).is_chunk_loaded(11, 7, 0));
}

TEST_F(GameEntry, ChunkCheckTakesTheFloorsInOrderEightAtATimeEveryOneAndAHalfSeconds) {
    // Tile (-1, 33) lies in chunk (-1, 1): the square is cx -3..1, cy -1..3.
    Game* g = enter_and_settle(world_entry(-1, 33, 0));
    ASSERT_TRUE(vandor::WorldProbe(world())._chunk_mode);
    auto first = chunk_keys(sent("chunk_request"));
    EXPECT_EQ(first, (std::vector<std::string> { "-3,-1,0", "-2,-1,0", "-1,-1,0", "0,-1,0", "1,-1,0",
                                                 "-3,0,0", "-2,0,0", "-1,0,0" }));
    forget_sent();
    run_seconds(1.0);
    EXPECT_EQ(sent_count("chunk_request"), 0) << "no second check within 1.5 s";

    // With every chunk of the current floor but one loaded, the floor below follows it in the
    // same check.
    for (int cy = -1; cy <= 3; ++cy)
        for (int cx = -3; cx <= 1; ++cx)
            if (!(cx == 1 && cy == 3)) feed(chunk_msg(cx, cy, 0));
    run_until([&] { return !sent("chunk_request").empty(); }, 120);
    auto second = chunk_keys(sent("chunk_request"));
    ASSERT_EQ(second.size(), 8u);
    EXPECT_EQ(second[0], "1,3,0");
    EXPECT_EQ(second[1], "-3,-1,-1");

    // While a change is under way the check pauses.
    forget_sent();
    vandor::GameProbe::map_changing(*g) = true;
    run_seconds(3.1);
    EXPECT_EQ(sent_count("chunk_request"), 0);
    vandor::GameProbe::map_changing(*g) = false;
    run_seconds(1.0);
    EXPECT_EQ(sent_count("chunk_request"), 8);
}

TEST_F(GameEntry, TheFloorBelowIsCheckedDownToFloorMinusTwo) {
    struct Case {
        int floor;
        std::set<int> floors;
    };
    for (const Case& c : { Case { -1, { -1, -2 } }, Case { -2, { -2 } } }) {
        SCOPED_TRACE(c.floor);
        Game* g = enter_and_settle(world_entry(280, 251, c.floor));
        // Every chunk of the current floor is there: what is asked for is the floor below.
        for (int cy = 5; cy <= 9; ++cy)
            for (int cx = 6; cx <= 10; ++cx)
                feed(chunk_msg(cx, cy, c.floor));
        forget_sent();
        vandor::GameProbe::last_chunk_check_ms(*g) = 0;
        frame();
        std::set<int> asked;
        for (const Record& r : sent("chunk_request"))
            asked.insert(int(rec::i(r, "floor")));
        std::set<int> expected = c.floors;
        expected.erase(c.floor);
        EXPECT_EQ(asked, expected);
        forget_sent();
    }
}

TEST_F(GameEntry, FirstPopulationIsPlacedTenRecordsAFrameInOrder) {
    Record we = world_entry();
    Record players = Record::array(), bodies = Record::array(), monsters = Record::array(),
           items = Record::array();
    for (int i = 0; i < 25; ++i)
        players.push_back(
            { { "id", 100 + i }, { "name", "P" }, { "class", "paladin" }, { "x", 270 + i }, { "y", 250 } });
    for (int i = 0; i < 3; ++i)
        bodies.push_back({ { "class", "sorcerer" }, { "x", 270 + i }, { "y", 255 } });
    for (int i = 0; i < 10; ++i)
        monsters.push_back({ { "id", 500 + i }, { "mtype", "rat" }, { "x", 270 + i }, { "y", 260 } });
    for (int i = 0; i < 4; ++i)
        items.push_back({ { "x", 275 + i },
                          { "y", 262 },
                          { "item", { { "name", "Poção de Vida" } } },
                          { "db_id", 9 + i } });
    we["players"] = players;
    we["dead_bodies"] = bodies;
    we["monsters"] = monsters;
    we["ground_items"] = items;
    Game* g = enter(we);
    ASSERT_TRUE(run_until([&] { return !vandor::GameProbe::deferred_spawn_queue(*g).empty(); }, 900));

    auto placed = [&] {
        return std::array<size_t, 4> { vandor::WorldProbe(world()).remote_player_count(),
                                       tree->nodes_in_group("dead_bodies").size(),
                                       vandor::WorldProbe(world()).server_monster_count(),
                                       vandor::WorldProbe(world()).ground_items_node()->child_count() };
    };
    std::vector<std::array<size_t, 4>> per_frame;
    for (int i = 0; i < 6; ++i) {
        frame();
        per_frame.push_back(placed());
    }
    EXPECT_EQ(per_frame[0], (std::array<size_t, 4> { 10, 0, 0, 0 }));
    EXPECT_EQ(per_frame[1], (std::array<size_t, 4> { 20, 0, 0, 0 }));
    EXPECT_EQ(per_frame[2], (std::array<size_t, 4> { 25, 3, 2, 0 }));
    EXPECT_EQ(per_frame[3], (std::array<size_t, 4> { 25, 3, 10, 2 }));
    EXPECT_EQ(per_frame[4], (std::array<size_t, 4> { 25, 3, 10, 4 }));
    EXPECT_EQ(per_frame[5], per_frame[4]);
}

TEST_F(GameEntry, OnAFixedMapEachItemOnTheGroundIsShownOnceAsTheServerReportsIt) {
    // The village lays two apples at (36, 30) itself; the server, which owns what lies on the
    // ground, reports the same two with its ids.
    const Vec2i apples { 36, 30 };
    auto server_apple = [&](int64_t db_id) {
        return Record { { "x", apples.x },
                        { "y", apples.y },
                        { "item", { { "name", "Maçã" }, { "item_id", "maca" } } },
                        { "db_id", db_id } };
    };
    auto ids_at = [&](Vec2i cell) {
        std::multiset<int64_t> ids;
        for (const auto& c : vandor::WorldProbe(world()).ground_items_node()->children())
            if (auto* g = dynamic_cast<vandor::GroundItem*>(c.get());
                g && !g->is_queued_for_deletion() && g->grid_pos() == cell)
                ids.insert(g->db_id);
        return ids;
    };
    struct Case {
        const char* what;
        Record server_items;
        std::multiset<int64_t> shown;
    };
    const std::vector<Case> cases = {
        { "the server's two apples", Record::array({ server_apple(41), server_apple(42) }), { 41, 42 } },
        { "taken by someone else: none", Record::array(), {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Record we = fixed_entry();
        we["ground_items"] = c.server_items;
        Game* g = enter(we);
        // An item the server drops while the map is still being built waits and stays.
        feed(Record { { "type", "ground_item_spawn" },
                      { "x", 37 },
                      { "y", 30 },
                      { "item", { { "name", "Maçã" } } },
                      { "db_id", 50 } });
        ASSERT_TRUE(run_until([&] { return vandor::GameProbe::client_ready_sent(*g); }, 1200));
        frames(3); // the deferred first population
        EXPECT_EQ(ids_at(apples), c.shown);
        EXPECT_EQ(ids_at({ 37, 30 }), (std::multiset<int64_t> { 50 }));

        // A character switch enters the map anew: the same once more.
        const engine::NodeRef<vandor::World> before(world());
        feed(we);
        ASSERT_TRUE(run_until(
            [&] {
                return !before && world() && vandor::GameProbe::world_ready(*g) &&
                       !vandor::GameProbe::loading_shown(*g);
            },
            1200));
        frames(3);
        EXPECT_EQ(ids_at(apples), c.shown) << "after the re-entry";
    }
}

TEST_F(GameEntry, TheRecordSetsTheSharedStateAndChoosesFixedMapOrStreamedWorld) {
    struct Case {
        Record pos; // world_x, world_y
        bool chunked;
    };
    for (const Case& c : { Case { { 0, 7 }, true }, Case { { 0, 0 }, false }, Case { { -3, -4 }, false } }) {
        Record we = world_entry(int(c.pos[0]), int(c.pos[1]));
        we["pz_rects"] = 5;
        we["inventory_weight"] = 12.7;
        we["capacity"] = 400;
        we["opened_chests"] = Record::parse(R"([{"map_id":"mapa_vandor","x":3,"y":4},{"x":1,"y":1},
            {"map_id":"mapa_sul","x":1,"y":2},{"map_id":"mapa_vandor","x":5,"y":6}])");
        we["pz_lock_until"] = 1700000000;
        std::vector<int> weight;
        std::vector<int64_t> timers;
        engine::Lifetime listener;
        vandor::events().inventory_weight_changed.connect(listener, [&](int w, int cap) {
            weight = { w, cap };
        });
        vandor::events().status_timers_update.connect(listener, [&](int64_t a, int64_t b, int64_t c3) {
            timers = { a, b, c3 };
        });
        vandor::events().pz_rects = { vandor::PzRect { 1, 1, 1, 1 } };
        Game* g = enter_and_settle(we);
        SCOPED_TRACE(engine::to_json(c.pos));
        EXPECT_EQ(vandor::WorldProbe(world())._chunk_mode, c.chunked);
        EXPECT_EQ(player()->grid_pos, (c.chunked ? Vec2i { 0, 7 } : Vec2i { 15, 18 }));
        EXPECT_TRUE(vandor::events().pz_rects.empty());
        EXPECT_EQ(weight, (std::vector<int> { 12, 400 }));
        EXPECT_EQ(
            vandor::events().opened_chests,
            Record::parse(R"({"mapa_vandor":[{"x":3,"y":4},{"x":5,"y":6}],"mapa_sul":[{"x":1,"y":2}]})"));
        EXPECT_EQ(timers, (std::vector<int64_t> { 1700000000, 0, 0 }));
        EXPECT_TRUE(vandor::GameProbe::client_ready_sent(*g));
    }
}

// ---------------------------------------------------------------- chunk messages

TEST_F(GameEntry, ChunksAreHeldDuringAChangeOrForOtherFloorsAndDroppedWithoutAWorld) {
    Game* g = enter(world_entry());
    // Before the world exists a chunk is dropped (the check asks again).
    ASSERT_EQ(world(), nullptr);
    feed(chunk_msg(8, 7, 0));
    EXPECT_TRUE(vandor::GameProbe::pending_chunks(*g).empty());
    ASSERT_TRUE(run_until([&] { return vandor::GameProbe::client_ready_sent(*g); }, 900));

    // Inside the sync window: drawn floors apply at once, others wait.
    feed(chunk_msg(8, 7, 0));
    feed(chunk_msg(8, 7, -1));
    feed(chunk_msg(8, 7, 1));
    feed(chunk_msg(8, 7, -2));
    EXPECT_TRUE(vandor::WorldProbe(world()).is_chunk_loaded(8, 7, 0));
    EXPECT_TRUE(vandor::WorldProbe(world()).is_chunk_loaded(8, 7, -1));
    ASSERT_EQ(vandor::GameProbe::pending_chunks(*g).size(), 2u);

    // During a change every chunk waits, whatever its floor.
    vandor::GameProbe::map_changing(*g) = true;
    feed(chunk_msg(9, 7, 0));
    EXPECT_FALSE(vandor::WorldProbe(world()).is_chunk_loaded(9, 7, 0));
    EXPECT_EQ(vandor::GameProbe::pending_chunks(*g).size(), 3u);
    vandor::GameProbe::map_changing(*g) = false;

    // A broken chunk is logged and dropped.
    engine::log::Capture log;
    feed(R"({"type":"chunk_load","cx":1,"cy":1,"floor":0,"ox":0,"oy":0,"tiles_rle":"x"})");
    EXPECT_TRUE(log.contains("chunk_load inválido"));
    EXPECT_EQ(vandor::GameProbe::pending_chunks(*g).size(), 3u);

    // Unloads apply to the drawn floors only.
    feed(Record { { "type", "chunk_unload" }, { "cx", 8 }, { "cy", 7 }, { "floor", 1 } });
    feed(Record { { "type", "chunk_unload" }, { "cx", 8 }, { "cy", 7 }, { "floor", 0 } });
    EXPECT_FALSE(vandor::WorldProbe(world()).is_chunk_loaded(8, 7, 0));
    EXPECT_TRUE(vandor::WorldProbe(world()).is_chunk_loaded(8, 7, -1));
}

TEST_F(GameEntry, HandlesItsMessageTypes) {
    Game* g = enter(fixed_entry());
    for (const char* type :
         { "world_enter", "zone_enter", "chunk_load", "chunk_unload", "char_list", "kicked", "error" })
        EXPECT_TRUE(g->messages().handles(type)) << type;
    // pong and save_ack are the transport's; nothing else of theirs happens here.
    EXPECT_FALSE(g->messages().handles("pong"));
    EXPECT_FALSE(g->messages().handles("save_ack"));
}

} // namespace
} // namespace game_test
