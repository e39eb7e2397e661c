// The tile model: passability and the blocked cells, the entity grid, reading a fixed map's files
// (text, JSON, decorations, the built-in grids, short rows, paths that leave the content), how a
// fixed map is drawn, its progress reports, and the decoration markers.
#include "client/scenes/world/entities/enemy.hpp"
#include "common/map_packed_data.hpp"
#include "engine/render/sprite_2d.hpp"
#include "support/world_probe.hpp"
#include "world_fixture.hpp"

using namespace vandor;
using namespace world_test;

namespace {

class WorldTiles : public WorldFixture {
protected:
    void map(const std::string& id, const std::string& file, const std::string& extra = "") {
        put("data/maps/maps.json", "{\"" + id + "\": {\"file\": \"" + file + "\"" + extra + "}}");
        reload_tables();
    }
};

} // namespace

TEST_F(WorldTiles, PassabilityFollowsTheGridTheBlockedCellsAndNothingElse) {
    put("data/maps/t.txt", "2 2 2\n2 26 2\n2 2\n");
    map("t", "maps/t.txt");
    World* w = build_fixed("t");
    EXPECT_TRUE(w->is_passable(0, 0));
    EXPECT_FALSE(w->is_passable(-1, 0));
    EXPECT_FALSE(w->is_passable(0, 3)); // the row at map_height
    EXPECT_FALSE(w->is_passable(3, 0)); // beyond the row's end
    EXPECT_FALSE(w->is_passable(1, 1)); // deep water
    // The short last row was filled with void: blocked, not read past its end.
    EXPECT_EQ(w->map_data[2].size(), 3u);
    EXPECT_EQ(w->map_data[2][2], T_VOID);
    EXPECT_FALSE(w->is_passable(2, 2));

    w->set_door_state({ 0, 0 }, false);
    EXPECT_FALSE(w->is_passable(0, 0));
    w->set_door_state({ 0, 0 }, true);
    EXPECT_TRUE(w->is_passable(0, 0));

    // A monster marks its cell for the monsters' own step search; the cell stays passable.
    Enemy* rat = WorldProbe(w)._spawn_enemy(Record { { "type", "rat" }, { "x", 2 }, { "y", 0 } });
    ASSERT_NE(rat, nullptr);
    EXPECT_TRUE(vandor::WorldProbe(w).is_entity_at({ 2, 0 }));
    EXPECT_TRUE(w->is_passable(2, 0));
    w->set_entity_pos({ 2, 0 }, { 0, 1 });
    EXPECT_FALSE(vandor::WorldProbe(w).is_entity_at({ 2, 0 }));
    EXPECT_TRUE(vandor::WorldProbe(w).is_entity_at({ 0, 1 }));
}

TEST_F(WorldTiles, EveryIdIsPassableExactlyWhenItIsInThePassableSet) {
    std::string row;
    for (int id = 0; id < TILE_COUNT; ++id)
        row += std::to_string(id) + " ";
    put("data/maps/all.txt", row + "\n");
    map("all", "maps/all.txt");
    World* w = build_fixed("all", { 0, 0 });
    ASSERT_EQ(w->map_width, TILE_COUNT);
    int passable = 0;
    for (int id = 0; id < TILE_COUNT; ++id) {
        const bool listed = std::find(PASSABLE_IDS.begin(), PASSABLE_IDS.end(), id) != PASSABLE_IDS.end();
        EXPECT_EQ(w->is_passable(id, 0), listed) << "id " << id;
        passable += w->is_passable(id, 0);
    }
    EXPECT_EQ(passable, 47);
}

TEST_F(WorldTiles, TextTokensJsonValuesAndDecorationGrids) {
    // Tokens: one or two spaces, the single-digit form, a carriage return, a blank line, "x",
    // "-3" and "2.7".
    put("data/maps/tok.txt", "10 11  12\n0120\n1\r\n\n   \nx -3 2.7\n");
    put("data/maps/tok_deco.json", "{\"deco\": [[0, 96], [5]]}");
    map("tok", "maps/tok.txt");
    World* w = build_fixed("tok", { 0, 0 });
    ASSERT_EQ(w->map_height, 4);
    EXPECT_EQ(w->map_width, 3);
    EXPECT_EQ(w->map_data[0], (std::vector<int> { 10, 11, 12 }));
    EXPECT_EQ(w->map_data[1], (std::vector<int> { 0, 1, 2 })); // a longer row is cut to the width
    EXPECT_EQ(w->map_data[2], (std::vector<int> { 1, T_VOID, T_VOID }));
    EXPECT_EQ(w->map_data[3], (std::vector<int> { 0, -3, 2 }));
    EXPECT_EQ(vandor::WorldProbe(w).deco_data.at(1, 0), 96);
    EXPECT_EQ(vandor::WorldProbe(w).deco_data.at(0, 1), 5);
    // Decoration ids are drawn as tiles of the decoration layer, markers included.
    ASSERT_NE(WorldProbe(w).deco_layer(), nullptr);
    EXPECT_EQ(shown(WorldProbe(w).deco_layer(), { 1, 0 }), 96);
    EXPECT_EQ(shown(WorldProbe(w).deco_layer(), { 0, 0 }), -1);
    // -3 looks like stone floor and stays blocked.
    EXPECT_EQ(shown(WorldProbe(w).ground_layer(), { 1, 3 }), 0);
    EXPECT_FALSE(w->is_passable(1, 3));

    // A JSON map carries its decorations in the same object; its numbers are cut toward zero.
    put("data/maps/j.json", "{\"tiles\": [[3.9, 2], [1, 1]], \"deco\": [[0, 104]]}");
    map("j", "maps/j.json");
    World* j = build_fixed("j", { 0, 0 });
    EXPECT_EQ(j->map_data[0], (std::vector<int> { 3, 2 }));
    EXPECT_EQ(vandor::WorldProbe(j).deco_data.at(1, 0), 104);
}

