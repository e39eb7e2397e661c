#pragma once
// The frame as the backends receive it: triangles in screen pixels, grouped in batches that share
// a texture, a filter and a clip rectangle. Canvas fills it; consecutive draws that share those
// merge into one batch, so a tile layer or a particle system is one submission.

#include "engine/core/math.hpp"
#include "engine/render/texture.hpp"

#include <cstdint>
#include <vector>

namespace engine {

// Same layout as SDL_Vertex (position, RGBA8 colour, texture coordinate).
struct DrawVertex {
    float x, y;
    uint8_t r, g, b, a;
    float u, v;
};

struct ClipRect {
    int x { 0 }, y { 0 }, w { 0 }, h { 0 };
    bool operator==(const ClipRect&) const = default;
};

struct DrawBatch {
    const Texture* texture { nullptr }; // nullptr: plain colour
    TextureFilter filter { TextureFilter::Nearest };
    bool clipped { false };
    ClipRect clip;
    uint32_t first_vertex { 0 };
    uint32_t vertex_count { 0 };
    uint32_t first_index { 0 }; // indices count from first_vertex
    uint32_t index_count { 0 };
};

struct DrawStats {
    size_t items { 0 };    // canvas items drawn
    size_t culled { 0 };   // canvas items skipped as off screen
    size_t commands { 0 }; // draw calls made on Canvas
    size_t batches { 0 };
    size_t vertices { 0 };
    size_t indices { 0 };
    size_t uploads { 0 }; // textures uploaded this frame
};

struct DrawList {
    std::vector<DrawVertex> vertices;
    std::vector<int> indices;
    std::vector<DrawBatch> batches;
    std::vector<TextureRef> keep_alive; // textures made during the frame (texts) live until submitted
    Color clear_color { 0, 0, 0, 1 };
    size_t commands { 0 };

    void clear() {
        vertices.clear();
        indices.clear();
        batches.clear();
        keep_alive.clear();
        commands = 0;
    }
};

} // namespace engine
