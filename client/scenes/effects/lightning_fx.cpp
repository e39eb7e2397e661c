// The electric area spells: chain lightning (arcs from the caster to every target in the radius,
// a spark burst on each) and lightning rain (a charged field over the area for the spell's
// length and a quick series of bolts from the sky onto random points in it), made of two
// primitives, the jagged lightning arc and the electric burst.
#include "client/scenes/effects/effect_builders.hpp"
#include "client/scenes/effects/effect_shapes.hpp"
#include "engine/render/line_2d.hpp"
#include "engine/render/node_2d.hpp"
#include "engine/render/polygon_2d.hpp"

namespace vandor::fx {

namespace {

// Far more segments than any arc of the game needs (one over 1000 px long); only a stray caller could
// ask for more.
constexpr int MAX_ARC_SEGMENTS = 128;

} // namespace

void lightning_arc(const FxFamily& fam, Vec2 from, Vec2 to, float width, Color outer, Color core) {
    engine::Node2D* box = fam.container();
    if (!box) return;
    const float len = (to - from).length();
    const Vec2 d = direction(from, to), p = perp(d);
    const int n = std::clamp(std::isfinite(len) ? int(len / 8) : 0, 3, MAX_ARC_SEGMENTS);
    std::vector<Vec2> pts { from };
    for (int i = 1; i < n; ++i) {
        const float t = float(i) / float(n);
        const float jitter = float(rand_range(-4, 4)) * (1.0f - 1.6f * std::abs(t - 0.5f));
        pts.push_back(from + d * (len * t) + p * jitter);
    }
    pts.push_back(to);
    // The arc stands at the container's origin: its points are world points.
    engine::Node2D* arc = holder(*box, {}, 13, "LightningArc");
    polyline(*arc, pts, 2.2f * width, rgba(outer, 0.45f));
    polyline(*arc, pts, width, outer);
    polyline(*arc, pts, 0.45f * width, core);
    const Vec2 mid = pts[size_t((n + 1) / 2)];
    for (float side : { 1.0f, -1.0f }) {
        const Vec2 fork = (p * side).rotated(float(rand_range(-0.3, 0.3)));
        bar(*arc, mid, mid + fork * float(8 + rand_range(0, 6)), 0.6f * width, rgba(outer, 0.85f));
    }
    fade_after(*arc, 0.05, 0.18);
}

void electric_burst(const FxFamily& fam, Vec2 pos) {
    engine::Node2D* box = fam.container();
    if (!box) return;
    engine::Node2D* n = holder(*box, pos, 13, "ElectricBurst");
    engine::Line2D* r = ring(*n, 5, 24, 1.8f, { 0.7f, 0.92f, 1.0f, 0.9f });
    for (int i = 0; i < 6; ++i) {
        const Vec2 e = at_angle(i * 2 * PI_D / 6 + rand_range(0, 0.3));
        bar(*n, e * 2, e * float(8 + rand_range(0, 4)), 1.2f, { 1.0f, 1.0f, 1.0f, 0.95f });
    }
    expand_and_fade(*r, 2.4f, 0.25);
    fade_after(*n, 0.05, 0.3);
}

void chain_lightning(const FxFamily& fam, Vec2 caster_pos, float radius_px,
                     const std::optional<std::vector<Vec2>>& targets) {
    engine::Node2D* box = fam.container();
    if (!box) return;
    const float r = bounded_radius_px(radius_px);
    radius_ring(fam, caster_pos, r, 0.5);
    engine::Node2D* flash = holder(*box, caster_pos, 13, "ChainFlash");
    engine::Polygon2D* glow = disc(*flash, 9, 16, { 0.85f, 0.95f, 1.0f, 0.95f });
    Anim(*glow).scale({ 1.6f, 1.6f }, 0.2, 0, Trans::Quad, Ease::Out).colour_alpha(0, 0.2).then([flash] {
        flash->queue_free();
    });

    std::vector<Vec2> points;
    if (targets) {
        points = *targets;
        // The caller's own list; held to the count bound all the same.
        points.resize(std::min(points.size(), size_t(bounded_count("count", INT32_MAX))));
    } else {
        // A replay finds its own targets: the monsters, then the other players and the local
        // player, a player standing exactly on the caster's point (the caster) left out.
        for (engine::Node2D* m : fam.monsters_within(caster_pos, r))
            points.push_back(m->global_position());
        for (const char* group : { "remote_players", "player" })
            for (engine::Node2D* pl : fam.group_within(group, caster_pos, r))
                if (pl->global_position() != caster_pos) points.push_back(pl->global_position());
    }
    for (Vec2 g : points) {
        lightning_arc(fam, caster_pos, g, 2.4f, { 0.4f, 0.85f, 1.0f, 0.95f }, { 1.0f, 1.0f, 1.0f, 0.85f });
        electric_burst(fam, g);
    }
}

void lightning_rain(const FxFamily& fam, Vec2 center, float radius_px, int count, double duration) {
    if (!fam.container()) return;
    const float r = bounded_radius_px(radius_px);
    count = bounded_count("count", count);
    duration = bounded("duration", duration);
    radius_ring(fam, center, r, 1.4);
    electric_field(fam, center, r, duration);
    const int token = fam.token();
    for (int i = 0; i < count; ++i) {
        const Vec2 g = random_in_disc(center, r);
        fam.stage(0.07 * i + rand_range(0, 0.05), token, [fam, g] { lightning_strike(fam, g); });
    }
}

void lightning_strike(const FxFamily& fam, Vec2 ground) {
    engine::Node2D* box = fam.container();
    if (!box) return;
    engine::Node2D* tele = holder(*box, ground, 11, "StrikeTelegraph");
    ring(*tele, 10, 24, 1.5f, { 0.5f, 0.85f, 1.0f, 0.85f });
    tele->set_scale({ 0.4f, 0.4f });
    Anim(*tele).scale({ 1, 1 }, 0.1, 0, Trans::Quad, Ease::Out);
    const int token = fam.token();
    engine::NodeRef<engine::Node2D> ref(tele);
    fam.after(0.1, [fam, ref, token, ground] {
        if (engine::Node2D* t = ref.get()) t->queue_free();
        if (fam.valid(token)) strike_lightning_bolt(fam, ground);
    });
}

void strike_lightning_bolt(const FxFamily& fam, Vec2 ground) {
    engine::Node2D* box = fam.container();
    if (!box) return;
    const Vec2 sky = ground + Vec2 { float(rand_range(-4, 4)), -110 };
    lightning_arc(fam, sky, ground, 3.0f, { 0.5f, 0.85f, 1.0f, 1.0f }, { 1.0f, 1.0f, 1.0f, 1.0f });
    electric_burst(fam, ground);
    engine::Polygon2D* flash = disc(*box, 14, 18, { 1.0f, 1.0f, 1.0f, 0.95f }, 14);
    flash->set_name("BoltFlash");
    flash->set_position(ground);
    expand_and_fade(*flash, 1.8f, 0.2, true);
}

void electric_field(const FxFamily& fam, Vec2 center, float radius_px, double duration) {
    engine::Node2D* box = fam.container();
    if (!box) return;
    const float r = bounded_radius_px(radius_px);
    duration = bounded("duration", duration);
    engine::Node2D* n = holder(*box, center, 8, "ElectricField");
    disc(*n, r, 48, { 0.45f, 0.75f, 1.0f, 0.18f });
    ring(*n, r, 48, 1.6f, { 0.55f, 0.92f, 1.0f, 0.85f });
    // Sparks: every 0.18 s two tries at a short bar between two points of the field, until the
    // field's time is up.
    every(*n, 0.18, duration, [n, r] {
        for (int t = 0; t < 2; ++t) {
            const Vec2 a = random_in_disc({}, 0.9f * r), b = random_in_disc({}, 0.9f * r);
            const float len = (a - b).length();
            if (!(len > 4 && len < 28)) continue;
            engine::Line2D* spark = bar(*n, a, b, 1.2f, { 0.85f, 1.0f, 1.0f, 0.75f });
            Anim(*spark).opacity(0, 0.15).then_free();
        }
    });
    n->set_modulate({ 1, 1, 1, 0 });
    // A field shorter than its fade fades over its whole life, so that it is gone by its end.
    const double wait = std::max(0.0, duration - 0.4);
    Anim(*n).opacity(1, std::min(0.25, duration)).opacity(0, duration - wait, wait).then_free();
}

} // namespace vandor::fx
