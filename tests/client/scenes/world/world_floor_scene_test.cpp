// The streamed world's build and its floor change: what each announces, what the change swaps,
// frees, hides and keeps, and the cached chunks drawn at once on the way back.
#include "client/scenes/effects/spell_effect.hpp"
#include "client/scenes/ui/hud/game_ui.hpp"
#include "client/scenes/world/entities/chest.hpp"
#include "client/scenes/world/entities/dead_body.hpp"
#include "client/scenes/world/entities/door.hpp"
#include "client/scenes/world/entities/enemy.hpp"
#include "client/scenes/world/entities/npc.hpp"
#include "client/scenes/world/entities/remote_player.hpp"
#include "engine/render/camera_2d.hpp"
#include "engine/render/color_rect_2d.hpp"
#include "engine/render/sprite_2d.hpp"
#include "support/world_probe.hpp"
#include "world_fixture.hpp"

using namespace vandor;
using namespace world_test;

namespace {

// Gives the streamed-world tests a small table of content for floors 0 and -1, then checks what
// building the world and changing floor do to it. Each test builds a chunked world and feeds it
// chunks through WorldProbe, which reaches the private state. It then calls transition_floor and
// compares layers, nodes and registries before and after. Time is simulated, so cache ages and
// effect lifetimes depend on the order of the advance_ms, frame and run_seconds calls.
class WorldFloors : public WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        // Entries without a "floor" key belong to floor 0: one NPC and three objects there,
        // against one NPC and two objects on floor -1. The tests count on these numbers, so an
        // added entry changes their expectations.
        put("data/maps/world_data.json", R"({
            "npcs": [{"type": "banqueiro", "x": 10, "y": 10}, {"type": "guard", "x": 3, "y": 3, "floor": -1}],
            "objects": [
                {"type": "door", "x": 12, "y": 12, "open": false},
                {"type": "chest", "x": 14, "y": 12, "chest_type": "iron"},
                {"type": "lamp", "x": 16, "y": 12},
                {"type": "door", "x": 5, "y": 5, "open": false, "floor": -1},
                {"type": "well", "x": 6, "y": 6, "floor": -1}]})");
        // The file has to be written before the tables are reloaded, and both must happen before a
        // test builds its world.
        reload_tables();
    }
};

} // namespace

TEST_F(WorldFloors, TheBuildPlacesTheFloorAndAnnouncesItWithoutAGrid) {
    std::vector<std::string> heard;
    // The listeners are connected before the build because the announcements are made while
    // build_chunked runs.
    Events& ev = events();
    // This signal is connected only to prove that it stays silent: had it fired, its entry would
    // break the exact comparison of the list below.
    ev.minimap_loaded.connect([&](const Record&, int, int) { heard.push_back("minimap_loaded"); });
    ev.minimap_floor_changed.connect([&](int f) { heard.push_back("floor " + std::to_string(f)); });
    ev.minimap_objects_loaded.connect(
        [&](const Record& o) { heard.push_back("objects " + std::to_string(o.size())); });
    ev.map_name_changed.connect([&](const std::string& n) { heard.push_back("name " + n); });
    // The name in this record ends up on the player the build creates, so it must be set first.
    tree->set_meta("net_world_enter", Record { { "your_id", 7 }, { "name", "Ana" } });
    World* w = build_chunked(0, { 280, 251 });
    // Comparing the whole list fixes the order as well as the content. The 3 objects are floor 0's
    // door, chest and lamp; the door and well of floor -1 are not counted.
    EXPECT_EQ(heard, (std::vector<std::string> { "floor 0", "objects 3", "name Superfície" }));
    EXPECT_EQ(w->map_id, "world_floor0");
    EXPECT_TRUE(WorldProbe(w)._chunk_mode);
    EXPECT_EQ(WorldProbe(w)._spawn_pos, (Vec2i { 280, 251 }));
    ASSERT_NE(w->player(), nullptr);
    EXPECT_EQ(w->player()->parent(), w->entities());
    EXPECT_EQ(w->player()->grid_pos, (Vec2i { 280, 251 }));
    EXPECT_EQ(w->player()->player_name, "Ana");
    EXPECT_EQ(tree->first_node_in_group("player"), w->player());
    EXPECT_NE(vandor::WorldProbe(w).game_ui(), nullptr);
    EXPECT_EQ(vandor::WorldProbe(w).game_ui()->parent(), w);
    // The table holds two NPCs, but the guard stands on floor -1, so a single node shows that the
    // build filters by floor.
    EXPECT_EQ(children_of<NPC>(vandor::WorldProbe(w).objects()).size(), 1u);
    EXPECT_FALSE(w->is_passable(12, 12)) << "a closed door blocks its cell"; // grid still empty anyway
    // With no chunk applied yet, is_passable would be false even without a door, so the door
    // registry is asked directly.
    EXPECT_TRUE(WorldProbe(w)._closed_doors.has_door({ 12, 12 }));
    EXPECT_NE(WorldProbe(w).deco_marker_at({ 16, 12 }), nullptr);
    // The backdrop covers the streamed world's extent.
    auto* bg = w->find_child_as<engine::ColorRect2D>("Backdrop");
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(bg->position(), (engine::Vec2 { -50000, -50000 }));
    EXPECT_EQ(bg->size(), (engine::Vec2 { 100000, 100000 }));
}

