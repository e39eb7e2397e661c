#pragma once
// The world's tile grid as the path search reads it: a cell is blocked where the world says it
// cannot be walked on (outside the grid, a closed door, a wall), a teleport where its tile is one
// of the two teleport tiles, open otherwise.

#include "client/scenes/game/world.hpp"
#include "common/path_search.hpp"
#include "common/tile_rules.hpp"

namespace vandor {

struct WorldPathGrid {
    const World& world;

    // The world's is_passable, reading the tile once: walls are told from their id before the
    // closed-door set is asked. Inlined into the search's loop that fills its tables.
    [[gnu::always_inline]] PathCell cell(int x, int y) const {
        const std::optional<int> id = world.tile_at(x, y);
        if (!id || !is_passable_id(*id) || world._closed_doors.contains({ x, y })) return PathCell::Blocked;
        return is_teleport_id(*id) ? PathCell::Teleport : PathCell::Open;
    }
};

} // namespace vandor
