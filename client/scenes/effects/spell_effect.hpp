#pragma once
// SpellEffect: the element burst, a short flash of light and particles in the two colours of an
// element, in one of three forms: "heal", "aoe_damage" (with a ring at the radius) or
// "attack_impact". Any other form draws nothing. The node frees itself 2.5 s after setup.

#include "engine/core/math.hpp"
#include "engine/render/node_2d.hpp"

#include <string>
#include <string_view>

namespace vandor {

class SpellEffect : public engine::Node2D {
public:
    static constexpr double LIFETIME = 2.5;

    struct ElementColors {
        engine::Color primary;
        engine::Color secondary;
    };
    static ElementColors element_colors(std::string_view element);
    // The downward pull on the area and impact particles (negative rises).
    static float element_gravity(std::string_view element);

    SpellEffect();

    // The node must already stand in the tree at its position.
    void setup(const std::string& element, const std::string& effect_type, double radius_tiles);

private:
    void flash(engine::Color c, float size, double time);
    void ring(engine::Color c, float radius, double time);
    // A one-shot emitter of the burst's, emitting at once.
    void particles(int amount, double lifetime, float explosiveness, engine::Vec2 direction, float spread,
                   engine::Vec2 gravity, engine::Vec2 speed, engine::Vec2 size, engine::Color from,
                   engine::Color to, float emission_radius = 0);
};

} // namespace vandor
