#include "common/tile_rules.hpp"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <set>

using namespace vandor;

namespace {

// The passable groups as the world's tile table lists them, written out independently of the
// code's own list.
struct Range {
    int lo;
    int hi;
    bool passable;
};
constexpr Range GROUPS[] = {
    { 0, 7, true },      // plain floors
    { 8, 9, true },      // teleports
    { 10, 27, false },   // walls, fences, deep water, lava
    { 28, 34, true },    // ice, dry grounds, sand tile
    { 35, 35, false },   // dark slate
    { 36, 39, true },    // mossy rock, snow, ancient and sandy stone
    { 40, 40, false },   // dark stone
    { 41, 53, true },    // stone brick and open country
    { 54, 57, false },   // waters
    { 58, 58, true },    // beach sand
    { 59, 59, false },   // wet beach sand
    { 60, 60, true },    // pebble shore
    { 61, 107, false },  // swamp .. cactus: waters, chests, furniture, town objects, trees
    { 108, 118, true },  // grass variants, stairs, rotated path
    { 119, 119, false }, // void
};

} // namespace

TEST(TileRules, PassabilityOfEveryId) {
    int passable = 0;
    for (const auto& g : GROUPS)
        for (int id = g.lo; id <= g.hi; ++id) {
            EXPECT_EQ(is_passable_id(id), g.passable) << "id " << id;
            passable += g.passable;
        }
    EXPECT_EQ(passable, 47);
    for (int id : { -1000, -1, 120, 200, 1 << 30 })
        EXPECT_FALSE(is_passable_id(id)) << "id " << id;
    // The published list is exactly the passable ids, in rising order.
    EXPECT_TRUE(std::is_sorted(PASSABLE_IDS.begin(), PASSABLE_IDS.end()));
    for (int id = 0; id < TILE_COUNT; ++id)
        EXPECT_EQ(is_passable_id(id), std::count(PASSABLE_IDS.begin(), PASSABLE_IDS.end(), id) == 1) << id;
}

TEST(TileRules, NamesOfTheIds) {
    EXPECT_EQ(tile_name(0), "T_STONE_FLOOR");
    EXPECT_EQ(tile_name(T_GRASS_DARK2), "T_GRASS_DARK2");
    EXPECT_EQ(tile_name(118), "T_DIRT_PATH_ROT90");
    EXPECT_EQ(tile_name(119), "T_VOID");
    EXPECT_EQ(tile_name(93), "");
    EXPECT_EQ(tile_name(-1), "");
    EXPECT_EQ(tile_name(120), "");
    std::set<std::string_view> names;
    for (int id = 0; id < TILE_COUNT; ++id) {
        if (id == 93) continue;
        auto n = tile_name(id);
        EXPECT_TRUE(n.starts_with("T_")) << id;
        EXPECT_EQ(tile_id_of(n), id);
        names.insert(n);
    }
    EXPECT_EQ(names.size(), 119u);
    EXPECT_EQ(tile_id_of("T_NOPE"), std::nullopt);
    EXPECT_EQ(tile_id_of(""), std::nullopt);
}

TEST(TileRules, MarkersStandForDecorationSprites) {
    const std::pair<int, std::string_view> markers[] = {
        { 84, "fountain" },      { 85, "well" },         { 96, "tree_oak" },    { 97, "tree_pine" },
        { 98, "tree_dead" },     { 99, "tree_palm" },    { 100, "tree_snow" },  { 101, "bush_green" },
        { 102, "bush_thorny" },  { 103, "bush_flower" }, { 104, "rock_small" }, { 105, "rock_large" },
        { 106, "mushroom_red" }, { 107, "cactus" },      { 116, "stair_down" }, { 117, "stair_up" },
    };
    int count = 0;
    for (int id = -1; id <= 120; ++id)
        count += is_marker_id(id);
    EXPECT_EQ(count, 16);
    for (auto [id, kind] : markers) {
        EXPECT_EQ(marker_deco_kind(id), kind);
        ASSERT_NE(deco_sprite(kind), nullptr) << kind;
        // A marker cell keeps its id, so only the stairs can be walked on.
        EXPECT_EQ(is_passable_id(id), is_stair_id(id)) << id;
    }
    EXPECT_EQ(marker_deco_kind(86), ""); // a barrel is a plain tile
    ASSERT_NE(deco_sprite("lamp"), nullptr);
    for (int id = 0; id < TILE_COUNT; ++id)
        EXPECT_NE(marker_deco_kind(id), "lamp");
}

TEST(TileRules, DecorationSpriteRows) {
    const DecoSprite* oak = deco_sprite("tree_oak");
    ASSERT_NE(oak, nullptr);
    EXPECT_EQ(oak->texture, "deco_tree_oak.png");
    EXPECT_EQ(oak->w, 24);
    EXPECT_EQ(oak->h, 32);
    EXPECT_EQ(oak->oy, -12);
    EXPECT_EQ(oak->z, 2);
    const DecoSprite* stair = deco_sprite("stair_up");
    ASSERT_NE(stair, nullptr);
    EXPECT_EQ(stair->z, 0);
    EXPECT_EQ(deco_sprite("lamp")->h, 28);
    EXPECT_EQ(deco_sprite("door"), nullptr);
    EXPECT_EQ(deco_sprite(""), nullptr);
}

