// The world built from the game's own content: the village of mapa_vandor as a fixed map, and the
// streamed surface around the temple (chunks cut from the floor files as the server cuts them),
// with the floor below and the floor above. Each view is saved to build/artifacts/ for people to
// look at.
#include "client/scenes/world/entities/chest.hpp"
#include "client/scenes/world/entities/door.hpp"
#include "client/scenes/world/entities/npc.hpp"
#include "common/floor_files.hpp"
#include "common/map_files.hpp"
#include "engine/render/animated_sprite_2d.hpp"
#include "engine/render/camera_2d.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/sprite_2d.hpp"
#include "support/world_probe.hpp"
#include "world_fixture.hpp"

#include <set>

using namespace vandor;
using namespace world_test;

namespace {

constexpr Vec2i TEMPLE { 280, 251 };

class WorldContent : public WorldFixture {
protected:
    WorldContent() { real_content = true; }
    void SetUp() override {
        WorldFixture::SetUp();
        renderer = engine::Renderer::create_headless(1280, 720);
        ASSERT_NE(renderer, nullptr);
        engine::viewport().set_pixel_size({ 1280, 720 });
        fs::create_directories(VANDOR_ARTIFACTS_DIR);
    }
    void TearDown() override {
        renderer.reset();
        WorldFixture::TearDown();
    }

    engine::Camera2D* camera_at(World* w, engine::Vec2 centre, float zoom) {
        auto* cam = w->add<engine::Camera2D>("Camera");
        cam->set_zoom({ zoom, zoom });
        cam->set_position(centre);
        cam->make_current();
        return cam;
    }
    // Draws a frame, saves it and checks that it holds a picture of many colours.
    void shoot(const std::string& name) {
        frame();
        renderer->draw_frame(*tree);
        EXPECT_GT(save_screenshot(*renderer, name, 5), 40u) << name << " looks blank";
    }

    // The floor as the server cuts it: its grid and its decorations from the floor files.
    struct Floor {
        TileGrid tiles;
        TileGrid deco;
    };
    static Floor read_floor_files(int f) {
        auto load = [](const std::string& name) {
            return engine::files::read_text("res://data/maps/" + name);
        };
        Floor out { read_floor(f, load), {} };
        if (auto text = load(floor_map_file(f))) out.deco = parse_deco_json(*text);
        return out;
    }
    // Applies the 5 x 5 chunks around a tile, cut from a floor.
    static void stream_around(World* w, const Floor& floor, int f, Vec2i at) {
        for (int cy = chunk_of_tile(at.y) - 2; cy <= chunk_of_tile(at.y) + 2; ++cy)
            for (int cx = chunk_of_tile(at.x) - 2; cx <= chunk_of_tile(at.x) + 2; ++cx)
                WorldProbe(w)._apply_chunk_sync(
                    encode_chunk(floor.tiles, cx, cy, f, floor.deco.empty() ? nullptr : &floor.deco));
    }

    std::unique_ptr<engine::Renderer> renderer;
};

} // namespace

TEST_F(WorldContent, TheVillageOfVandorStandsOnItsTiles) {
    tree->set_meta("net_world_enter", Record { { "your_id", 1 }, { "class", "knight" }, { "name", "Ana" } });
    World* w = build_fixed("mapa_vandor", { 40, 30 });
    ASSERT_EQ(w->map_width, 80);
    ASSERT_EQ(w->map_height, 60);
    EXPECT_GT(WorldProbe(w).deco_marker_count(), 50u)
        << "the ring of trees and the town's fountain and wells";
    EXPECT_EQ(children_of<Door>(w->entities()).size(), 5u);
    EXPECT_EQ(children_of<NPC>(w->entities()).size(), 7u);
    EXPECT_NE(WorldProbe(w).deco_marker_at({ 40, 14 }), nullptr) << "the stair down";
    EXPECT_EQ(shown(WorldProbe(w).ground_layer(), { 40, 14 }), T_STAIR_DOWN);
    // Every exit the record names is open on its border.
    const std::vector<Vec2i> exits = WorldProbe(w)._get_exit_positions(game_data().map_config("mapa_vandor"));
    EXPECT_GE(exits.size(), 8u);
    for (Vec2i e : exits)
        EXPECT_TRUE(w->is_passable(e.x, e.y)) << e.x << "," << e.y;
    frames(2); // the NPCs' pictures
    camera_at(w, { 40 * 16, 30 * 16 }, 0.75f);
    shoot("world_mapa_vandor.png");
    camera_at(w, { 40 * 16, 28 * 16 }, 3.0f);
    shoot("world_mapa_vandor_square.png");
    // Figures and trees are drawn by how far down they stand: the player just south of the
    // northern tree line stands in front of its trees.
    w->player()->set_grid_pos({ 20, 1 }, true);
    camera_at(w, cell_center({ 20, 2 }), 6.0f);
    shoot("world_mapa_vandor_tree_line.png");
}

