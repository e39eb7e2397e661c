/*
 * Draws, in world pixels, the outline of each chunk key the world holds as loaded, and nothing
 * while the world is gone or has none.
 */
#include "client/scenes/world/chunk_debug_overlay.hpp"

#include "client/scenes/world/world.hpp"
#include "engine/render/canvas.hpp"

namespace vandor {

ChunkDebugOverlay::ChunkDebugOverlay()
    : Node2D("ChunkDebugOverlay") {
    set_z_index(100);
}

void ChunkDebugOverlay::draw(engine::Canvas& canvas) {
    const World* w = world_ref.get();
    if (!w || w->_loaded_chunks.empty()) return;
    const int floor = w->_current_world_floor();
    for (const std::string& key : w->_loaded_chunks) {
        auto k = parse_chunk_key(key);
        if (!k) continue;
        // Chunk (2, 1) gives a 512 px square at (1024, 512).
        const engine::Rect2 r(float(k->cx) * CHUNK_PX, float(k->cy) * CHUNK_PX, CHUNK_PX, CHUNK_PX);
        canvas.draw_rect(r, k->floor == floor ? LINE_COLOR : LINE_COLOR_BELOW, false, LINE_WIDTH);
    }
}

} // namespace vandor
