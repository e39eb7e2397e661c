#pragma once
// The world floors' files in data/maps and the readers of a floor's grid: the run-length file
// world_floor%d_mini.json, the "tiles" of world_floor%d_map.json and the text file
// world_floor%d.txt, tried in that order. The grid's width is its first row's; shorter rows
// are padded with void (119), longer ones cut. A floor over MAX_GRID_SIDE tiles on a side, or
// any malformed file, gives no grid (an empty TileGrid).

#include "common/tile_grid.hpp"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vandor {

// The floors whose files the maps look for (besides the player's own).
constexpr int FLOOR_FILE_MIN = -5;
constexpr int FLOOR_FILE_MAX = 15;

// File names in data/maps, the floor with its sign: world_floor-2_mini.json, ...
std::string floor_mini_file(int floor);
std::string floor_map_file(int floor);
std::string floor_text_file(int floor);

// The run-length file: "w" and "h" above 0, "rle" a non-empty list of (id, count) pairs that fill
// the rows from the top-left, a run carrying on into the next row; a count of 0 or less writes
// nothing, pairs after the last row and a lone last element are ignored; runs that fall short of
// w * h cells give no grid.
TileGrid parse_floor_mini(std::string_view text);
// The "tiles" rows of the world's floor file; no grid without rows.
TileGrid parse_floor_map(std::string_view text);
// The text file: one row per line that is not empty once trimmed, ids separated by one or more
// spaces (a line without a space is a single id).
TileGrid parse_floor_text(std::string_view text);

// Gives a file's text by its name in data/maps, or nullopt when it is missing.
using FloorFileLoader = std::function<std::optional<std::string>(const std::string& name)>;
// A floor's grid from the first of its three files that gives one; a file is only loaded when
// the ones before it gave nothing.
TileGrid read_floor(int floor, const FloorFileLoader& load);

} // namespace vandor
