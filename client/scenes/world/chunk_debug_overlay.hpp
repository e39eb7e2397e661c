#pragma once
// ChunkDebugOverlay: outlines every loaded chunk of the streamed world, the current floor's in
// orange and the floor below's in blue, above everything else in the world.

#include "common/tile_rules.hpp"
#include "engine/core/node.hpp"
#include "engine/render/node_2d.hpp"

namespace vandor {

class World;

class ChunkDebugOverlay : public engine::Node2D {
public:
    static constexpr int CHUNK_SIZE = 32;
    static constexpr int TILE_SIZE = vandor::TILE_SIZE;
    static constexpr int CHUNK_PX = 512;
    static constexpr engine::Color LINE_COLOR { 1.0f, 0.4f, 0.1f, 0.75f };
    static constexpr engine::Color LINE_COLOR_BELOW { 0.3f, 0.6f, 1.0f, 0.45f };
    static constexpr float LINE_WIDTH = 1.5f;

    ChunkDebugOverlay();

    // The overlay draws every frame from the world's loaded set; a redraw request only counts.
    void queue_redraw() { ++_redraws; }
    int redraw_requests() const { return _redraws; }

    engine::NodeRef<World> world_ref;

    void draw(engine::Canvas& canvas) override;

private:
    int _redraws { 0 };
};

} // namespace vandor
