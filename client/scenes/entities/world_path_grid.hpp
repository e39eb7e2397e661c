#pragma once
// The world's tile grid as the path search reads it: a cell is blocked where the world says it
// cannot be walked on (outside the grid, a closed door, a wall), a teleport where its tile is one
// of the two teleport tiles, open otherwise.

#include "client/scenes/game/world.hpp"
#include "common/path_search.hpp"
#include "common/tile_rules.hpp"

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
    // The same for n cells of row y from x on: the row is looked up once.
    void cells(int x, int y, int n, PathCell* out) const {
        const std::vector<int>* row =
            y >= 0 && y < int(world.map_data.size()) ? &world.map_data[size_t(y)] : nullptr;
        const int w = row ? int(row->size()) : 0;
        // With no closed door or wall anywhere the set is not asked cell by cell.
        const bool doors = !world._closed_doors.empty();
        for (int i = 0; i < n; ++i) {
            const int cx = x + i;
            PathCell k = cx >= 0 && cx < w ? path_cell_of_id((*row)[size_t(cx)]) : PathCell::Blocked;
            if (doors && k != PathCell::Blocked && world._closed_doors.contains({ cx, y }))
                k = PathCell::Blocked;
            out[i] = k;
        }
    }
};

} // namespace vandor
