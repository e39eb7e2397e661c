/*
 * Draws two concentric polygons as a buff's glow and offers the pulse formula. The node keeps no
 * clock: whoever owns it computes the pulse and applies it.
 */
#include "client/scenes/world/entities/aura_node.hpp"

#include "engine/render/canvas.hpp"

#include <array>
#include <cmath>
#include <numbers>

namespace vandor {

namespace {

void disc(engine::Canvas& canvas, float radius, engine::Color color) {
    std::array<engine::Vec2, AuraNode::CORNERS> points;
    for (int i = 0; i < AuraNode::CORNERS; ++i) {
        const float a = float(i) * 2.0f * std::numbers::pi_v<float> / float(AuraNode::CORNERS);
        points[size_t(i)] = { std::cos(a) * radius, std::sin(a) * radius };
    }
    canvas.draw_colored_polygon(points, color);
}

} // namespace

AuraNode::AuraNode(engine::Color inner, engine::Color outer, float radius)
    : Node2D("Aura")
    , _inner(inner)
    , _outer(outer)
    , _radius(radius) {
    set_z_index(-1);
}

float AuraNode::pulse(double seconds, double period, float base, float amplitude) {
    // The phase is reduced in double before the narrowing to float, so a long-running clock still
    // pulses smoothly. The period must not be 0. With 2.5 s and a period of 2 s, p is 0.25 and the
    // result base + amplitude.
    const double p = std::fmod(seconds, period) / period;
    return base + amplitude * float(std::sin(2.0 * std::numbers::pi * p));
}

void AuraNode::draw(engine::Canvas& canvas) {
    disc(canvas, _radius, _outer);
    disc(canvas, _radius * 0.6f, _inner);
}

std::optional<engine::Rect2> AuraNode::local_bounds() const {
    return engine::Rect2 { { -_radius, -_radius }, { 2 * _radius, 2 * _radius } };
}

} // namespace vandor
