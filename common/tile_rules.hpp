#pragma once
// The rules of the tile world that client and server must agree on: the tile ids and their
// names, which ids can be walked on, which stand for decoration sprites, chest and teleport
// tiles, how an id is drawn, the cell and pixel geometry, and the floor a map id names.
// Everything here is constant data and small pure functions.

#include "engine/core/math.hpp"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace vandor {

constexpr int TILE_SIZE = 16;   // pixels per tile side
constexpr int TILE_COUNT = 120; // ids 0..119

// The tile ids. 93 has no name but occurs in map data (blocked, drawn from column 93).
constexpr int T_STONE_FLOOR = 0;
constexpr int T_DIRT = 1;
constexpr int T_GRASS = 2;
constexpr int T_WOOD_PLANKS = 3;
constexpr int T_COBBLESTONE = 4;
constexpr int T_SAND = 5;
constexpr int T_DUNGEON_FLOOR = 6;
constexpr int T_MOSSY_STONE = 7;
constexpr int T_TELEPORT_IN = 8;
constexpr int T_TELEPORT_OUT = 9;
constexpr int T_DARK_COBBLESTONE = 10;
constexpr int T_MOSSY_COBBLESTONE = 11;
constexpr int T_BRICK_WALL = 12;
constexpr int T_DARK_ROCK = 13;
constexpr int T_DUNGEON_CRACKED = 14;
constexpr int T_WOODEN_GRATE = 15;
constexpr int T_IRON_GRATE = 16;
constexpr int T_MOSSY_HEDGE = 17;
constexpr int T_STONE_WALL_DARK = 18;
constexpr int T_RED_BRICK = 19;
constexpr int T_DARK_CRACKED_ROCK = 20;
constexpr int T_DARK_DUNGEON = 21;
constexpr int T_WOOD_FENCE = 22;
constexpr int T_IRON_BARS = 23;
constexpr int T_CAVE_WALL_DARK = 24;
constexpr int T_MOSSY_WALL = 25;
constexpr int T_WATER_DEEP = 26;
constexpr int T_LAVA = 27;
constexpr int T_ICE_FLOOR = 28;
constexpr int T_CRACKED_SAND = 29;
constexpr int T_DESERT_CRACKED = 30;
constexpr int T_CRACKED_BROWN = 31;
constexpr int T_DRY_EARTH = 32;
constexpr int T_ROCKY_DESERT = 33;
constexpr int T_SAND_TILE = 34;
constexpr int T_DARK_SLATE = 35;
constexpr int T_MOSSY_ROCK = 36;
constexpr int T_SNOW = 37;
constexpr int T_ANCIENT_STONE = 38;
constexpr int T_SANDY_STONE = 39;
constexpr int T_DARK_STONE = 40;
constexpr int T_STONE_BRICK = 41;
constexpr int T_GRASS_LIGHT = 42;
constexpr int T_GRASS_DARK = 43;
constexpr int T_GRASS_DRY = 44;
constexpr int T_DIRT_PATH = 45;
constexpr int T_COBBLESTONE_ROAD = 46;
constexpr int T_GRAVEL = 47;
constexpr int T_MUD = 48;
constexpr int T_MOUNTAIN_ROCK = 49;
constexpr int T_CLIFF_EDGE = 50;
constexpr int T_ROCKY_GRASS = 51;
constexpr int T_FLOWER_FIELD = 52;
constexpr int T_TALL_GRASS = 53;
constexpr int T_OCEAN_DEEP = 54;
constexpr int T_OCEAN_SHALLOW = 55;
constexpr int T_RIVER_WATER = 56;
constexpr int T_WATER_LILY = 57;
constexpr int T_BEACH_SAND = 58;
constexpr int T_BEACH_WET_SAND = 59;
constexpr int T_PEBBLE_SHORE = 60;
constexpr int T_SWAMP_WATER = 61;
constexpr int T_FROZEN_LAKE = 62;
constexpr int T_WATERFALL_TOP = 63;
constexpr int T_CHEST_WOOD_CLOSED = 64;
constexpr int T_CHEST_WOOD_OPEN = 65;
constexpr int T_CHEST_IRON_CLOSED = 66;
constexpr int T_CHEST_IRON_OPEN = 67;
constexpr int T_CHEST_GOLD_CLOSED = 68;
constexpr int T_CHEST_GOLD_OPEN = 69;
constexpr int T_CHEST_ANCIENT = 70;
constexpr int T_CHEST_MIMIC = 71;
constexpr int T_BED = 72;
constexpr int T_TABLE_ROUND = 73;
constexpr int T_TABLE_LONG = 74;
constexpr int T_CHAIR = 75;
constexpr int T_BOOKSHELF = 76;
constexpr int T_TREASURE_CLOSED = 77;
constexpr int T_TREASURE_OPEN = 78;
constexpr int T_FIREPLACE = 79;
constexpr int T_CAULDRON = 80;
constexpr int T_POTION_SHELF = 81;
constexpr int T_CANDLE = 82;
constexpr int T_RUG = 83;
constexpr int T_FOUNTAIN = 84;
constexpr int T_WELL = 85;
constexpr int T_BARREL = 86;
constexpr int T_BARREL_STACK = 87;
constexpr int T_CRATE = 88;
constexpr int T_CRATE_STACK = 89;
constexpr int T_MARKET_CART = 90;
constexpr int T_ANVIL = 91;
constexpr int T_SIGNPOST = 92;
constexpr int T_STATUE = 94;
constexpr int T_NOTICE_BOARD = 95;
constexpr int T_TREE_OAK = 96;
constexpr int T_TREE_PINE = 97;
constexpr int T_TREE_DEAD = 98;
constexpr int T_TREE_PALM = 99;
constexpr int T_TREE_SNOW = 100;
constexpr int T_BUSH_GREEN = 101;
constexpr int T_BUSH_THORNY = 102;
constexpr int T_BUSH_FLOWER = 103;
constexpr int T_ROCK_SMALL = 104;
constexpr int T_ROCK_LARGE = 105;
constexpr int T_MUSHROOM_RED = 106;
constexpr int T_CACTUS = 107;
constexpr int T_GRASS_FRESH = 108;
constexpr int T_GRASS_DARK2 = 109;
constexpr int T_GRASS_DRY2 = 110;
constexpr int T_GRASS_FLOWER = 111;
constexpr int T_GRASS_MOSSY = 112;
constexpr int T_GRASS_PATCHY = 113;
constexpr int T_GRASS_TALL = 114;
constexpr int T_GRASS_SCORCHED = 115;
constexpr int T_STAIR_DOWN = 116;
constexpr int T_STAIR_UP = 117;
constexpr int T_DIRT_PATH_ROT90 = 118;
constexpr int T_VOID = 119;

