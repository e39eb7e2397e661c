#pragma once
#include "tools/artgen/image.hpp"

namespace artgen {

constexpr int TILE = 16;
constexpr int TILE_COUNT = 120;

// One tile of the atlas (16 by 16), by tile id.
Image make_tile(int id);
// The atlas: tile id N at column N of row 0.
Image make_tile_atlas();

} // namespace artgen
