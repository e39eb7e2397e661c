#pragma once
// The coloured glow of a buff around a character: an outer disc of the radius and an inner one
// of 0.6 x the radius over it, both centred on the character and drawn one layer behind it. The
// owner pulses its opacity (which multiplies the colours' own alpha) from one shared clock.

#include "engine/render/node_2d.hpp"

#include <memory>

namespace vandor {

class AuraNode : public engine::Node2D {
public:
    static constexpr int CORNERS = 20;

    AuraNode(engine::Color inner, engine::Color outer, float radius);

    // The pulse: base + amplitude x sin(2 pi p), p the phase of `seconds` in the period.
    static float pulse(double seconds, double period, float base, float amplitude);

    void draw(engine::Canvas& canvas) override;
    std::optional<engine::Rect2> local_bounds() const override;

private:
    engine::Color _inner;
    engine::Color _outer;
    float _radius;
};

} // namespace vandor
