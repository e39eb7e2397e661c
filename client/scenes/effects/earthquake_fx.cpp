// Earthquake: cracks running out across the radius, a brown shock ring, debris and dust, and a
// small turning stun badge over every character caught in the radius for the stun's length.
// The camera shake that goes with it is started by the caller (camera_shake.hpp).
#include "client/scenes/effects/effect_builders.hpp"
#include "client/scenes/effects/effect_shapes.hpp"
#include "engine/render/line_2d.hpp"
#include "engine/render/node_2d.hpp"
#include "engine/render/polygon_2d.hpp"

namespace vandor::fx {

void earthquake(const FxFamily& fam, Vec2 center, float radius_px, double stun_dur) {
    engine::Node2D* box = fam.container();
    if (!box) return;
    const float r = bounded_radius_px(radius_px);
    stun_dur = bounded("stun_duration", stun_dur);
    radius_ring(fam, center, r, 1.1);
    engine::Node2D* n = holder(*box, center, 9, "Earthquake");
    for (int i = 0; i < 12; ++i) {
        const Vec2 d = at_angle(2 * PI_D * i / 12 + rand01() * 0.18), p = perp(d);
        std::vector<Vec2> pts { {} };
        for (int k = 1; k <= 6; ++k)
            pts.push_back(pts.back() + d * (r / 6) + p * float((rand01() - 0.5) * 5));
        // A crack grows one point each seventh of its time and stays whole to the end.
        engine::Line2D* crack = polyline(*n, { pts.front() }, 2.2f, { 0.18f, 0.13f, 0.08f, 0.95f });
        crack->set_name("Crack");
        Anim(*crack).progress(
            [crack, pts](float q) {
                const size_t shown = size_t(std::clamp(int(q * 7) + 1, 1, 7));
                if (crack->point_count() != shown)
                    crack->set_points(std::vector<Vec2>(pts.begin(), pts.begin() + long(shown)));
            },
            0.3 + rand01() * 0.1);
    }
    expand_and_fade(*ring(*n, 8, 32, 4.5f, { 0.62f, 0.5f, 0.38f, 0.9f }), r / 8, 0.45);
    // Debris falling, dust slowly rising.
    emitter(*n, particles_of(38, 0.75, 0.88f, { 1, 0 }, 180, { 0, 110 }, { r, 1.8f * r }, { 1.6f, 3.4f },
                             { 0.55f, 0.42f, 0.28f, 1.0f }, { 0.3f, 0.22f, 0.13f, 0.0f }));
    emitter(*n, particles_of(30, 1.1, 0.7f, { 1, 0 }, 180, { 0, -8 }, { 0.7f * r, r }, { 2.6f, 5.0f },
                             { 0.78f, 0.7f, 0.58f, 0.7f }, { 0.55f, 0.48f, 0.4f, 0.0f }));
    expand_and_fade(*disc(*n, 12, 18, { 1.0f, 0.85f, 0.4f, 0.95f }), 1.8f, 0.3, true);
    free_after_lifetime(*n, 1.6);

    // The caster's own quake marks the monsters and the other players; a replay marks the other
    // players (its caster among them), the local player and the monsters.
    std::vector<engine::Node2D*> stunned;
    if (fam.local) {
        stunned = fam.monsters_within(center, r);
        for (engine::Node2D* p : fam.group_within("remote_players", center, r))
            stunned.push_back(p);
    } else {
        stunned = fam.group_within("remote_players", center, r);
        std::vector<engine::Node2D*> me = fam.group_within("player", center, r);
        if (!me.empty()) stunned.push_back(me.front());
        for (engine::Node2D* m : fam.monsters_within(center, r))
            stunned.push_back(m);
    }
    for (engine::Node2D* target : stunned)
        stun_marker(target, stun_dur);
}

void stun_marker(engine::Node2D* target, double duration) {
    if (!target || !target->is_inside_tree() || target->is_queued_for_deletion()) return;
    duration = bounded("stun_duration", duration);
    engine::Node2D* n = holder(*target, { 0, -16 }, 14, "StunMarker");
    engine::Polygon2D* bolt = polygon(
        *n, { { -1, -5 }, { 2.5f, -1 }, { 0.7f, -1 }, { 2, 5 }, { -2.5f, 1 }, { -0.7f, 1 }, { -2, -5 } },
        { 1.0f, 0.92f, 0.3f });
    engine::Line2D* turning = ring(*n, 7, 12, 0.9f, { 1.0f, 0.95f, 0.55f, 0.85f });
    // Both repeat for the marker's whole life; the marker's timer cuts them off.
    auto& spin = turning->create_tween().set_loops(int(duration / 1.0) + 1);
    spin.tween_method<float>([turning](const float& a) { turning->set_rotation(a); }, 0.0f, float(2 * PI_D),
                             1.0);
    auto& pulse = bolt->create_tween().set_loops(int(duration / 0.4) + 1);
    const auto get = [bolt] { return bolt->scale(); };
    const auto set = [bolt](const Vec2& s) { bolt->set_scale(s); };
    pulse.tween_property<Vec2>(get, set, { 1.2f, 1.2f }, 0.2);
    pulse.tween_property<Vec2>(get, set, { 1.0f, 1.0f }, 0.2);
    free_after_lifetime(*n, duration);
}

} // namespace vandor::fx
