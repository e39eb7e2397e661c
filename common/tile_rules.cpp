/*
 * Holds the tile tables and the lookups over them, along with cell and pixel conversion and the
 * text forms of floors. Names, markers, chests and sprites are found by scanning small constant
 * arrays, and a miss gives an empty value, a null pointer or a fallback row. A marker id leads to
 * a kind string, and that string in turn finds the sprite's row. The functions keep no state, so
 * they can be called in any order.
 */
#include "common/tile_rules.hpp"

#include <charconv>
#include <climits>
#include <cmath>

namespace vandor {

namespace {

// Index = tile id; 93 has no name.
constexpr std::array<std::string_view, TILE_COUNT> TILE_NAMES = {
    "T_STONE_FLOOR",
    "T_DIRT",
    "T_GRASS",
    "T_WOOD_PLANKS",
    "T_COBBLESTONE",
    "T_SAND",
    "T_DUNGEON_FLOOR",
    "T_MOSSY_STONE",
    "T_TELEPORT_IN",
    "T_TELEPORT_OUT",
    "T_DARK_COBBLESTONE",
    "T_MOSSY_COBBLESTONE",
    "T_BRICK_WALL",
    "T_DARK_ROCK",
    "T_DUNGEON_CRACKED",
    "T_WOODEN_GRATE",
    "T_IRON_GRATE",
    "T_MOSSY_HEDGE",
    "T_STONE_WALL_DARK",
    "T_RED_BRICK",
    "T_DARK_CRACKED_ROCK",
    "T_DARK_DUNGEON",
    "T_WOOD_FENCE",
    "T_IRON_BARS",
    "T_CAVE_WALL_DARK",
    "T_MOSSY_WALL",
    "T_WATER_DEEP",
    "T_LAVA",
    "T_ICE_FLOOR",
    "T_CRACKED_SAND",
    "T_DESERT_CRACKED",
    "T_CRACKED_BROWN",
    "T_DRY_EARTH",
    "T_ROCKY_DESERT",
    "T_SAND_TILE",
    "T_DARK_SLATE",
    "T_MOSSY_ROCK",
    "T_SNOW",
    "T_ANCIENT_STONE",
    "T_SANDY_STONE",
    "T_DARK_STONE",
    "T_STONE_BRICK",
    "T_GRASS_LIGHT",
    "T_GRASS_DARK",
    "T_GRASS_DRY",
    "T_DIRT_PATH",
    "T_COBBLESTONE_ROAD",
    "T_GRAVEL",
    "T_MUD",
    "T_MOUNTAIN_ROCK",
    "T_CLIFF_EDGE",
    "T_ROCKY_GRASS",
    "T_FLOWER_FIELD",
    "T_TALL_GRASS",
    "T_OCEAN_DEEP",
    "T_OCEAN_SHALLOW",
    "T_RIVER_WATER",
    "T_WATER_LILY",
    "T_BEACH_SAND",
    "T_BEACH_WET_SAND",
    "T_PEBBLE_SHORE",
    "T_SWAMP_WATER",
    "T_FROZEN_LAKE",
    "T_WATERFALL_TOP",
    "T_CHEST_WOOD_CLOSED",
    "T_CHEST_WOOD_OPEN",
    "T_CHEST_IRON_CLOSED",
    "T_CHEST_IRON_OPEN",
    "T_CHEST_GOLD_CLOSED",
    "T_CHEST_GOLD_OPEN",
    "T_CHEST_ANCIENT",
    "T_CHEST_MIMIC",
    "T_BED",
    "T_TABLE_ROUND",
    "T_TABLE_LONG",
    "T_CHAIR",
    "T_BOOKSHELF",
    "T_TREASURE_CLOSED",
    "T_TREASURE_OPEN",
    "T_FIREPLACE",
    "T_CAULDRON",
    "T_POTION_SHELF",
    "T_CANDLE",
    "T_RUG",
    "T_FOUNTAIN",
    "T_WELL",
    "T_BARREL",
    "T_BARREL_STACK",
    "T_CRATE",
    "T_CRATE_STACK",
    "T_MARKET_CART",
    "T_ANVIL",
    "T_SIGNPOST",
    "",
    "T_STATUE",
    "T_NOTICE_BOARD",
    "T_TREE_OAK",
    "T_TREE_PINE",
    "T_TREE_DEAD",
    "T_TREE_PALM",
    "T_TREE_SNOW",
    "T_BUSH_GREEN",
    "T_BUSH_THORNY",
    "T_BUSH_FLOWER",
    "T_ROCK_SMALL",
    "T_ROCK_LARGE",
    "T_MUSHROOM_RED",
    "T_CACTUS",
    "T_GRASS_FRESH",
    "T_GRASS_DARK2",
    "T_GRASS_DRY2",
    "T_GRASS_FLOWER",
    "T_GRASS_MOSSY",
    "T_GRASS_PATCHY",
    "T_GRASS_TALL",
    "T_GRASS_SCORCHED",
    "T_STAIR_DOWN",
    "T_STAIR_UP",
    "T_DIRT_PATH_ROT90",
    "T_VOID",
};

// Guards each indexing of TILE_NAMES by an id from a caller; a negative id must be refused before
// the cast to size_t turns it into a huge index.
constexpr bool in_range(int id) { return id >= 0 && id < TILE_COUNT; }

struct Marker {
    int id;
    std::string_view kind;
};
// Each kind here is spelled exactly as in DECO_SPRITES, since the string is the only link between
// a marker id and its sprite. A new marker needs a row in both tables.
constexpr std::array<Marker, 16> MARKER_TILE_TO_DECO = { {
    { T_FOUNTAIN, "fountain" },
    { T_WELL, "well" },
    { T_TREE_OAK, "tree_oak" },
    { T_TREE_PINE, "tree_pine" },
    { T_TREE_DEAD, "tree_dead" },
    { T_TREE_PALM, "tree_palm" },
    { T_TREE_SNOW, "tree_snow" },
    { T_BUSH_GREEN, "bush_green" },
    { T_BUSH_THORNY, "bush_thorny" },
    { T_BUSH_FLOWER, "bush_flower" },
    { T_ROCK_SMALL, "rock_small" },
    { T_ROCK_LARGE, "rock_large" },
    { T_MUSHROOM_RED, "mushroom_red" },
    { T_CACTUS, "cactus" },
    { T_STAIR_DOWN, "stair_down" },
    { T_STAIR_UP, "stair_up" },
} };

struct ChestTiles {
    std::string_view type;
    int closed;
    int open;
};
// The first row doubles as the fallback in chest_tiles, so wood has to stay on top. Ancient and
// mimic repeat one id because they look the same closed and open.
constexpr std::array<ChestTiles, 5> CHEST_TILES = { {
    { "wood", T_CHEST_WOOD_CLOSED, T_CHEST_WOOD_OPEN },
    { "iron", T_CHEST_IRON_CLOSED, T_CHEST_IRON_OPEN },
    { "gold", T_CHEST_GOLD_CLOSED, T_CHEST_GOLD_OPEN },
    { "ancient", T_CHEST_ANCIENT, T_CHEST_ANCIENT },
    { "mimic", T_CHEST_MIMIC, T_CHEST_MIMIC },
} };

const ChestTiles& chest_tiles(std::string_view type) {
    for (const auto& c : CHEST_TILES)
        if (c.type == type) return c;
    return CHEST_TILES[0];
}

} // namespace

// Has one row more than the marker table: "lamp" has no marker tile, so tile_draw never yields it.
const std::array<DecoSprite, 17> DECO_SPRITES = { {
    { "lamp", "deco_lamp_post.png", 14, 28, -6, 2 },
    { "fountain", "deco_fountain.png", 24, 20, -2, 2 },
    { "well", "deco_well.png", 16, 25, -6, 2 },
    { "stair_down", "deco_stair_down.png", 16, 16, 0, 0 },
    { "stair_up", "deco_stair_up.png", 16, 16, 0, 0 },
    { "tree_oak", "deco_tree_oak.png", 24, 32, -12, 2 },
    { "tree_pine", "deco_tree_pine.png", 21, 36, -16, 2 },
    { "tree_dead", "deco_tree_dead.png", 20, 30, -10, 2 },
    { "tree_palm", "deco_tree_palm.png", 24, 32, -12, 2 },
    { "tree_snow", "deco_tree_snow.png", 21, 36, -16, 2 },
    { "bush_green", "deco_bush_green.png", 20, 14, -2, 2 },
    { "bush_thorny", "deco_bush_thorny.png", 20, 14, -2, 2 },
    { "bush_flower", "deco_bush_flower.png", 20, 15, -2, 2 },
    { "rock_small", "deco_rock_small.png", 14, 10, 0, 2 },
    { "rock_large", "deco_rock_large.png", 24, 18, -2, 2 },
    { "mushroom_red", "deco_mushroom_red.png", 13, 18, -4, 2 },
    { "cactus", "deco_cactus.png", 12, 22, -6, 2 },
} };

std::string_view tile_name(int id) { return in_range(id) ? TILE_NAMES[static_cast<size_t>(id)] : ""; }

std::optional<int> tile_id_of(std::string_view name) {
    // Id 93 is stored as an empty name, so without this check an empty string would be found there
    // and return 93.
    if (name.empty()) return std::nullopt;
    for (int id = 0; id < TILE_COUNT; ++id)
        if (TILE_NAMES[static_cast<size_t>(id)] == name) return id;
    return std::nullopt;
}

// The pointer refers to an element of the constant table, so it stays valid and the caller must
// not free it.
const DecoSprite* deco_sprite(std::string_view kind) {
    for (const auto& d : DECO_SPRITES)
        if (d.kind == kind) return &d;
    return nullptr;
}

std::string_view marker_deco_kind(int id) {
    for (const auto& m : MARKER_TILE_TO_DECO)
        if (m.id == id) return m.kind;
    return {};
}

bool is_marker_id(int id) { return !marker_deco_kind(id).empty(); }
bool is_stair_id(int id) { return id == T_STAIR_DOWN || id == T_STAIR_UP; }
// Relies on the chest ids being contiguous, from 64 to 71; a chest id added elsewhere would not be
// recognised.
bool is_chest_id(int id) { return id >= T_CHEST_WOOD_CLOSED && id <= T_CHEST_MIMIC; }

int chest_closed_tile(std::string_view chest_type) { return chest_tiles(chest_type).closed; }
int chest_open_tile(std::string_view chest_type) { return chest_tiles(chest_type).open; }

// The order of the tests matters. Void is id 119, which is in range, so it has to be caught before
// the last line would draw it as a column. For example, 119 erases, 8 and 500 give column 0, 96
// gives a marker with "tree_oak", and 93 gives column 93.
TileDraw tile_draw(int id) {
    if (id == T_VOID) return { TileDrawKind::Erase, 0, {} };
    if (!in_range(id) || is_teleport_id(id)) return { TileDrawKind::Tile, T_STONE_FLOOR, {} };
    if (auto kind = marker_deco_kind(id); !kind.empty()) return { TileDrawKind::Marker, 0, kind };
    return { TileDrawKind::Tile, id, {} };
}

// Void passes through unchanged because 119 is in range; 120 and -1 both become 0.
int chunk_tile_id(int value) { return in_range(value) ? value : T_STONE_FLOOR; }

engine::Vec2 cell_center(engine::Vec2i cell) {
    // Cells the server names may lie anywhere in the int range: the centre is worked out in a
    // wider type, where it cannot overflow.
    return { float(int64_t(cell.x) * TILE_SIZE + TILE_SIZE / 2),
             float(int64_t(cell.y) * TILE_SIZE + TILE_SIZE / 2) };
}

engine::Vec2i pixel_to_cell(engine::Vec2 pixel) {
    // A cast cuts toward zero; positions beyond the int range are clamped first.
    auto cut = [](float v) {
        // Because the cut is toward zero, 40 px gives 2.5 and cell 2, -20 px gives -1.25 and cell
        // -1, and -5 px gives cell 0, the same as 5 px.
        const float t = v / float(TILE_SIZE);
        // NaN fails both comparisons below and would reach the cast, which is undefined for it.
        if (std::isnan(t)) return 0;
        // 2147483520 is the largest float below 2^31. Casting 2^31 itself to int is undefined, so
        // the limits are tested in float before the cast, and infinities end up at the int limits
        // as well.
        if (t <= -2147483520.0f) return INT_MIN;
        if (t >= 2147483520.0f) return INT_MAX;
        return static_cast<int>(t);
    };
    return { cut(pixel.x), cut(pixel.y) };
}

std::optional<int> world_floor_of(std::string_view map_id) {
    constexpr std::string_view PREFIX = "world_floor";
    // The size test demands at least one character after the prefix, so a bare "world_floor" names
    // no floor.
    if (map_id.size() <= PREFIX.size() || map_id.substr(0, PREFIX.size()) != PREFIX) return std::nullopt;
    const char* begin = map_id.data() + PREFIX.size();
    const char* end = map_id.data() + map_id.size();
    int value = 0;
    auto [ptr, ec] = std::from_chars(begin, end, value);
    // The number must use up the rest of the text: "world_floor2b" stops at the b and is refused.
    // from_chars takes a minus sign but no plus sign or leading space, and reports a value too
    // large for int as an error.
    if (ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

// world_floor_of reads this text back to the same number, negative floors included. The reverse
// need not hold: "world_floor07" parses as 7, which is written as "world_floor7".
std::string world_floor_map_id(int floor) { return "world_floor" + std::to_string(floor); }

std::string floor_display_name(int floor) {
    if (floor == 0) return "Superfície";
    if (floor < 0) return "Subterrâneo";
    return std::to_string(floor) + "º Andar";
}

// Only floors below 0 differ from the title: -2 gives "Subterrâneo -2" here, where
// floor_display_name drops the number.
std::string floor_preload_name(int floor) {
    if (floor < 0) return "Subterrâneo " + std::to_string(floor);
    return floor_display_name(floor);
}

} // namespace vandor