TEST_F(WorldFloors, FloorNames) {
    // The name depends on the sign: zero is the surface, a negative floor gets a name without its
    // number, and a positive floor has its number in the name.
    EXPECT_EQ(floor_display_name(0), "Superfície");
    EXPECT_EQ(floor_display_name(-2), "Subterrâneo");
    EXPECT_EQ(floor_display_name(3), "3º Andar");
}

TEST_F(WorldFloors, AFloorChangeSwapsTheFloorsContentAndClearsWhatBelongedToTheOld) {
    World* w = build_chunked(0);
    // The list is pairs of tile and run length: 10 + 1 + 1013 = 1024 cells, a full chunk. The
    // single cell of tile 8 is what gives the one teleport marker asserted below.
    WorldProbe(w)._apply_chunk_sync(chunk(0, 0, 0, { 2, 10, 8, 1, 2, 1013 }));
    WorldProbe(w)._apply_chunk_sync(chunk(0, 0, -1, { 6, 1024 }));
    ASSERT_EQ(WorldProbe(w).teleport_anim_count(), 1u);
    // Things of the old floor: a body, a remote corpse, an effect, a wall, a remote player, a
    // monster and a ground item.
    auto body = make_dead_body("knight");
    // One body is in the group and the next one is not, so a change that freed only the group's
    // members would leave the second behind.
    body->add_to_group("dead_bodies");
    w->entities()->add_child(std::move(body));
    w->entities()->add_child(make_dead_body("sorcerer"));
    WorldProbe(w)._on_spell_effect({ 40, 40 }, "fire", "aoe_damage", 2.0);
    w->place_spell_wall(Record::array({ Record::array({ 20, 20 }) }), 6.0);
    w->spawn_remote_player(Record { { "id", 5 }, { "name", "Bia" }, { "x", 3 }, { "y", 3 } });
    w->spawn_server_monster(Record { { "id", 1 }, { "mtype", "rat" }, { "x", 4 }, { "y", 4 } });
    w->spawn_server_ground_item(2, 2, Record { { "name", "Poção" } });
    auto* cam = w->player()->add<engine::Camera2D>("Camera");
    // A camera shake is set up by hand halfway through: the resting offset is (3, 4) and the
    // current one (9, 9). The floor change must put the resting offset back and let go of the
    // camera.
    WorldProbe(w)._shake_cam.reset(cam);
    WorldProbe(w)._shake_orig_offset = { 3, 4 };
    cam->set_offset({ 9, 9 });
    // Noted beforehand because the change raises the counter by exactly one.
    const int session = WorldProbe(w)._spell_session;

    w->transition_floor(-1, 30, 30);
    EXPECT_EQ(w->map_id, "world_floor-1");
    EXPECT_EQ(WorldProbe(w)._current_world_floor(), -1);
    EXPECT_EQ(WorldProbe(w)._spell_session, session + 1);
    EXPECT_EQ(cam->offset(), (engine::Vec2 { 3, 4 }));
    EXPECT_FALSE(WorldProbe(w)._shake_cam);
    // Chunks of floor -1 may already be loaded after the change, since one was sent early, so the
    // check asks only that floor 0's chunk is out.
    EXPECT_TRUE(WorldProbe(w)._loaded_chunks.empty() || !WorldProbe(w).is_chunk_loaded(0, 0, 0));
    // The old floor's doors, chests, NPCs and markers are gone; the new floor's stand.
    EXPECT_TRUE(children_of<Chest>(vandor::WorldProbe(w).objects()).empty());
    // One door remains in each case, so the count alone could not tell old from new; the registry
    // checks on (12, 12) and (5, 5) do.
    EXPECT_EQ(children_of<Door>(vandor::WorldProbe(w).objects()).size(), 1u);
    EXPECT_EQ(children_of<NPC>(vandor::WorldProbe(w).objects()).size(), 1u);
    EXPECT_EQ(children_of<NPC>(vandor::WorldProbe(w).objects())[0]->npc_type, "guard");
    EXPECT_FALSE(WorldProbe(w)._closed_doors.has_door({ 12, 12 }));
    EXPECT_TRUE(WorldProbe(w)._closed_doors.has_door({ 5, 5 }));
    EXPECT_EQ(WorldProbe(w).deco_marker_at({ 16, 12 }), nullptr);
    EXPECT_NE(WorldProbe(w).deco_marker_at({ 6, 6 }), nullptr);
    // Bodies and teleport markers are freed; effects and wall marks hidden; figures kept.
    EXPECT_EQ(WorldProbe(w).teleport_anim_count(), 0u);
    // The walk goes by node name and not by group, so it also catches the corpse that was never
    // put in "dead_bodies".
    for (const auto& c : w->entities()->children()) {
        EXPECT_NE(c->name(), DEAD_BODY_NODE);
        EXPECT_NE(c->name(), vandor::WorldProbe::TELEPORT_NODE);
    }
    auto* fx = w->entities()->find_child_as<SpellEffect>("SpellEffect");
    ASSERT_NE(fx, nullptr);
    EXPECT_FALSE(fx->visible());
    auto* mark = w->entities()->find_child_as<engine::CanvasItem>("wall_20_20");
    ASSERT_NE(mark, nullptr);
    EXPECT_FALSE(mark->visible());
    // The wall's mark stays in the tree, but its block on the cell is dropped at once.
    EXPECT_FALSE(WorldProbe(w)._closed_doors.contains({ 20, 20 }));
    // The change itself leaves remote players, server monsters and ground items alone; emptying
    // those takes the separate clear calls.
    EXPECT_NE(w->get_remote_player(5), nullptr);
    EXPECT_NE(w->get_server_monster(1), nullptr);
    EXPECT_EQ(WorldProbe(w).ground_items_node()->child_count(), 1u);
    EXPECT_TRUE(w->player()->visible());
    // The hidden effect still ends by itself.
    run_seconds(2.6);
    // Hiding the effect must not stop its clock, or hidden nodes would pile up with each floor
    // change.
    EXPECT_EQ(w->entities()->find_child("SpellEffect"), nullptr);
}

