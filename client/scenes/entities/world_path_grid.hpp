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

    PathCell cell(int x, int y) const {
        if (!world.is_passable(x, y)) return PathCell::Blocked;
        const std::optional<int> id = world.tile_at(x, y);
        return id && is_teleport_id(*id) ? PathCell::Teleport : PathCell::Open;
    }
};

} // namespace vandor