TEST(TileRules, HowEachIdIsDrawn) {
    struct Case {
        int id;
        TileDrawKind kind;
        int column;
        std::string_view marker;
    };
    const Case cases[] = {
        { 2, TileDrawKind::Tile, 2, "" },     // itself
        { 93, TileDrawKind::Tile, 93, "" },   // unnamed but drawn
        { 118, TileDrawKind::Tile, 118, "" }, //
        { 64, TileDrawKind::Tile, 64, "" },   // chests are plain tiles
        { 8, TileDrawKind::Tile, 0, "" },     // teleports: stone floor under the animation
        { 9, TileDrawKind::Tile, 0, "" },     //
        { -3, TileDrawKind::Tile, 0, "" },    // out of range: stone floor
        { 120, TileDrawKind::Tile, 0, "" },   //
        { 200, TileDrawKind::Tile, 0, "" },   //
        { 119, TileDrawKind::Erase, 0, "" },  // void
        { 96, TileDrawKind::Marker, 0, "tree_oak" },
        { 116, TileDrawKind::Marker, 0, "stair_down" },
    };
    for (const auto& c : cases) {
        TileDraw d = tile_draw(c.id);
        EXPECT_EQ(d.kind, c.kind) << c.id;
        EXPECT_EQ(d.column, c.column) << c.id;
        EXPECT_EQ(d.marker, c.marker) << c.id;
    }
    // Drawn as stone floor, and still blocked by the grid's id.
    EXPECT_FALSE(is_passable_id(-3));
    EXPECT_FALSE(is_passable_id(200));
    EXPECT_TRUE(is_passable_id(8));
}

TEST(TileRules, ChunkIdsAndChestTiles) {
    EXPECT_EQ(chunk_tile_id(120), 0);
    EXPECT_EQ(chunk_tile_id(-3), 0);
    EXPECT_EQ(chunk_tile_id(119), 119);
    EXPECT_EQ(chunk_tile_id(57), 57);

    const std::tuple<std::string_view, int, int> chests[] = {
        { "wood", 64, 65 },  { "iron", 66, 67 },    { "gold", 68, 69 }, { "ancient", 70, 70 },
        { "mimic", 71, 71 }, { "crystal", 64, 65 }, { "", 64, 65 },
    };
    for (auto [type, closed, open] : chests) {
        EXPECT_EQ(chest_closed_tile(type), closed) << type;
        EXPECT_EQ(chest_open_tile(type), open) << type;
        EXPECT_TRUE(is_chest_id(closed));
    }
    EXPECT_FALSE(is_chest_id(63));
    EXPECT_FALSE(is_chest_id(72));
    EXPECT_TRUE(is_teleport_id(8) && is_teleport_id(9) && !is_teleport_id(116));
}

TEST(TileRules, CellsAndPixels) {
    EXPECT_EQ(cell_center({ 0, 0 }), engine::Vec2(8, 8));
    EXPECT_EQ(cell_center({ 3, 2 }), engine::Vec2(56, 40));
    EXPECT_EQ(cell_center({ -1, 0 }), engine::Vec2(-8, 8));
    // A cell the server names at the ends of the int range still has its centre.
    EXPECT_FLOAT_EQ(cell_center({ INT_MAX, INT_MIN }).x, float(double(INT_MAX) * 16 + 8));
    EXPECT_FLOAT_EQ(cell_center({ INT_MAX, INT_MIN }).y, float(double(INT_MIN) * 16 + 8));
    EXPECT_EQ(pixel_to_cell({ 56, 40 }), engine::Vec2i(3, 2));
    EXPECT_EQ(pixel_to_cell({ 31.9f, 16 }), engine::Vec2i(1, 1));
    EXPECT_EQ(pixel_to_cell({ -1, -17 }), engine::Vec2i(0, -1)); // cut toward zero
    EXPECT_EQ(pixel_to_cell({ NAN, 1e30f }), engine::Vec2i(0, INT_MAX));
}

TEST(TileRules, FloorOfAMapId) {
    EXPECT_EQ(world_floor_of("world_floor0"), 0);
    EXPECT_EQ(world_floor_of("world_floor-2"), -2);
    EXPECT_EQ(world_floor_of("world_floor15"), 15);
    for (std::string_view id : { "mapa_vandor", "world_floor", "world_floorx", "world_floor1x",
                                 "world_floor 1", "world_floor99999999999", "" })
        EXPECT_EQ(world_floor_of(id), std::nullopt) << id;
    EXPECT_EQ(world_floor_map_id(-1), "world_floor-1");
    EXPECT_EQ(world_floor_of(world_floor_map_id(-5)), -5);
}

TEST(TileRules, FloorNames) {
    EXPECT_EQ(floor_display_name(0), "Superfície");
    EXPECT_EQ(floor_display_name(-2), "Subterrâneo");
    EXPECT_EQ(floor_display_name(3), "3º Andar");
    EXPECT_EQ(floor_preload_name(0), "Superfície");
    EXPECT_EQ(floor_preload_name(-1), "Subterrâneo -1");
    EXPECT_EQ(floor_preload_name(1), "1º Andar");
}
