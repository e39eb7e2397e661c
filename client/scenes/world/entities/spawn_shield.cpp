/*
 * Draws a still disc and two rings around the origin, with the runes on a child node so that they
 * can turn without the rest. The shapes all come from points spaced evenly on a circle, and both
 * nodes report bounds that enclose what they draw.
 */
#include "client/scenes/world/entities/spawn_shield.hpp"

#include "engine/core/tween.hpp"
#include "engine/render/canvas.hpp"

#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace vandor {

using engine::Color;
using engine::Vec2;

namespace {

constexpr Color DISC { 0.35f, 0.65f, 1.0f, 0.14f };
constexpr Color OUTER_RING { 0.55f, 0.8f, 1.0f, 0.85f };
constexpr Color INNER_RING { 0.9f, 0.97f, 1.0f, 0.95f };
constexpr Color RUNE { 0.75f, 0.9f, 1.0f, 0.95f };

// The angle is in radians; 0 lies on the positive x axis.
Vec2 on_circle(float radius, double angle) {
    return { float(std::cos(angle)) * radius, float(std::sin(angle)) * radius };
}

// The first point is not repeated at the end: polygons take the list as it is, while ring_line
// adds the closing point, so 36 points become 37.
std::vector<Vec2> circle_points(int n, float radius, Vec2 centre = {}) {
    std::vector<Vec2> pts;
    pts.reserve(size_t(n));
    for (int k = 0; k < n; ++k)
        pts.push_back(centre + on_circle(radius, 2.0 * std::numbers::pi * k / n));
    return pts;
}

// A line through n points of the circle, closed by repeating the first point.
std::vector<Vec2> ring_line(int n, float radius) {
    std::vector<Vec2> pts = circle_points(n, radius);
    pts.push_back(pts.front());
    return pts;
}

// The six runes, one filled hexagon every 60 degrees on the bubble's edge.
class RuneCarrier : public engine::Node2D {
public:
    RuneCarrier()
        : Node2D("Runes") {}

    void draw(engine::Canvas& canvas) override {
        for (int i = 0; i < SpawnShield::RUNES; ++i) {
            const Vec2 at = on_circle(SpawnShield::RADIUS, std::numbers::pi / 3.0 * i);
            canvas.draw_colored_polygon(circle_points(6, SpawnShield::RUNE_RADIUS, at), RUNE);
        }
    }
    std::optional<engine::Rect2> local_bounds() const override {
        // Runes are centred on the edge, so they reach 14 + 1.8 = 15.8 from the origin at every
        // angle of the turn.
        const float r = SpawnShield::RADIUS + SpawnShield::RUNE_RADIUS;
        return engine::Rect2 { { -r, -r }, { 2 * r, 2 * r } };
    }
};

} // namespace

SpawnShield::SpawnShield()
    : Node2D("SpawnShield") {
    set_z_index(Z_ABOVE_PLAYER);
    _runes = add<RuneCarrier>();
}

void SpawnShield::free() {
    // The tween is stopped before its target goes, and the pointer is cleared so that a second
    // call does not touch it.
    if (rot_tween) rot_tween->kill();
    rot_tween = nullptr;
    queue_free();
}

void SpawnShield::draw(engine::Canvas& canvas) {
    canvas.draw_colored_polygon(circle_points(DISC_CORNERS, RADIUS), DISC);
    canvas.draw_polyline(ring_line(RING_POINTS, RADIUS), OUTER_RING, OUTER_WIDTH);
    // The inner ring runs at 14 - 1.6 = 12.4, one outer line width further in.
    canvas.draw_polyline(ring_line(RING_POINTS, RADIUS - OUTER_WIDTH), INNER_RING, INNER_WIDTH);
}

std::optional<engine::Rect2> SpawnShield::local_bounds() const {
    const float r = RADIUS + OUTER_WIDTH;
    return engine::Rect2 { { -r, -r }, { 2 * r, 2 * r } };
}

} // namespace vandor
