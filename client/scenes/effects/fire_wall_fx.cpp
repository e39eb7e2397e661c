// Fire vortex (a spinning flame flower at the centre, embers, and a scatter of short fire pillars
// over the area) and electric wall (an electric pillar on each wall tile, with crackling arcs
// between neighbours for the wall's length). The wall's blocking and its translucent squares are
// the world's, from the server's wall_placed; this is the visual alone.
#include "client/scenes/effects/effect_bounds.hpp"
#include "client/scenes/effects/effect_builders.hpp"
#include "client/scenes/effects/effect_shapes.hpp"
#include "common/tile_rules.hpp"
#include "engine/render/line_2d.hpp"
#include "engine/render/node_2d.hpp"
#include "engine/render/polygon_2d.hpp"

namespace vandor::fx {

void fire_vortex(const FxFamily& fam, Vec2 center, float radius_px, int pillar_count) {
    engine::Node2D* box = fam.container();
    if (!box) return;
    // The radius and the count are bounded before use, since the count sets how many stages are
    // queued and the radius sizes the scatter and the ember speeds.
    const float r = bounded_radius_px(radius_px);
    pillar_count = bounded_count("pillar_count", pillar_count);
    radius_ring(fam, center, r, 0.85);
    engine::Node2D* vortex = holder(*box, center, 12, "FireVortex");
    const Color flame[3] = { { 1.0f, 0.45f, 0.1f, 0.85f },
                             { 1.0f, 0.65f, 0.18f, 0.8f },
                             { 1.0f, 0.92f, 0.3f, 0.75f } };
    for (int s = 0; s < 3; ++s)
        for (int i = 0; i < 6; ++i) {
            // Six petals stand 60 degrees apart, and each layer is turned 20 degrees further than
            // the one before. Their lengths l are 18, 14 and 10 px, with the tip at 1.3 l, so the
            // outer tips reach 23.4 px whatever the radius.
            const Vec2 d = at_angle(i * 2 * PI_D / 6 + s * PI_D / 9), p = perp(d);
            const float l = 18.0f - 4.0f * float(s);
            polygon(*vortex, { {}, d * l + p * 4, d * (1.3f * l), d * l - p * 4 }, flame[s]);
        }
    disc(*vortex, 8, 16, { 1.0f, 1.0f, 0.85f, 0.95f });
    // The fade waits 0.2 s and takes 0.55 s, which makes it the last to end: the flower is freed
    // at 0.75 s, after a turn of 270 degrees.
    Anim(*vortex)
        .rotation(float(1.5 * PI_D), 0.55)
        .scale({ 1.4f, 1.4f }, 0.5, 0, Trans::Quad, Ease::Out)
        .opacity(0, 0.55, 0.2)
        .then_free();

    // One token serves all the pillars, so a change of session drops those that have not yet
    // risen.
    const int token = fam.token();
    for (int i = 0; i < pillar_count; ++i) {
        const Vec2 foot = random_in_disc(center, r);
        // Pillar 10 rises between 0.40 and 0.45 s. Its foot is drawn from the generator now and
        // captured by value, as the closure outlives this loop.
        fam.stage(0.04 * i + rand_range(0, 0.05), token, [fam, foot] { fire_pillar(fam, foot); });
    }

    // The embers have a holder of their own because the flower spins and is freed at 0.75 s,
    // before their 1.1 s lifetime is over.
    engine::Node2D* embers = holder(*box, center, 13, "VortexEmbers");
    emitter(*embers, particles_of(32, 1.1, 0.75f, { 0, -1 }, 80, { 0, -38 }, { 0.5f * r, 0.9f * r },
                                  { 1.4f, 2.8f }, { 1.0f, 0.85f, 0.3f, 1.0f }, { 0.7f, 0.2f, 0.05f, 0.0f }));
    free_after_lifetime(*embers, 1.5);
}

void fire_pillar(const FxFamily& fam, Vec2 ground) {
    engine::Node2D* box = fam.container();
    if (!box) return;
    engine::Node2D* n = holder(*box, ground, 12, "FirePillar");
    engine::Polygon2D* outer = polygon(*n, { { -7, 4 }, { 7, 4 }, { 5, -22 }, { 0, -32 }, { -5, -22 } },
                                       { 1.0f, 0.4f, 0.1f, 0.85f });
    engine::Polygon2D* middle = polygon(
        *n, { { -4, 3 }, { 4, 3 }, { 2.5f, -18 }, { 0, -26 }, { -2.5f, -18 } }, { 1.0f, 0.68f, 0.22f, 0.9f });
    engine::Polygon2D* core =
        polygon(*n, { { -1.5f, 2 }, { 1.5f, 2 }, { 0.8f, -14 }, { 0, -20 }, { -0.8f, -14 } },
                { 1.0f, 1.0f, 0.55f, 0.95f });
    // Sparks.
    emitter(*n, particles_of(8, 0.55, 0, { 0, -1 }, 18, { 0, -30 }, { 14, 32 }, { 1.2f, 2.2f },
                             { 1.0f, 0.92f, 0.45f, 1.0f }, { 1.0f, 0.3f, 0.05f, 0.0f }));
    slam(*n, 0.1, 0.15f);
    // The three layers fade through their own colours, from 0.3 s on, and end at 0.60, 0.58 and
    // 0.56 s, the core first. The holder's opacity is left alone, so the sparks keep their
    // brightness until the holder goes at 0.85 s.
    Anim(*outer).colour_alpha(0, 0.3, 0.3);
    Anim(*middle).colour_alpha(0, 0.28, 0.3);
    Anim(*core).colour_alpha(0, 0.26, 0.3);
    free_after_lifetime(*n, 0.85);
}

// Keeps the order of the list, since electric_wall() joins tiles that follow each other in it.
// Duplicates are kept too.
std::vector<Vec2i> wall_tiles(const engine::Record& list) {
    std::vector<Vec2i> out;
    if (!list.is_array()) return out;
    namespace rec = engine::rec;
    // Far beyond any world, and far enough from the int range that tile centres stay exact.
    constexpr int FAR = 1 << 24;
    for (const engine::Record& t : list) {
        if (out.size() >= MAX_EFFECT_TILES) break;
        // An entry that is not a pair of numbers is skipped without counting towards the limit, so
        // [[1, 2], "x", [3, 4]] gives two tiles.
        if (!t.is_array() || t.size() != 2 || !t[0].is_number() || !t[1].is_number()) continue;
        out.push_back(
            { rec::clamp_int(rec::as_i(t[0]), -FAR, FAR), rec::clamp_int(rec::as_i(t[1]), -FAR, FAR) });
    }
    return out;
}

engine::Node2D* electric_pillar(engine::Node& parent, Vec2 pos) {
    engine::Node2D* n = holder(parent, pos, 12, "ElectricPillar");
    polygon(*n, { { -5, 4 }, { 5, 4 }, { 3, -16 }, { -3, -16 } }, { 0.4f, 0.75f, 1.0f, 0.55f });
    polygon(*n, { { -3, 4 }, { 3, 4 }, { 1.5f, -14 }, { -1.5f, -14 } }, { 0.65f, 0.92f, 1.0f, 0.85f });
    polygon(*n, { { -1, 4 }, { 1, 4 }, { 0.5f, -12 }, { -0.5f, -12 } }, { 1.0f, 1.0f, 1.0f });
    // The slam runs on a tween, which needs a node in the tree; under a parent outside it the
    // pillar simply stands at full height.
    if (n->is_inside_tree()) slam(*n, 0.1);
    return n;
}

void electric_wall(const FxFamily& fam, const std::vector<Vec2i>& tiles, double duration) {
    engine::Node2D* box = fam.container();
    if (!box) return;
    duration = bounded("duration", duration);
    // The holder sits at the container's origin, so tile centres can be used unchanged as
    // positions of pillars and arcs.
    engine::Node2D* wall = holder(*box, {}, 12, "ElectricWall");
    std::vector<Vec2> points;
    for (Vec2i t : tiles) {
        // The limit is applied here as well, because the list need not have come from
        // wall_tiles().
        if (points.size() >= MAX_EFFECT_TILES) break;
        points.push_back(cell_center(t));
        electric_pillar(*wall, points.back());
    }
    // Arcs between neighbours in the list (the two ends are not joined), each gap with a chance
    // of 0.4 at every tick, until the wall's time is up.
    every(*wall, 0.18, duration, [wall, points] {
        // Written as k + 1 < size because size() - 1 would wrap round on an empty list; no tiles
        // or a single one give no arcs.
        for (size_t k = 0; k + 1 < points.size(); ++k) {
            if (rand01() > 0.4) continue;
            const Vec2 a = points[k] + Vec2 { 0, -8 }, b = points[k + 1] + Vec2 { 0, -8 };
            // Two equal neighbours give a zero direction and so no sideways offset, and the arc
            // shrinks to a point.
            const Vec2 side = perp(direction(a, b));
            std::vector<Vec2> pts { a };
            // Four joints at fifths of the gap are each pushed up to 2 px sideways, while the ends
            // stay on the pillars. For tiles 16 px apart they lie 3.2, 6.4, 9.6 and 12.8 px along.
            for (int j = 1; j <= 4; ++j)
                pts.push_back(a + (b - a) * (float(j) / 5.0f) + side * float(rand_range(-2, 2)));
            pts.push_back(b);
            engine::Line2D* arc = polyline(*wall, std::move(pts), 1.4f, { 0.55f, 0.92f, 1.0f, 0.85f }, 13);
            arc->set_name("WallArc");
            // The fade lasts as long as one tick period, so the arcs of one tick are about gone
            // when the next are drawn.
            Anim(*arc).opacity(0, 0.18).then_free();
        }
    });
    // The last tick comes before the duration is reached and its arcs need 0.18 s, so the extra
    // 0.2 s lets them finish fading.
    free_after_lifetime(*wall, duration + 0.2);
}

} // namespace vandor::fx