TEST_F(WorldFloors, GoingDownAndBackUpWithinAMinuteDrawsTheCachedChunksAtOnce) {
    World* w = build_chunked(0);
    // Nine full chunks are loaded. At 1024 cells, 32 a side, cell (40, 40) lies in chunk (1, 1),
    // so these are the arrival chunk and its eight neighbours.
    for (int cy = 0; cy <= 2; ++cy)
        for (int cx = 0; cx <= 2; ++cx)
            WorldProbe(w)._apply_chunk_sync(chunk(cx, cy, 0, { 46, 1024 }));
    w->transition_floor(-1, 40, 40);
    EXPECT_EQ(WorldProbe(w).ground_layer()->used_cell_count(), 0u) << "floor -1 has no cached chunks";
    advance_ms(30000);
    // The capture starts after the way down, so the line it finds can come only from the return.
    engine::log::Capture log;
    w->transition_floor(0, 40, 40);
    EXPECT_EQ(WorldProbe(w)._loaded_chunks.size(), 9u);
    EXPECT_EQ(shown(WorldProbe(w).ground_layer(), { 40, 40 }), 46);
    EXPECT_TRUE(log.contains("[chunk-cache] pre-applied 9 cached chunks for floor 0 at (40,40)"));

    // After more than a minute (and a sweep) they are gone.
    w->transition_floor(-1, 40, 40);
    // Another 61 seconds pass after the second way down, which takes the cached chunks over the
    // minute; the frame that follows lets the sweep run.
    advance_ms(61000);
    frame();
    w->transition_floor(0, 40, 40);
    EXPECT_TRUE(WorldProbe(w)._loaded_chunks.empty());
    // An empty cell reads as -1.
    EXPECT_EQ(shown(WorldProbe(w).ground_layer(), { 40, 40 }), -1);
    // Without an arrival tile nothing is drawn ahead of the server.
    WorldProbe(w)._apply_chunk_sync(chunk(0, 0, 0, { 46, 1024 }));
    // The chunk applied just before is fresh, so age cannot be why nothing is drawn; the missing
    // arrival tile is the only difference.
    w->transition_floor(-1);
    w->transition_floor(0);
    EXPECT_TRUE(WorldProbe(w)._loaded_chunks.empty());
    // Only the floor's chest has painted its tile.
    EXPECT_EQ(WorldProbe(w).ground_layer()->used_cell_count(), 1u);
    EXPECT_EQ(shown(WorldProbe(w).ground_layer(), { 14, 12 }), T_CHEST_IRON_CLOSED);
}

TEST_F(WorldFloors, AChunkOfTheOldFloorArrivingAfterTheChangeIsDropped) {
    World* w = build_chunked(0);
    // apply_chunk puts the chunk in a queue, while _apply_chunk_sync applies it on the spot. The
    // test needs both: one chunk still waiting when the floor changes, and one that arrives
    // afterwards.
    w->apply_chunk(chunk(0, 0, 0, { 2, 1024 }));
    w->transition_floor(2, 10, 10);
    EXPECT_TRUE(WorldProbe(w)._chunk_queue.empty()) << "the queue is emptied";
    WorldProbe(w)._apply_chunk_sync(chunk(0, 0, 0, { 2, 1024 }));
    EXPECT_FALSE(WorldProbe(w).is_chunk_loaded(0, 0, 0));
    WorldProbe(w)._apply_chunk_sync(chunk(0, 0, 1, { 2, 1024 }));
    // Floor 1 lies directly under the current floor 2, so its chunk is accepted and drawn on the
    // lower layer, while floor 0's was refused.
    EXPECT_EQ(shown(WorldProbe(w).ground_below_layer(), { 0, 0 }), 2);
}
