#pragma once
// The world's tile grid as the path search reads it: a cell is blocked where the world says it
// cannot be walked on (outside the grid, a closed door, a wall), a teleport where its tile is one
// of the two teleport tiles, open otherwise.

#include "client/scenes/world/world.hpp"
#include "common/path_search.hpp"
#include "common/tile_rules.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace vandor {

// What a walk makes of a tile id: Blocked where it cannot be walked on, Teleport for the two
// teleport tiles, Open otherwise.
inline constexpr std::array<PathCell, TILE_COUNT> PATH_CELL_BY_ID = [] {
    std::array<PathCell, TILE_COUNT> t {};
    for (int id = 0; id < TILE_COUNT; ++id)
        t[size_t(id)] = !is_passable_id(id)  ? PathCell::Blocked
                        : is_teleport_id(id) ? PathCell::Teleport
                                             : PathCell::Open;
    return t;
}();
// Any int: an id outside the table is Blocked. Without a branch, as walls come at random.
constexpr PathCell path_cell_of_id(int id) {
    return uint32_t(id) < uint32_t(TILE_COUNT) ? PATH_CELL_BY_ID[size_t(id)] : PathCell::Blocked;
}

struct WorldPathGrid {
    const World& world;

    // The world's is_passable, reading the tile once: walls are told from their id before the
    // closed-door set is asked. Inlined into the search's loop that fills its tables.
    [[gnu::always_inline]] PathCell cell(int x, int y) const {
        const std::optional<int> id = world.tile_at(x, y);
        if (!id || !is_passable_id(*id) || world._closed_doors.contains({ x, y })) return PathCell::Blocked;
        return is_teleport_id(*id) ? PathCell::Teleport : PathCell::Open;
    }
    // The same for n cells of row y from x on: the row is looked up once, and the cells inside
    // it are read in a loop of their own, the closed-door set asked after (when it holds any).
    void cells(int x, int y, int n, PathCell* out) const {
        if (n <= 0) return;
        const std::vector<int>* row =
            y >= 0 && y < int(world.map_data.size()) ? &world.map_data[size_t(y)] : nullptr;
        const int64_t w = row ? int64_t(row->size()) : 0;
        // Cells [lo, hi) of the n lie inside the row.
        const int lo = int(std::clamp<int64_t>(-int64_t(x), 0, n));
        const int hi = int(std::clamp<int64_t>(w - x, lo, n));
        for (int i = 0; i < lo; ++i)
            out[i] = PathCell::Blocked;
        for (int i = lo; i < hi; ++i)
            out[i] = path_cell_of_id((*row)[size_t(x + i)]);
        for (int i = hi; i < n; ++i)
            out[i] = PathCell::Blocked;
        if (world._closed_doors.empty()) return;
        for (int i = lo; i < hi; ++i)
            if (out[i] != PathCell::Blocked && world._closed_doors.contains({ x + i, y }))
                out[i] = PathCell::Blocked;
    }
};

} // namespace vandor
