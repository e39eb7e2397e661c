#pragma once
// Whether a streamed world shows the 5 x 5 chunks around a tile on its floor and the floor below:
// every one applied (in the loaded set) and none still waiting in the world's queue.

#include "client/scenes/world/world.hpp"
#include "common/chunk_codec.hpp"
#include "support/world_probe.hpp"

namespace testkit {

inline bool view_drawn(const vandor::World* w, engine::Vec2i tile) {
    if (!w || !vandor::WorldProbe::chunk_mode(*w) || !vandor::WorldProbe::chunk_queue(*w).empty())
        return false;
    const int f = vandor::WorldProbe::current_world_floor(*w);
    const int cx = vandor::chunk_of_tile(tile.x), cy = vandor::chunk_of_tile(tile.y);
    for (int fl : { f, f - 1 })
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                if (!vandor::WorldProbe::loaded_chunks(*w).contains(vandor::chunk_key(cx + dx, cy + dy, fl)))
                    return false;
    return true;
}

} // namespace testkit
