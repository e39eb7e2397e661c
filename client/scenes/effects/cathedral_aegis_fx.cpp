// Cathedral of light (a pillar of light on the caster, ten turning rays over the radius and a
// small dome over every player inside it) and aegis (a golden shockwave to the edge of the
// radius and a turning hexagonal shield on every player inside it). Domes and shields ride on
// their players.
#include "client/scenes/effects/effect_builders.hpp"
#include "client/scenes/effects/effect_shapes.hpp"
#include "engine/render/line_2d.hpp"
#include "engine/render/node_2d.hpp"
#include "engine/render/particles_2d.hpp"
#include "engine/render/polygon_2d.hpp"

namespace vandor::fx {

namespace {

// Who gets a dome or a shield: the other players within the radius, then the caster itself in
// the local copy; in a replay the caster is among the other players (on its tile's centre), and
// the local player follows when it is within the radius too.
std::vector<engine::Node2D*> allies_within(const FxFamily& fam, Vec2 c, float r) {
    std::vector<engine::Node2D*> out = fam.group_within("remote_players", c, r);
    if (fam.local) {
        if (engine::Node2D* me = fam.caster.get()) out.push_back(me);
    } else {
        for (engine::Node2D* p : fam.group_within("player", c, r))
            out.push_back(p);
    }
    return out;
}

bool can_carry(const engine::Node2D* ally) {
    return ally && ally->is_inside_tree() && !ally->is_queued_for_deletion();
}

} // namespace

void cathedral_of_light(const FxFamily& fam, Vec2 center, float radius_px) {
    if (!fam.container()) return;
    const float r = bounded_radius_px(radius_px);
    radius_ring(fam, center, r, 1.4);
    cathedral_pillar(fam, center);
    cathedral_rays(fam, center, r);
    for (engine::Node2D* ally : allies_within(fam, center, r))
        ally_dome(ally);
}

void cathedral_pillar(const FxFamily& fam, Vec2 pos) {
    engine::Node2D* box = fam.container();
    if (!box) return;
    engine::Node2D* n = holder(*box, pos, 14, "CathedralPillar");
    engine::Polygon2D* outer =
        polygon(*n, { { -16, -120 }, { 16, -120 }, { 7, 0 }, { -7, 0 } }, { 1.0f, 0.92f, 0.45f, 0.55f });
    engine::Polygon2D* middle =
        polygon(*n, { { -8, -120 }, { 8, -120 }, { 3.5f, 0 }, { -3.5f, 0 } }, { 1.0f, 0.98f, 0.78f, 0.85f });
    engine::Polygon2D* core =
        polygon(*n, { { -3, -120 }, { 3, -120 }, { 1.2f, 0 }, { -1.2f, 0 } }, { 1.0f, 1.0f, 0.98f, 1.0f });
    // Sparks rising until the pillar goes.
    emitter(*n, continuous(particles_of(28, 1.1, 0, { 0, -1 }, 18, { 0, -28 }, { 18, 48 }, { 1.4f, 2.8f },
                                        { 1.0f, 1.0f, 0.85f, 1.0f }, { 1.0f, 0.8f, 0.3f, 0.0f })));
    slam(*n, 0.1);
    Anim(*outer).colour_alpha(0, 0.5, 0.6);
    Anim(*middle).colour_alpha(0, 0.45, 0.6);
    Anim(*core).colour_alpha(0, 0.4, 0.6);
    free_after_lifetime(*n, 1.3);
}

void cathedral_rays(const FxFamily& fam, Vec2 center, float radius_px) {
    engine::Node2D* box = fam.container();
    if (!box) return;
    const float l = 0.95f * bounded_radius_px(radius_px);
    engine::Node2D* n = holder(*box, center, 11, "CathedralRays");
    for (int i = 0; i < 10; ++i) {
        const Vec2 d = at_angle(2 * PI_D * i / 10), p = perp(d);
        polygon(*n, { d * 4, d * l + p * 2.5f, d * l - p * 2.5f }, { 1.0f, 0.92f, 0.45f, 0.3f });
    }
    n->set_modulate({ 1, 1, 1, 0 });
    Anim(*n).opacity(1, 0.18).rotation(float(PI_D / 2), 1.2).opacity(0, 0.4, 0.85).then_free();
}

void ally_dome(engine::Node2D* ally) {
    if (!can_carry(ally)) return;
    engine::Node2D* n = holder(*ally, {}, 11, "AllyDome");
    std::vector<Vec2> arc;
    for (int k = 0; k <= 18; ++k)
        arc.push_back(at_angle(PI_D + PI_D * k / 18) * 11);
    // The arc runs from (-11, 0) over the top to (11, 0); the polygon closes along the flat base.
    polygon(*n, arc, { 1.0f, 0.92f, 0.45f, 0.22f });
    polyline(*n, arc, 1.4f, { 1.0f, 0.95f, 0.55f, 0.85f });
    engine::Polygon2D* spark = disc(*n, 2.5f, 8, { 1.0f, 1.0f, 0.92f, 0.95f });
    spark->set_position({ 0, -11 });
    n->set_scale({ 0.4f, 0.4f });
    n->set_modulate({ 1, 1, 1, 0 });
    Anim(*n)
        .scale({ 1, 1 }, 0.18, 0, Trans::Back, Ease::Out)
        .opacity(1, 0.12)
        .opacity(0, 0.35, 0.7)
        .then_free();
}

void aegis_burst(const FxFamily& fam, Vec2 center, float radius_px) {
    if (!fam.container()) return;
    const float r = bounded_radius_px(radius_px);
    radius_ring(fam, center, r, 0.9);
    aegis_shockwave(fam, center, r);
    for (engine::Node2D* ally : allies_within(fam, center, r))
        hex_shield(ally);
}

void aegis_shockwave(const FxFamily& fam, Vec2 center, float radius_px) {
    engine::Node2D* box = fam.container();
    if (!box) return;
    engine::Node2D* n = holder(*box, center, 11, "AegisShockwave");
    ring(*n, 8, 48, 3.4f, { 1.0f, 0.92f, 0.4f, 0.95f });
    ring(*n, 6.5f, 48, 1.4f, { 1.0f, 1.0f, 0.85f, 0.85f });
    // The whole node scales, line widths with it.
    expand_and_fade(*n, bounded_radius_px(radius_px) / 8, 0.42);
}

void hex_shield(engine::Node2D* ally) {
    if (!can_carry(ally)) return;
    engine::Node2D* n = holder(*ally, {}, 12, "HexShield");
    std::vector<Vec2> hex;
    for (int k = 0; k < 6; ++k)
        hex.push_back(at_angle(-PI_D / 2 + 2 * PI_D * k / 6) * 12);
    polygon(*n, hex, { 1.0f, 0.92f, 0.45f, 0.28f });
    for (int k = 0; k < 6; ++k)
        bar(*n, hex[size_t(k)], hex[size_t((k + 1) % 6)], 1.8f, { 1.0f, 0.95f, 0.55f, 0.95f });
    bar(*n, { 0, -5 }, { 0, 5 }, 1.4f, { 1.0f, 1.0f, 0.85f, 0.95f });
    bar(*n, { -3.5f, 0 }, { 3.5f, 0 }, 1.4f, { 1.0f, 1.0f, 0.85f, 0.95f });
    engine::Polygon2D* flash = disc(*n, 7, 16, { 1.0f, 1.0f, 0.95f, 0.85f });
    n->set_scale({ 0.3f, 0.3f });
    n->set_modulate({ 1, 1, 1, 0 });
    Anim(*flash).colour_alpha(0, 0.22).scale({ 1.6f, 1.6f }, 0.22, 0, Trans::Linear);
    Anim(*n)
        .scale({ 1, 1 }, 0.16, 0, Trans::Back, Ease::Out)
        .opacity(1, 0.1)
        .rotation(float(PI_D / 4), 1.0)
        .opacity(0, 0.3, 0.85)
        .then_free();
}

} // namespace vandor::fx
