#pragma once
// SpawnShield: the bubble shown around the local character while the server's spawn protection
// lasts: a pale disc with an outer and an inner ring, and six runes on a carrier that turns once
// every 3 s without end. The turning animation belongs to the character; the bubble keeps it as
// `rot_tween` so that whoever frees the bubble stops it first (free() does both).

#include "engine/render/node_2d.hpp"

namespace engine {
class Tween;
}

namespace vandor {

class SpawnShield : public engine::Node2D {
public:
    static constexpr float RADIUS = 14.0f;
    static constexpr float OUTER_WIDTH = 1.6f;
    static constexpr float INNER_WIDTH = 0.7f;
    static constexpr float RUNE_RADIUS = 1.8f;
    static constexpr int DISC_CORNERS = 28;
    static constexpr int RING_POINTS = 36;
    static constexpr int RUNES = 6;
    static constexpr double TURN_TIME = 3.0;
    static constexpr int Z_ABOVE_PLAYER = 10;

    SpawnShield();

    // The carrier of the runes, which the character's tween turns.
    engine::Node2D* runes() const { return _runes; }
    // Stops the turning and frees the bubble at the end of the frame.
    void free();

    engine::Tween* rot_tween { nullptr };

    void draw(engine::Canvas& canvas) override;
    std::optional<engine::Rect2> local_bounds() const override;

private:
    engine::Node2D* _runes { nullptr };
};

} // namespace vandor
