#pragma once
// The straight glide of a figure from where it is drawn to a tile's centre, at even speed, that
// monsters, other players and the local player use for their steps. The figure advances it from
// its own per-frame update; stopping it leaves the figure where it is drawn.

#include "engine/core/math.hpp"
#include "engine/render/canvas_item.hpp"

namespace vandor {

struct TileGlide {
    engine::Vec2 from;
    engine::Vec2 to;
    double elapsed { 0 };
    double duration { 0 };
    bool active { false };

    void start(engine::Vec2 start_at, engine::Vec2 end_at, double seconds) {
        from = start_at;
        to = end_at;
        elapsed = 0;
        duration = seconds;
        active = true;
    }
    void stop() { active = false; }
    // Moves the item one frame along; at the end it stands exactly on the target.
    void advance(engine::CanvasItem& item, double delta) {
        if (!active) return;
        elapsed += delta;
        const double t = duration > 0 ? std::min(elapsed / duration, 1.0) : 1.0;
        item.set_position(from + (to - from) * float(t));
        if (t >= 1.0) active = false;
    }
};

} // namespace vandor
