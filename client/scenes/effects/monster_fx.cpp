// Monsters' attacks as the server reports them (a grey arrow, a staff bolt coloured by element,
// a fireball that ends in the world's fire explosion, a kraken's tentacle slam) and the fire
// wave, a front of flame balls spreading row by row. Replay builders only; none of their stages
// stops at a floor change.
#include "client/scenes/effects/effect_builders.hpp"
#include "client/scenes/effects/effect_shapes.hpp"
#include "common/tile_rules.hpp"
#include "engine/core/task.hpp"
#include "engine/render/line_2d.hpp"
#include "engine/render/node_2d.hpp"
#include "engine/render/polygon_2d.hpp"

namespace vandor::fx {

bool is_ranged_element(std::string_view e) {
    for (std::string_view r : { "magic", "nature", "energy", "holy", "water", "ice" })
        if (e == r) return true;
    return false;
}

std::pair<Color, Color> staff_bolt_colors(std::string_view e) {
    if (e == "nature") return { { 0.15f, 0.9f, 0.3f }, { 0.4f, 1.0f, 0.55f } };
    if (e == "energy") return { { 0.22f, 0.88f, 1.0f }, { 0.7f, 1.0f, 1.0f } };
    if (e == "water") return { { 0.2f, 0.55f, 1.0f }, { 0.55f, 0.85f, 1.0f } };
    if (e == "ice") return { { 0.55f, 0.85f, 1.0f }, { 0.85f, 0.95f, 1.0f } };
    return { { 0.62f, 0.22f, 0.98f }, { 0.85f, 0.6f, 1.0f } }; // magic, holy and the rest
}

void grey_arrow(const FxFamily& fam, Vec2 from, Vec2 to) {
    engine::Node2D* box = fam.container();
    if (!box) return;
    engine::Node2D* n = holder(*box, from, 10, "GreyArrow");
    n->set_rotation(direction(from, to).angle());
    bar(*n, { -9, 0 }, { 0, 0 }, 1.2f, { 0.55f, 0.55f, 0.55f });
    polygon(*n, { { 0, -1.8f }, { 5, 0 }, { 0, 1.8f } }, { 0.7f, 0.7f, 0.7f });
    bar(*n, { -9, 0 }, { -7, -2.5f }, 1.0f, { 0.45f, 0.45f, 0.45f, 0.7f });
    bar(*n, { -9, 0 }, { -7, 2.5f }, 1.0f, { 0.45f, 0.45f, 0.45f, 0.7f });
    flight(*n, to, 380, [fam, n, to] {
        fam.burst(to, "physical", "attack_impact", 0);
        n->queue_free();
    });
}

void staff_bolt(const FxFamily& fam, Vec2 from, Vec2 to, const std::string& element) {
    engine::Node2D* box = fam.container();
    if (!box) return;
    const auto [c0, c1] = staff_bolt_colors(element);
    // The trail stands at the container's origin and draws in world points.
    engine::Line2D* trail = bar(*box, from, to, 4.0f, rgba(c0, 0.25f), 9);
    trail->set_name("StaffTrail");
    Anim(*trail).opacity(0, 0.35).then_free();
    engine::Node2D* orb = holder(*box, from, 11, "StaffBolt");
    disc(*orb, 4.5f, 12, rgba(c0, 0.4f));
    disc(*orb, 2.5f, 12, c1);
    flight(*orb, to, 320, [fam, orb, to, element] {
        fam.burst(to, element, "attack_impact", 0);
        orb->queue_free();
    });
}

namespace {

// The tail points back along the way the ball has come, once it has moved a frame.
engine::Task aim_tail(engine::Node2D* ball, engine::Line2D* tail, Vec2 start) {
    co_await engine::next_frame();
    Vec2 d = direction(start, ball->position());
    if (d == Vec2 {}) d = { 1, 0 };
    tail->set_points({ {}, d * -14 });
}

} // namespace

void fireball(const FxFamily& fam, Vec2 from, Vec2 to) {
    engine::Node2D* box = fam.container();
    if (!box) return;
    const double travel = std::max(double((to - from).length()) / 300.0, 0.18);
    engine::Node2D* ball = holder(*box, from, 12, "Fireball");
    engine::Polygon2D* glow = disc(*ball, 9, 16, { 1.0f, 0.25f, 0.0f, 0.3f });
    disc(*ball, 5.5f, 16, { 1.0f, 0.55f, 0.0f });
    disc(*ball, 2.5f, 8, { 1.0f, 0.92f, 0.55f });
    engine::Line2D* tail = polyline(*ball, { {} }, 6.0f, { 1.0f, 0.18f, 0.0f, 0.45f }, 11);
    // The pulse outlasts any flight; it belongs to the glow and goes with the ball.
    auto& pulse = glow->create_tween().set_loops(999);
    pulse.tween_property<Vec2>([glow] { return glow->scale(); },
                               [glow](const Vec2& s) { glow->set_scale(s); }, { 1.18f, 1.18f }, 0.08);
    pulse.tween_property<Vec2>([glow] { return glow->scale(); },
                               [glow](const Vec2& s) { glow->set_scale(s); }, { 0.88f, 0.88f }, 0.08);
    ball->start_task(aim_tail(ball, tail, from));
    Anim(*ball).position(to, travel, 0, Trans::Linear, Ease::InOut).then([fam, ball, to] {
        ball->queue_free();
        if (FxWorld* w = fam.world()) w->fx_fire_explosion(to);
    });
}

void tentacle_slam(const FxFamily& fam, Vec2 from, Vec2 to) {
    engine::Node2D* box = fam.container();
    if (!box) return;
    // The holder stands on the monster, so that the tentacle grows out of it; its shapes are the
    // world points of the curve taken relative to the monster.
    engine::Node2D* n = holder(*box, from, 18, "Tentacle");
    const Vec2 b = to - from;
    const Vec2 c = b * 0.5f + Vec2 { 0, -22 };
    std::vector<Vec2> curve, shadow;
    for (int i = 0; i < 12; ++i) {
        const float t = float(i) / 11.0f;
        const Vec2 p = Vec2 {}.lerp(c, t).lerp(c.lerp(b, t), t);
        curve.push_back(p);
        shadow.push_back(p + Vec2 { 1.5f, 1.5f });
    }
    polyline(*n, shadow, 11.0f, { 0.05f, 0.15f, 0.25f, 0.55f }, 0, engine::LineStyle::Round);
    polyline(*n, curve, 9.0f, { 0.18f, 0.55f, 0.8f, 0.95f }, 0, engine::LineStyle::Round);
    polyline(*n, curve, 3.5f, { 0.55f, 1.0f, 0.85f, 0.95f }, 0, engine::LineStyle::Round);
    engine::Node2D* splash = holder(*n, b, 0, "Splash");
    polyline(*splash, ring_points(6, 17), 3.0f, { 0.45f, 0.85f, 1.0f, 0.95f }, 0, engine::LineStyle::Round);
    Anim(*splash).scale({ 3, 3 }, 0.45).opacity(0, 0.45);
    n->set_scale({ 0.6f, 0.6f });
    n->set_modulate({ 1, 1, 1, 0 });
    Anim(*n)
        .scale({ 1, 1 }, 0.1, 0, Trans::Back, Ease::Out)
        .opacity(1, 0.06)
        .opacity(0, 0.2, 0.3)
        .then_free();
    fam.burst(to, "water", "attack_impact", 0);
}

void fire_wave(const FxFamily& fam, int from_x, int from_y, const std::string& dir, int depth, int width,
               const std::string& element) {
    engine::Node2D* box = fam.container();
    if (!box) return;
    depth = bounded_count("depth", depth);
    width = bounded_count("width", width);
    // Far beyond any world, and far enough from the int range that the rows cannot overflow.
    constexpr int FAR = 1 << 24;
    from_x = std::clamp(from_x, -FAR, FAR);
    from_y = std::clamp(from_y, -FAR, FAR);
    const Vec2i forward = dir == "up"      ? Vec2i { 0, -1 }
                          : dir == "left"  ? Vec2i { -1, 0 }
                          : dir == "right" ? Vec2i { 1, 0 }
                                           : Vec2i { 0, 1 };
    const Vec2i side { -forward.y, forward.x };
    const int half = width / 2;
    Color glow { 1.0f, 0.28f, 0.0f, 0.35f }, core { 1.0f, 0.52f, 0.0f };
    if (element == "water") glow = { 0.2f, 0.55f, 1.0f, 0.35f }, core = { 0.55f, 0.85f, 1.0f };
    if (element == "ice") glow = { 0.55f, 0.85f, 1.0f, 0.35f }, core = { 0.85f, 0.95f, 1.0f };
    for (int d = 1; d <= depth; ++d) {
        std::vector<Vec2> row;
        for (int w = -half; w <= half; ++w)
            row.push_back(
                cell_center({ from_x + d * forward.x + w * side.x, from_y + d * forward.y + w * side.y }));
        fam.after((d - 1) * 0.1, [fam, row = std::move(row), glow, core, element] {
            engine::Node2D* box = fam.container();
            if (!box) return;
            for (Vec2 at : row) {
                engine::Node2D* ball = holder(*box, at, 14, "FlameBall");
                disc(*ball, 7.5f, 12, glow);
                disc(*ball, 4.5f, 12, core);
                Anim(*ball).scale({ 1.5f, 1.5f }, 0.18).opacity(0, 0.18).then_free();
                fam.burst(at, element, "attack_impact", 0.3);
            }
        });
    }
}

} // namespace vandor::fx