TEST_F(WorldTiles, MissingAndBrokenMapFilesLogAndLeaveAnEmptyGrid) {
    struct Case {
        std::string file;
        std::string text; // written when not empty
        std::string logged;
    };
    const std::vector<Case> cases = {
        { "maps/nowhere.json", "", "World: nao encontrou mapa: data/maps/nowhere.json" },
        { "maps/bad.json", "{\"rows\": []}", "World: JSON de mapa invalido: data/maps/bad.json" },
        { "maps/bad2.json", "[1, 2]", "World: JSON de mapa invalido: data/maps/bad2.json" },
        { "maps/unknown_map.txt", "", "World: nao encontrou mapa: data/maps/unknown_map.txt" },
        // A path from content may not leave the content folder.
        { "../../../../etc/passwd", "", "World: caminho de mapa fora do conteudo: ../../../../etc/passwd" },
    };
    for (const Case& c : cases) {
        if (!c.text.empty()) put("data/" + c.file, c.text);
        map("m", c.file);
        engine::log::Capture log;
        World* w = build_fixed("m");
        EXPECT_TRUE(log.contains(c.logged)) << c.file;
        EXPECT_EQ(w->map_width, 0) << c.file;
        EXPECT_EQ(w->map_height, 0) << c.file;
        EXPECT_FALSE(w->is_passable(1, 1));
        ASSERT_NE(w->player(), nullptr) << "the world is still built";
        w->queue_free();
        frame();
    }
}

TEST_F(WorldTiles, AMissingTextMapFallsBackToItsBuiltInGrid) {
    for (std::string_view key : MapPackedData::KEYS) {
        const std::string id(key);
        map(id, "maps/" + id + ".txt"); // not in this content folder
        engine::log::Capture log;
        World* w = build_fixed(id);
        if (const TileGrid* packed = MapPackedData::tiles(key)) {
            EXPECT_EQ(w->map_width, packed->w) << id;
            EXPECT_EQ(w->map_height, packed->h) << id;
            EXPECT_EQ(w->map_data[3][5], packed->at(5, 3)) << id;
            // A copy: the built-in grid never changes with the world's.
            w->map_data[3][5] = 77;
            EXPECT_NE(MapPackedData::tiles(key)->at(5, 3), 77);
        } else {
            EXPECT_EQ(w->map_width, 0) << id << " has no built-in grid in this build";
            EXPECT_TRUE(log.contains("World: nao encontrou mapa: data/maps/" + id + ".txt"));
        }
        w->queue_free();
        frame();
    }
}