TEST_F(WorldContent, TheSurfaceAroundTheTempleStreamsInFromItsFloorFiles) {
    const Floor surface = read_floor_files(0);
    const Floor below = read_floor_files(-1);
    ASSERT_FALSE(surface.tiles.empty());
    ASSERT_FALSE(below.tiles.empty());
    tree->set_meta("net_world_enter", Record { { "your_id", 1 }, { "class", "knight" }, { "name", "Ana" } });
    World* w = build_chunked(0, TEMPLE);
    stream_around(w, below, -1, TEMPLE);
    stream_around(w, surface, 0, TEMPLE);
    EXPECT_EQ(WorldProbe(w)._loaded_chunks.size(), 50u);
    // The grid holds the surface exactly as the floor file has it.
    for (Vec2i c : { TEMPLE, Vec2i { 250, 230 }, Vec2i { 330, 290 } })
        EXPECT_EQ(w->tile_at(c.x, c.y).value_or(-1), chunk_tile_id(surface.tiles.at(c.x, c.y)))
            << c.x << "," << c.y;
    EXPECT_TRUE(w->is_passable(TEMPLE.x, TEMPLE.y));
    EXPECT_GT(WorldProbe(w).deco_marker_count(), 20u);
    EXPECT_GE(WorldProbe(w).teleport_anim_count(), 1u);
    EXPECT_FALSE(children_of<Door>(vandor::WorldProbe(w).objects()).empty());

    // The teleports are animated.
    engine::AnimatedSprite2D* tp = nullptr;
    for (auto* a : children_of<engine::AnimatedSprite2D>(w->entities()))
        tp = tp ? tp : a;
    ASSERT_NE(tp, nullptr);
    const int before = tp->frame();
    run_seconds(0.2);
    EXPECT_NE(tp->frame(), before);

    camera_at(w, cell_center(TEMPLE), 2.0f);
    shoot("world_floor0_temple.png");
    camera_at(w, cell_center(TEMPLE), 0.5f);
    shoot("world_floor0_temple_wide.png");
}

TEST_F(WorldContent, TheFloorAboveShowsTheSurfaceDarkenedWhereItHasNoGround) {
    const Floor surface = read_floor_files(0);
    const Floor upper = read_floor_files(1);
    ASSERT_FALSE(upper.tiles.empty());
    World* w = build_chunked(1, TEMPLE);
    stream_around(w, surface, 0, TEMPLE);
    stream_around(w, upper, 1, TEMPLE);
    // The surface is on the lower layer only; the upper floor's void cells leave it showing.
    int void_cells = 0, shown_below = 0;
    for (int y = TEMPLE.y - 40; y < TEMPLE.y + 40; ++y)
        for (int x = TEMPLE.x - 40; x < TEMPLE.x + 40; ++x)
            if (w->tile_at(x, y) == T_VOID) {
                ++void_cells;
                shown_below += WorldProbe(w).ground_below_layer()->has_cell({ x, y });
            }
    EXPECT_GT(void_cells, 1000);
    EXPECT_GT(shown_below, void_cells / 2);
    camera_at(w, cell_center(TEMPLE), 1.5f);
    shoot("world_floor1_over_surface.png");
}
