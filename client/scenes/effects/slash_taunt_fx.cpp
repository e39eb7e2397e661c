// Slash (a whirl of blade arcs, streaks and dust, silver-white, gold for "holy"), blessed strike
// (a glowing sword falls onto the caster's point, and a gold slash and a cross of light spread
// where it lands) and taunt (a red shockwave and arrowheads to the edge of the radius, and a red
// badge over every monster inside it for the taunt's length).
#include "client/scenes/effects/effect_builders.hpp"
#include "client/scenes/effects/effect_shapes.hpp"
#include "engine/render/line_2d.hpp"
#include "engine/render/node_2d.hpp"
#include "engine/render/polygon_2d.hpp"

namespace vandor::fx {

// Arcs, streaks and dust hang under one node, so a single animation turns, grows and fades them
// together. Only the exact name "holy" picks the gold colours; any other element is drawn
// silver-white.
void slash_aoe(const FxFamily& fam, Vec2 center, float radius_px, const std::string& element) {
    engine::Node2D* box = fam.container();
    if (!box) return;
    const float r = bounded_radius_px(radius_px);
    radius_ring(fam, center, r, 0.55);
    const bool holy = element == "holy";
    const Color main = holy ? Color { 1.0f, 0.95f, 0.55f, 0.95f } : Color { 0.95f, 0.96f, 1.0f, 0.95f };
    const Color inner = holy ? Color { 1.0f, 1.0f, 0.85f, 0.9f } : Color { 1.0f, 1.0f, 1.0f, 0.85f };
    const Color dust0 = holy ? Color { 1.0f, 0.9f, 0.45f, 0.9f } : Color { 0.85f, 0.78f, 0.65f, 0.9f };
    const Color dust1 = holy ? Color { 0.95f, 0.8f, 0.3f, 0.0f } : Color { 0.55f, 0.5f, 0.4f, 0.0f };

    engine::Node2D* n = holder(*box, center, 12, "Slash");
    for (int i = 0; i < 4; ++i) {
        // The starts lie a quarter turn apart, each shifted by a little chance so the whirl is not
        // regular. An arc covers 153 degrees in 17 steps of 9, so neighbours overlap.
        const double s = 2 * PI_D * i / 4 + rand01() * 0.3;
        std::vector<Vec2> arc;
        for (int k = 0; k < 18; ++k)
            arc.push_back(at_angle(s + 0.85 * PI_D * k / 17) * (r - 4));
        polyline(*n, std::move(arc), 3.2f, main);
    }
    ring(*n, r - 7, 32, 1.4f, inner);
    disc(*n, 9, 18, { 1.0f, 1.0f, 0.96f, 0.85f });
    for (int i = 0; i < 8; ++i) {
        const Vec2 d = at_angle(2 * PI_D * i / 8 + rand01() * 0.2);
        bar(*n, d * (0.45f * r), d * (0.85f * r), 1.6f, main);
    }
    // Dust.
    emitter(*n,
            particles_of(26, 0.55, 0.85f, { 1, 0 }, 180, {}, { r, 1.5f * r }, { 1.4f, 3.0f }, dust0, dust1));
    const float theta = float(rand01() * 2 * PI_D);
    n->set_scale({ 0.7f, 0.7f });
    n->set_rotation(theta);
    // The node grows from 0.7 to 1.05 and turns 81 degrees from its random start. The fade waits
    // 0.1 s and takes 0.42, so it ends last, at 0.52 s, and freeing the node then cuts off neither
    // growth nor turn.
    Anim(*n)
        .scale({ 1.05f, 1.05f }, 0.18, 0, Trans::Quad, Ease::Out)
        .rotation(theta + float(0.45 * PI_D), 0.3)
        .opacity(0, 0.42, 0.1)
        .then_free();
}

// The slash and the cross start only from the callback of the sword's landing. That callback holds
// its own copy of fam, because it runs after this call has returned.
void blessed_strike(const FxFamily& fam, Vec2 center, float radius_px) {
    engine::Node2D* box = fam.container();
    if (!box) return;
    const float r = bounded_radius_px(radius_px);
    radius_ring(fam, center, r, 0.8);
    engine::Node2D* sword = holder(*box, center + Vec2 { 0, -90 }, 14, "BlessedSword");
    polygon(*sword, { { -5, 4 }, { 5, 4 }, { 5, -28 }, { 0, -38 }, { -5, -28 } },
            { 1.0f, 0.85f, 0.4f, 0.5f });
    polygon(*sword, { { -2, 4 }, { 2, 4 }, { 2, -28 }, { 0, -34 }, { -2, -28 } }, { 1.0f, 0.96f, 0.7f });
    polygon(*sword, { { -7, 3 }, { 7, 3 }, { 7, 6 }, { -7, 6 } }, { 0.92f, 0.78f, 0.4f });
    polygon(*sword, { { -1.5f, 6 }, { 1.5f, 6 }, { 1.5f, 12 }, { -1.5f, 12 } }, { 0.55f, 0.4f, 0.2f });
    bar(*sword, { 0, -10 }, { 0, -38 }, 6.0f, { 1.0f, 0.92f, 0.5f, 0.55f });
    const int token = fam.token();
    Anim(*sword).position(center, 0.18, 0, Trans::Quad, Ease::In).then([fam, token, sword, center, r] {
        // The token dates from the cast. If it is no longer valid at the landing, the impact is
        // left out, but the sword is still freed.
        if (fam.valid(token)) blessed_impact(fam, center, r);
        sword->queue_free();
    });
}

// The gold whirl is slash_aoe itself, which also draws a radius ring of its own. The cross is a
// separate node, so it grows to 1.4 times its size without turning with the whirl.
void blessed_impact(const FxFamily& fam, Vec2 center, float radius_px) {
    engine::Node2D* box = fam.container();
    if (!box) return;
    const float r = bounded_radius_px(radius_px);
    slash_aoe(fam, center, r, "holy");
    engine::Node2D* cross = holder(*box, center, 13, "BlessedCross");
    const Color gold { 1.0f, 0.95f, 0.55f, 0.85f };
    polygon(*cross, { { -3, -r }, { 3, -r }, { 3, r }, { -3, r } }, gold);
    polygon(*cross, { { -r, -3 }, { r, -3 }, { r, 3 }, { -r, 3 } }, gold);
    expand_and_fade(*cross, 1.4f, 0.35);
}

void taunt_burst(const FxFamily& fam, Vec2 center, float radius_px, double duration) {
    engine::Node2D* box = fam.container();
    if (!box) return;
    const float r = bounded_radius_px(radius_px);
    duration = bounded("duration", duration);
    radius_ring(fam, center, r, 0.65);
    engine::Node2D* n = holder(*box, center, 12, "Taunt");
    engine::Line2D* wave = ring(*n, 8, 32, 3.6f, { 1.0f, 0.32f, 0.15f, 0.95f });
    engine::Line2D* inner = ring(*n, 6, 32, 1.6f, { 1.0f, 0.65f, 0.2f, 0.85f });
    for (int i = 0; i < 8; ++i) {
        const Vec2 d = at_angle(2 * PI_D * i / 8 + rand01() * 0.15), p = perp(d);
        engine::Polygon2D* head =
            polygon(*n, { d * 6, d * 14 + p * 2.5f, d * 14 - p * 2.5f }, { 1.0f, 0.35f, 0.18f, 0.9f });
        // The head's base is drawn 14 px from its origin, so moving the origin to r - 14 stops the
        // base on the radius: for r = 48 it travels 34 px and the base ends at 48.
        Anim(*head).position(d * (r - 14), 0.4, 0, Trans::Quad, Ease::Out).opacity(0, 0.4);
    }
    // Fury.
    emitter(*n, particles_of(20, 0.55, 0.85f, { 1, 0 }, 180, {}, { 0.6f * r, r }, { 1.4f, 2.8f },
                             { 1.0f, 0.45f, 0.18f, 1.0f }, { 0.7f, 0.2f, 0.1f, 0.0f }));
    // A ring drawn at radius 8 and scaled by r / 8 ends at r: for r = 48 the scale is 6. The inner
    // ring is drawn at 6, so its scale of 6.3 brings it only to 37.8 px and it trails the wave.
    Anim(*wave).scale({ r / 8, r / 8 }, 0.42, 0, Trans::Quad, Ease::Out).opacity(0, 0.42);
    Anim(*inner).scale({ 1.05f * r / 8, 1.05f * r / 8 }, 0.45, 0, Trans::Quad, Ease::Out).opacity(0, 0.45);
    free_after_lifetime(*n, 0.45);
    // The monsters are looked up once, at the cast; one that walks into the radius later gets no
    // marker.
    for (engine::Node2D* monster : fam.monsters_within(center, r))
        taunt_marker(monster, duration);
}

void taunt_marker(engine::Node2D* target, double duration) {
    // The badge is hung on the monster and placed relative to it, so a target that is null,
    // outside the tree or about to be deleted gets none.
    if (!target || !target->is_inside_tree() || target->is_queued_for_deletion()) return;
    duration = bounded("duration", duration);
    engine::Node2D* n = holder(*target, { 0, -16 }, 14, "TauntMarker");
    disc(*n, 5.5f, 14, { 0.85f, 0.18f, 0.12f, 0.85f });
    polygon(*n, { { -1, -3.5f }, { 1, -3.5f }, { 0.6f, 1 }, { -0.6f, 1 } }, { 1.0f, 1.0f, 1.0f });
    disc(*n, 0.9f, 8, { 1.0f, 1.0f, 1.0f })->set_position({ 0, 2.6f });
    // The pulse's first rise, from 0.3, is the marker's appearance; it repeats for the whole taunt.
    n->set_scale({ 0.3f, 0.3f });
    // One loop is two steps of 0.22 s. A taunt of 3 s gives int(6.67) + 1 = 7 loops, or 3.08 s of
    // pulsing; the + 1 also leaves one loop when the duration is under 0.45 s.
    auto& pulse = n->create_tween().set_loops(int(duration / 0.45) + 1);
    const auto get = [n] { return n->scale(); };
    const auto set = [n](const Vec2& s) { n->set_scale(s); };
    pulse.tween_property<Vec2>(get, set, { 1.18f, 1.18f }, 0.22).set_trans(Trans::Sine).set_ease(Ease::InOut);
    pulse.tween_property<Vec2>(get, set, { 1.0f, 1.0f }, 0.22).set_trans(Trans::Sine).set_ease(Ease::InOut);
    // D seconds after the cast it fades out over 0.2 s; a pulse still running goes with it.
    fade_after(*n, duration, 0.2);
}

} // namespace vandor::fx
