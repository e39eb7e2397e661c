#pragma once
// Floor images: one pixel per tile, coloured by the tile's id, as both maps draw them. The colour
// table has two halves, the ground colours of ids 0 to 7 and the colours of the ids from 8 up;
// tiles use both, a fixed map's decorations only the second, and its objects have colours by
// kind. Pure functions: the minimap bakes with them, the tests and benchmarks call them directly.

#include "common/content_records.hpp"
#include "common/tile_grid.hpp"
#include "engine/core/math.hpp"
#include "engine/render/texture.hpp"

#include <cstdint>
#include <map>
#include <string_view>
#include <vector>

namespace vandor {

struct Rgb {
    uint8_t r, g, b;
    bool operator==(const Rgb&) const = default;
};

// Ids of 8 and more that the table does not list (118, above 119), and negative ids.
constexpr Rgb DEFAULT_COLOR { 51, 51, 51 };
// A cell beyond the end of a row shorter than the grid's width (the same as id 119).
constexpr Rgb VOID_COLOR { 15, 15, 15 };

// A tile's colour from either half of the table.
Rgb tile_color(int id);
// A decoration's colour: only the half of ids 8 and up, so ids 1 to 7 show the default colour.
Rgb deco_color(int id);
// An object's colour by its type: "lamp", "door", anything else.
Rgb object_color(std::string_view type);

// The tiles of a floor grid: w pixels wide, the smaller of h and the grid's rows high; an empty
// image when w or h is not above 0 (or above the largest image side) or the grid is empty.
engine::Image bake_floor_image(const TileGrid& grid, int w, int h);
// A fixed map: its tiles, then each decoration id above 0 inside the image, then each object
// inside the image (a later one wins).
engine::Image bake_map_image(const TileGrid& tiles, int w, int h, const TileGrid& deco,
                             const std::vector<MapObject>& objects);

// The baked floors of one world, shared between the minimap and the world map.
using FloorTextures = std::map<int, engine::TextureRef>; // an entry may hold no image
using FloorDims = std::map<int, engine::Vec2i>;          // (width, height) in tiles

} // namespace vandor
