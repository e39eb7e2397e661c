// Arrow volley (a fan of green arrows from the caster out to the edge of the radius, each ending
// in a holy burst) and light rain (the radius ring, then a quick series of golden beams onto
// random points inside it, each announced by a rune on the ground).
#include "client/scenes/effects/effect_builders.hpp"
#include "client/scenes/effects/effect_shapes.hpp"
#include "engine/core/signal.hpp"
#include "engine/render/line_2d.hpp"
#include "engine/render/node_2d.hpp"
#include "engine/render/polygon_2d.hpp"

namespace vandor::fx {

// One random base angle turns the whole fan, while the arrows stay evenly spaced: a count of 8
// puts them 45 degrees apart.
void arrow_volley(const FxFamily& fam, Vec2 origin, float radius_px, int count) {
    if (!fam.container()) return;
    const float r = bounded_radius_px(radius_px);
    count = bounded_count("count", count);
    const double base = rand01() * 2 * PI_D;
    for (int i = 0; i < count; ++i) {
        const Vec2 d = at_angle(base + 2 * PI_D * i / count);
        volley_arrow(fam, origin, origin + d * r, d);
    }
}

// The path comes from the two points, and d only orients the drawing, so the caller must pass the
// direction from one to the other. It is normalized because the corners below are pixel distances
// along it.
void volley_arrow(const FxFamily& fam, Vec2 from, Vec2 to, Vec2 d) {
    engine::Node2D* box = fam.container();
    if (!box) return;
    const int token = fam.token();
    d = d.normalized();
    const Vec2 p = perp(d);
    engine::Node2D* n = holder(*box, from, 12, "VolleyArrow");
    polygon(*n, { d * 10, d * -3 + p * 6, d * -3 - p * 6 }, { 0.15f, 1.0f, 0.45f, 0.28f });
    polygon(*n, { d * 7, d * -1 + p * 3, d * -1 - p * 3 }, { 0.2f, 1.0f, 0.48f });
    bar(*n, {}, d * -11, 1.6f, { 0.35f, 1.0f, 0.58f, 0.9f });
    bar(*n, {}, d * -6, 4.0f, { 0.1f, 0.85f, 0.38f, 0.35f });
    // The caster's own arrows always end in their burst; a replay's stop at a floor change.
    flight(*n, to, 420, [fam, token, n, to] {
        // Only the burst depends on this test; the arrow is freed at the end of its flight in
        // either case.
        if (fam.local || fam.valid(token)) fam.burst(to, "holy", "attack_impact", 0);
        n->queue_free();
    });
}

void light_rain(const FxFamily& fam, Vec2 center, float radius_px, int count) {
    if (!fam.container()) return;
    const float r = bounded_radius_px(radius_px);
    count = bounded_count("count", count);
    radius_ring(fam, center, r, 0.85);
    const int token = fam.token();
    for (int i = 0; i < count; ++i) {
        const double a = rand01() * 2 * PI_D;
        // The square root spreads the points evenly over the area instead of crowding them at the
        // centre. A draw of 0.25 gives half the radius, and the circle inside that holds just a
        // quarter of the area.
        const float rho = float(std::sqrt(rand01())) * r;
        const Vec2 g = center + at_angle(a) * rho;
        // The random part stays below the 0.05 s step, so the beams keep their order: number 4
        // starts between 0.20 and 0.23 s.
        const double delay = 0.05 * i + rand01() * 0.03;
        // All beams share the token taken at the cast, and each keeps its own copy of fam and of
        // its point for the delayed call.
        fam.stage(delay, token, [fam, g] { telegraph_then_beam(fam, g); });
    }
}

void telegraph_then_beam(const FxFamily& fam, Vec2 ground) {
    engine::Node2D* box = fam.container();
    if (!box) return;
    // The rune may be gone before the delay is over, so the callback holds a NodeRef and asks it
    // again instead of keeping a bare pointer.
    engine::NodeRef<engine::Node2D> rune(
        static_cast<engine::Node2D*>(box->add_child(make_telegraph_rune(ground))));
    const int token = fam.token();
    fam.after(0.16, [fam, rune, token, ground] {
        // The rune is removed before the token is checked. A cast that has become invalid thus
        // loses its beam but leaves no rune on the ground.
        if (engine::Node2D* r = rune.get()) r->queue_free();
        if (fam.valid(token)) strike_light_beam(fam, ground);
    });
}

// The rune is returned outside the tree and owned by the caller, who hands it to a parent with
// add_child.
std::unique_ptr<engine::Node2D> make_telegraph_rune(Vec2 pos) {
    auto rune = std::make_unique<engine::Node2D>("TelegraphRune");
    rune->set_position(pos);
    rune->set_z_index(11);
    disc(*rune, 12, 24, { 1.0f, 0.88f, 0.35f, 0.22f });
    ring(*rune, 13, 32, 1.8f, { 1.0f, 0.85f, 0.3f, 0.85f });
    ring(*rune, 9, 32, 1.0f, { 1.0f, 1.0f, 0.8f, 0.7f });
    bar(*rune, { -11, 0 }, { 11, 0 }, 1.2f, { 1.0f, 0.95f, 0.55f, 0.75f });
    bar(*rune, { 0, -11 }, { 0, 11 }, 1.2f, { 1.0f, 0.95f, 0.55f, 0.75f });
    // It pops in once it stands where its caller put it; it has no fade of its own.
    rune->set_scale({ 0.4f, 0.4f });
    engine::Node2D* r = rune.get();
    // The animation waits for the rune to enter the tree, and runs on the first entry only. It
    // takes 0.12 s of the 0.16 s before the beam, so the rune stands at full size briefly.
    r->tree_entered.connect_once(*r, [r] { pop_in(*r, 0.4f, 0.12); });
    return rune;
}

// Three nested shapes, 96 px high and narrowing to the ground, make the beam. The container is
// fetched again because this runs later than the cast.
void strike_light_beam(const FxFamily& fam, Vec2 ground) {
    engine::Node2D* box = fam.container();
    if (!box) return;
    engine::Node2D* n = holder(*box, ground, 13, "LightBeam");
    engine::Polygon2D* outer =
        polygon(*n, { { -12, -96 }, { 12, -96 }, { 5, 0 }, { -5, 0 } }, { 1.0f, 0.9f, 0.45f, 0.5f });
    engine::Polygon2D* middle =
        polygon(*n, { { -6, -96 }, { 6, -96 }, { 2.5f, 0 }, { -2.5f, 0 } }, { 1.0f, 0.98f, 0.78f, 0.85f });
    engine::Polygon2D* core =
        polygon(*n, { { -2, -96 }, { 2, -96 }, { 0.8f, 0 }, { -0.8f, 0 } }, { 1.0f, 1.0f, 0.96f, 1.0f });
    engine::Polygon2D* ground_disc = disc(*n, 9, 18, { 1.0f, 0.95f, 0.55f, 0.95f }, 12);
    engine::Line2D* ground_ring = ring(*n, 6, 32, 2.2f, { 1.0f, 0.88f, 0.35f, 0.85f }, 12);
    // Sparks.
    emitter(*n, particles_of(12, 0.55, 0.7f, { 0, -1 }, 50, { 0, 40 }, { 22, 55 }, { 1.3f, 2.6f },
                             { 1.0f, 1.0f, 0.85f, 1.0f }, { 1.0f, 0.65f, 0.2f, 0.0f }));
    slam(*n, 0.07);
    // Ring and disc start at 6 and 9 px but end at nearly the same size, 15.6 and 15.3 px.
    expand_and_fade(*ground_ring, 2.6f, 0.4);
    expand_and_fade(*ground_disc, 1.7f, 0.3, true);
    // The beam dies from the inside out: the core is gone at 0.26 s, the middle at 0.32 and the
    // outer shape at 0.38, all before the node's 0.75 s.
    Anim(*outer).colour_alpha(0, 0.28, 0.1);
    Anim(*middle).colour_alpha(0, 0.22, 0.1);
    Anim(*core).colour_alpha(0, 0.18, 0.08);
    fam.burst(ground, "holy", "attack_impact", 0);
    free_after_lifetime(*n, 0.75);
}

} // namespace vandor::fx