TEST_F(WorldTiles, DrawingSubstitutesIdsAndPlacesMarkerSprites) {
    put("data/maps/d.txt", "119 200 96 8\n116 2 2 2\n");
    map("d", "maps/d.txt");
    World* w = build_fixed("d", { 3, 1 });
    EXPECT_EQ(shown(WorldProbe(w).ground_layer(), { 0, 0 }), -1); // void draws nothing
    EXPECT_FALSE(w->is_passable(0, 0));
    EXPECT_EQ(shown(WorldProbe(w).ground_layer(), { 1, 0 }), 0); // 200 looks like stone floor
    EXPECT_FALSE(w->is_passable(1, 0));
    EXPECT_EQ(shown(WorldProbe(w).ground_layer(), { 2, 0 }), -1); // a tree is a sprite, not a tile
    EXPECT_EQ(shown(WorldProbe(w).ground_layer(), { 3, 0 }), 0);  // a teleport stands on stone floor
    EXPECT_TRUE(w->is_passable(3, 0));
    // The stair's own tile is painted back under its marker sprite.
    EXPECT_EQ(shown(WorldProbe(w).ground_layer(), { 0, 1 }), T_STAIR_DOWN);
    EXPECT_NE(WorldProbe(w).deco_marker_at({ 0, 1 }), nullptr);
    EXPECT_NE(WorldProbe(w).teleport_anim_at({ 3, 0 }), nullptr);

    engine::Sprite2D* oak = WorldProbe(w).deco_marker_at({ 2, 0 });
    ASSERT_NE(oak, nullptr);
    EXPECT_EQ(oak->parent(), vandor::WorldProbe(w).objects());
    const engine::Rect2 r = oak->get_rect();
    EXPECT_NEAR(r.size.x * oak->scale().x, 24.0f, 0.01f);
    EXPECT_NEAR(r.size.y * oak->scale().y, 32.0f, 0.01f);
    // Its picture is centred 12 px above the cell's centre.
    const engine::Vec2 centre = oak->to_global(r.position + r.size * 0.5f);
    EXPECT_NEAR(centre.x, 2 * 16 + 8, 0.01f);
    EXPECT_NEAR(centre.y, 8 - 12, 0.01f);
}

TEST_F(WorldTiles, LargeMapsAreDrawnFiftyRowsAFrameWithProgress) {
    struct Case {
        int rows, cols;
        std::vector<double> reports;
        int frames_waited;
    };
    for (const Case& c : { Case { 99, 101, { 1.0 }, 0 }, Case { 100, 100, { 0.5, 1.0 }, 2 } }) {
        std::string text;
        for (int y = 0; y < c.rows; ++y)
            text += std::string(size_t(c.cols), '2') + "\n";
        put("data/maps/big.txt", text);
        map("big", "maps/big.txt");
        World* w = make_world();
        std::vector<double> reports;
        w->loading_progress.connect([&](double p) { reports.push_back(p); });
        const uint64_t start = tree->frame();
        w->start_task(w->setup("big", { 1, 1 }, -1));
        int waited = 0;
        while (!w->player() && waited < 10) {
            frame();
            ++waited;
        }
        EXPECT_EQ(reports, c.reports) << c.rows << "x" << c.cols;
        EXPECT_EQ(int(tree->frame() - start), c.frames_waited) << c.rows << "x" << c.cols;
        EXPECT_EQ(WorldProbe(w).ground_layer()->used_cell_count(), size_t(c.rows * c.cols));
        w->queue_free();
        frame();
    }
}

TEST_F(WorldTiles, AMarkerIsPlacedOncePerCellAndAgainAfterItsSpriteIsFreed) {
    World* w = build_chunked(0);
    WorldProbe(w)._ensure_deco_marker(5, 5, "tree_oak");
    WorldProbe(w)._ensure_deco_marker(5, 5, "tree_oak");
    EXPECT_EQ(WorldProbe(w).deco_marker_count(), 1u);
    EXPECT_EQ(children_of<engine::Sprite2D>(vandor::WorldProbe(w).objects()).size(), 1u);
    vandor::WorldProbe(w).objects()->remove_child(
        WorldProbe(w).deco_marker_at({ 5, 5 })); // freed with the floor's objects
    WorldProbe(w)._ensure_deco_marker(5, 5, "tree_oak");
    EXPECT_NE(WorldProbe(w).deco_marker_at({ 5, 5 }), nullptr);
    EXPECT_EQ(children_of<engine::Sprite2D>(vandor::WorldProbe(w).objects()).size(), 1u);
    // An unknown kind places nothing.
    WorldProbe(w)._ensure_deco_marker(6, 5, "no_such_kind");
    EXPECT_EQ(WorldProbe(w).deco_marker_at({ 6, 5 }), nullptr);
    WorldProbe(w)._despawn_deco_marker(5, 5);
    EXPECT_EQ(WorldProbe(w).deco_marker_count(), 0u);
    EXPECT_TRUE(children_of<engine::Sprite2D>(vandor::WorldProbe(w).objects()).empty());
}

TEST_F(WorldTiles, AGroundLayerWithoutATileSetDrawsNoDecorations) {
    put("data/maps/d.txt", "2 2\n");
    put("data/maps/d_deco.json", "{\"deco\": [[5, 6]]}");
    map("d", "maps/d.txt");
    World* w = make_world();
    WorldProbe(w).ground_layer()->set_tile_set(nullptr);
    engine::log::Capture log;
    w->start_task(w->setup("d", { 0, 0 }, -1));
    EXPECT_TRUE(log.contains("World: TileMapGround sem tile_set para reuso na layer Deco"));
    EXPECT_EQ(WorldProbe(w).deco_layer(), nullptr);
    EXPECT_EQ(WorldProbe(w).ground_layer()->used_cell_count(), 2u);
}