// "T_GRASS" for 2; empty for 93 and for ids outside 0..119.
std::string_view tile_name(int id);
// The id of a name ("T_GRASS" -> 2); nullopt for an unknown name.
std::optional<int> tile_id_of(std::string_view name);

// The 47 ids that can be walked on, in rising order: 0-9, 28-34, 36-39, 41-53, 58, 60, 108-118.
inline constexpr std::array<int, 47> PASSABLE_IDS = {
    0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  28, 29, 30,  31,  32,  33,  34,  36,  37,  38,  39,  41,  42, 43,
    44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 58, 60, 108, 109, 110, 111, 112, 113, 114, 115, 116, 117, 118
};
// Whether a cell of this id can be walked on by its tile alone (closed doors and walls are the
// world's business). Every id outside 0..119 is blocked. Inline: the path search asks it for
// every cell it looks at.
inline constexpr std::array<bool, TILE_COUNT> PASSABLE_BY_ID = [] {
    std::array<bool, TILE_COUNT> t {};
    for (int id : PASSABLE_IDS)
        t[static_cast<size_t>(id)] = true;
    return t;
}();
constexpr bool is_passable_id(int id) {
    return id >= 0 && id < TILE_COUNT && PASSABLE_BY_ID[static_cast<size_t>(id)];
}

// A named sprite drawn above the tiles in place of a tile (marker ids) or for a decoration
// object of a map: its texture under assets/Tiles/, drawn size, lift from the cell centre and
// draw order.
struct DecoSprite {
    std::string_view kind;
    std::string_view texture;
    int w;
    int h;
    int oy;
    int z;
};
extern const std::array<DecoSprite, 17> DECO_SPRITES;
// The row of a decoration kind; nullptr when there is none.
const DecoSprite* deco_sprite(std::string_view kind);

// The decoration kind a marker id stands for (96 -> "tree_oak"); empty for any other id.
// The 16 marker ids: 84, 85, 96-107, 116, 117. A marker cell keeps its id in the grid.
std::string_view marker_deco_kind(int id);
bool is_marker_id(int id);

constexpr bool is_teleport_id(int id) { return id == T_TELEPORT_IN || id == T_TELEPORT_OUT; }
bool is_stair_id(int id); // 116 and 117
bool is_chest_id(int id); // 64..71

// A chest's tile by its kind: wood 64/65, iron 66/67, gold 68/69, ancient 70/70, mimic 71/71;
// any other kind draws as wood.
int chest_closed_tile(std::string_view chest_type);
int chest_open_tile(std::string_view chest_type);

// How a tile id is drawn on the ground layer.
enum class TileDrawKind {
    Tile,   // set the cell to atlas column `column`
    Erase,  // no tile (void)
    Marker, // no tile; a decoration sprite of `marker` stands on the cell
};
struct TileDraw {
    TileDrawKind kind { TileDrawKind::Tile };
    int column { 0 };
    std::string_view marker;
};
// The drawing of an id: ids below 0 or above 119 look like stone floor (and stay blocked in
// the grid); 119 erases; marker ids erase and place their sprite; teleports are stone floor
// under their animation; every other id is its own atlas column.
TileDraw tile_draw(int id);
// The id a streamed chunk stores for a decoded value: anything outside 0..119 becomes 0.
int chunk_tile_id(int value);

// Cell and pixel geometry: a cell's centre is (16x + 8, 16y + 8); a pixel position goes back to
// its cell by dividing by 16 and cutting toward zero.
engine::Vec2 cell_center(engine::Vec2i cell);
engine::Vec2i pixel_to_cell(engine::Vec2 pixel);

// The floor a map id names: "world_floor" followed by a whole number ("world_floor-2" -> -2);
// nullopt for a fixed map (or any other text). The world's current floor is this or 0.
std::optional<int> world_floor_of(std::string_view map_id);
// "world_floor" followed by the floor in decimal.
std::string world_floor_map_id(int floor);

// The floor's name for the map title: "Superfície", "Subterrâneo" below 0, "%dº Andar" above.
std::string floor_display_name(int floor);
// The floor's name in the minimap's loading labels: as above, but "Subterrâneo %d" (with the
// negative number) below 0.
std::string floor_preload_name(int floor);

} // namespace vandor
