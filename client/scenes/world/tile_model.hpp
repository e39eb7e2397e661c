#pragma once
// The world's tile model as a part of its own: the grid of tile ids of the shown map or floor, the
// fixed map's decoration grid, the blocked cells (closed doors and spell walls), the cells that
// hold a monster, and the reading of a fixed map's files. It needs nothing of the world's nodes;
// the drawing of the grid on the tile layers stays with the world.

#include "client/scenes/world/blocked_cells.hpp"
#include "common/tile_grid.hpp"
#include "engine/core/math.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace vandor {

class TileModel {
public:
    using Vec2i = engine::Vec2i;

    // The grid, row-major, map_data[y][x]. On a streamed floor rows may differ in length (chunks
    // grow the grid as they arrive); a cell beyond its row's end is outside the grid.
    std::vector<std::vector<int>> map_data;
    int map_width { 0 };  // the first row's length on a fixed map; the longest row when streamed
    int map_height { 0 }; // the number of rows
    TileGrid deco_data;   // the fixed map's decoration grid; empty when it has none
    // Closed doors and spell walls: cells that block whatever their tile.
    BlockedCells closed_doors;

    // The tile id at a cell; nullopt beyond the grid. Inline: the path search reads it per cell.
    std::optional<int> tile_at(int x, int y) const {
        if (x < 0 || y < 0 || y >= int(map_data.size())) return std::nullopt;
        const auto& row = map_data[size_t(y)];
        if (x >= int(row.size())) return std::nullopt;
        return row[size_t(x)];
    }
    bool is_passable(int gx, int gy) const;

    // Moves a monster's mark from one cell to another ({-1, -1}: none).
    void set_entity_pos(Vec2i old_cell, Vec2i new_cell);
    bool is_entity_at(Vec2i cell) const { return _entity_grid.contains(cell_key(cell)); }

    // Empties the grid (not the decoration grid).
    void clear_grid();
    // Grows the grid so that the cell exists (new rows take the width in force, new cells 0).
    void grow_grid_to(int wx, int wy);
    // Fills the grid from a fixed map's file (text, JSON or compiled in); a missing or broken one
    // is logged and leaves the grid empty.
    void parse_map(const std::string& file);
    // Fills the decoration grid from the map file's decoration file; empty without one.
    void parse_deco(const std::string& file);

    static int64_t cell_key(Vec2i c) { return (int64_t(c.x) << 32) ^ int64_t(uint32_t(c.y)); }

private:
    std::unordered_map<int64_t, int> _entity_grid; // cell -> monsters standing on it
};

} // namespace vandor
