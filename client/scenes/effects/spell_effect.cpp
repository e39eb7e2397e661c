/*
 * Builds a burst of light from an element name, a form and a radius. setup looks up the element's
 * two colours and its gravity, turns the radius into pixels, and calls flash, ring and particles
 * with the numbers of the chosen form. Each of these adds its own child shape or emitter, and the
 * flash and the ring fade and free themselves early. The node itself goes last, together with
 * whatever children are left.
 */
#include "client/scenes/effects/spell_effect.hpp"

#include "client/scenes/effects/effect_family.hpp"
#include "client/scenes/effects/effect_life.hpp"
#include "client/scenes/effects/effect_shapes.hpp"
#include "engine/core/tween.hpp"
#include "engine/render/line_2d.hpp"
#include "engine/render/particles_2d.hpp"
#include "engine/render/polygon_2d.hpp"

#include <cmath>
#include <numbers>
#include <vector>

namespace vandor {

using engine::Color;
using engine::Vec2;

namespace {

// The unit circles every flash and ring is scaled from, made once for all bursts.
const std::vector<Vec2>& unit_circle(int points) {
    // Built on the first call and kept for the whole run. Only two sizes exist: any count other
    // than 20 gets the circle of 32 points.
    static const std::vector<Vec2> c20 = fx::disc_points(1, 20), c32 = fx::disc_points(1, 32);
    return points == 20 ? c20 : c32;
}

// Scales a copy, so the shared unit circle stays at radius 1 for the next burst.
std::vector<Vec2> circle(int points, float radius) {
    std::vector<Vec2> out = unit_circle(points);
    for (Vec2& p : out)
        p = p * radius;
    return out;
}

// With an alpha of 0 this gives the end colour of a particle: it fades out in its own hue instead
// of drifting towards another colour.
Color with_alpha(Color c, float a) { return { c.r, c.g, c.b, a }; }

} // namespace

// Names are matched exactly, including case. An unknown one is no error and gets pale blue with
// white.
SpellEffect::ElementColors SpellEffect::element_colors(std::string_view e) {
    if (e == "holy") return { { 1.0f, 0.92f, 0.35f }, { 1.0f, 1.0f, 0.85f } };
    if (e == "fire") return { { 1.0f, 0.32f, 0.04f }, { 1.0f, 0.72f, 0.0f } };
    if (e == "magic") return { { 0.62f, 0.22f, 0.98f }, { 0.38f, 0.52f, 1.0f } };
    if (e == "nature") return { { 0.15f, 0.9f, 0.3f }, { 0.4f, 1.0f, 0.5f } };
    if (e == "energy") return { { 0.22f, 0.88f, 1.0f }, { 0.55f, 1.0f, 0.28f } };
    if (e == "ice") return { { 0.45f, 0.75f, 1.0f }, { 0.85f, 0.95f, 1.0f } };
    if (e == "death") return { { 0.35f, 0.1f, 0.5f }, { 0.6f, 0.2f, 0.8f } };
    if (e == "physical") return { { 0.9f, 0.78f, 0.6f }, { 1.0f, 0.96f, 0.86f } };
    return { { 0.7f, 0.7f, 1.0f }, { 1.0f, 1.0f, 1.0f } };
}

// Y grows downwards, so positive values pull down. Magic and physical have no line here and share
// the 18 of unknown names.
float SpellEffect::element_gravity(std::string_view e) {
    if (e == "fire") return 45;
    if (e == "holy") return -32;
    if (e == "energy") return -22;
    if (e == "ice") return -15;
    if (e == "nature") return -12;
    if (e == "death") return 30;
    return 18;
}

SpellEffect::SpellEffect()
    : Node2D("SpellEffect") {}

void SpellEffect::flash(Color c, float size, double time) {
    auto* disc = add<engine::Polygon2D>("Flash");
    disc->set_polygon(circle(20, size));
    disc->set_color(with_alpha(c, 0.65f));
    fade_and_free(*disc, time);
}

// Below 1 px nothing is drawn. The points are centred on the line's own origin, so scaling widens
// the ring evenly: a radius of 48 grows to 60 while it fades over the same time.
void SpellEffect::ring(Color c, float radius, double time) {
    if (radius < 1) return;
    auto* line = add<engine::Line2D>("Ring");
    line->set_points(circle(32, radius));
    line->set_closed(true);
    line->set_line_style(engine::LineStyle::Flat);
    line->set_width(1.2f);
    line->set_default_color(with_alpha(c, 0.9f));
    line->create_tween().tween_method<Vec2>([line](const Vec2& s) { line->set_scale(s); }, { 1, 1 },
                                            { 1.25f, 1.25f }, time);
    fade_and_free(*line, time);
}

void SpellEffect::particles(int amount, double lifetime, float explosiveness, Vec2 direction, float spread,
                            Vec2 gravity, Vec2 speed, Vec2 size, Color from, Color to,
                            float emission_radius) {
    fx::Emitter e =
        fx::particles_of(amount, lifetime, explosiveness, direction, spread, gravity, speed, size, from, to);
    e.emission_radius = emission_radius;
    fx::emitter(*this, e);
}

void SpellEffect::setup(const std::string& element, const std::string& effect_type, double radius_tiles) {
    const auto [P, S] = element_colors(element);
    // A tile is 16 px, so 3 tiles give r = 48. Only the "aoe_damage" form uses r; the other two
    // have fixed sizes.
    const float r = float(bounded("radius", radius_tiles)) * 16.0f;
    const float g = element_gravity(element);
    const Vec2 up { 0, -1 };
    if (effect_type == "heal") {
        flash(P, 14, 0.55);
        ring(P, 10, 0.4);
        particles(22, 2.0, 0.12f, up, 55, { 0, -28 }, { 12, 36 }, { 1.8f, 3.4f }, P, with_alpha(S, 0));
    } else if (effect_type == "aoe_damage") {
        flash(P, std::min(r * 0.45f, 22.0f), 0.4);
        ring(P, r, 0.58);
        // The count follows the radius between fixed limits: r = 48 gives int(43.2) = 43
        // particles, and from about 61 px it stays at 55. Speeds have no such cap and keep growing
        // with r.
        particles(int(std::clamp(r * 0.9f, 20.0f, 55.0f)), 0.88, 0.96f, up, 180, { 0, g },
                  { r * 0.35f, r * 0.78f }, { 2.2f, 5.0f }, P, with_alpha(P, 0));
        // A second, slower layer in the secondary colour, with half as many particles before the
        // limits, a longer life and 1.5 times the gravity.
        particles(int(std::clamp(r * 0.45f, 10.0f, 28.0f)), 1.35, 0.88f, up, 180, { 0, 1.5f * g },
                  { r * 0.12f, r * 0.38f }, { 1.2f, 2.8f }, S, with_alpha(S, 0));
        // One extra emitter by element: embers, divine rays, a swirl.
        if (element == "fire")
            particles(18, 2.1, 0.7f, up, 90, { 0, 65 }, { 22, 62 }, { 1.0f, 2.2f },
                      { 1.0f, 0.5f, 0.0f, 1.0f }, { 0.3f, 0.1f, 0.0f, 0.0f });
        else if (element == "holy")
            particles(14, 1.6, 0.5f, up, 25, { 0, -48 }, { r * 0.22f, r * 0.52f }, { 1.5f, 2.8f },
                      { 1.0f, 1.0f, 0.6f, 1.0f }, { 1.0f, 1.0f, 1.0f, 0.0f });
        else if (element == "magic")
            particles(20, 1.2, 0.65f, up, 72, { 0, -18 }, { 10, 26 }, { 1.5f, 3.2f },
                      { 0.8f, 0.4f, 1.0f, 1.0f }, { 0.3f, 0.3f, 1.0f, 0.0f }, r * 0.5f);
    } else if (effect_type == "attack_impact") {
        flash(P, 7, 0.28);
        particles(12, 0.55, 0.98f, up, 180, { 0, g }, { 20, 50 }, { 1.5f, 3.2f }, P, with_alpha(P, 0));
    }
    // Runs for an unknown form too, so an empty node does not stay behind. Children still alive at
    // that moment go with it, so a longer effect needs a larger LIFETIME.
    free_after(*this, LIFETIME);
}

} // namespace vandor
