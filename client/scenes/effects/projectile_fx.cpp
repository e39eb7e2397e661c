// The players' shots: arrow, magic bolt, fire, ice, death and nature bolts, holy arrow, purify
// ray and arcane missile, with the impact bursts some leave on arrival. The target point is
// fixed at launch; d is the unit direction of flight (zero when the shot starts on its target)
// and p its perpendicular, and the shapes are built along them once, in the shot's own
// coordinates (only the arrow's node is turned).
#include "client/scenes/effects/effect_builders.hpp"
#include "client/scenes/effects/effect_shapes.hpp"
#include "engine/render/line_2d.hpp"
#include "engine/render/node_2d.hpp"
#include "engine/render/polygon_2d.hpp"

#include <tuple>

namespace vandor::fx {

namespace {

// What the shape code needs of a shot in flight. It is a plain value that doesn't own the node:
// the node lives in the tree, and fly frees it on arrival.
struct Shot {
    engine::Node2D* node { nullptr };
    Vec2 d, p;
};

// The node itself isn't turned, so shapes added to it must be laid out along d and p. When both
// ends are the same point d is zero, and whatever is built from d and p alone shrinks to the
// node's origin.
Shot launch(engine::Node2D& box, Vec2 from, Vec2 to, int z) {
    Shot s;
    s.node = holder(box, from, z, "Projectile");
    s.d = direction(from, to);
    s.p = perp(s.d);
    return s;
}

// A continuous trail of particles streaming back from the shot.
Emitter trail(int amount, double lifetime, Vec2 dir, float spread, Vec2 speed, Vec2 size, Color from,
              Color to) {
    // No gravity and no explosiveness, so the particles stream evenly. A caller that wants them to
    // sink, swirl or start in a disc changes the returned Emitter before handing it to emitter().
    return continuous(particles_of(amount, lifetime, 0, dir, spread, {}, speed, size, from, to));
}

// Flies the shot to its target; at arrival runs the stage (if any) and frees the shot either way.
void fly(const Shot& s, Vec2 to, float speed, std::function<void()> arrival) {
    // The callback keeps the node pointer and not the Shot, which is a local of the caller and
    // gone long before the arrival.
    engine::Node2D* n = s.node;
    flight(*n, to, speed, [n, arrival = std::move(arrival)] {
        // An empty function is allowed; the arrow passes nullptr. The arrival stage runs before
        // the node is queued for deletion.
        if (arrival) arrival();
        n->queue_free();
    });
}

// The glow-core-tail bolt of the fire, ice, death bolts and the arcane missile.
void bolt_body(const Shot& s, float glow_r, int glow_n, Color glow, float core_r, int core_n, Color core,
               float tail_len, float tail_w, Color tail) {
    disc(*s.node, glow_r, glow_n, glow);
    disc(*s.node, core_r, core_n, core);
    // Drawn from the centre back against the flight: a tail_len of 12 on a shot flying right ends
    // at (-12, 0).
    bar(*s.node, {}, s.d * -tail_len, tail_w, tail, 11);
}

// The one shot whose node is turned, so its shapes are plain coordinates along +x: shaft from -8
// to 0, head from 0 to 6. The node's origin is where they meet, so on arrival the tip is 6 px past
// the target.
void arrow(engine::Node2D& box, Vec2 from, Vec2 to) {
    Shot s = launch(box, from, to, 10);
    s.node->set_rotation(s.d.angle());
    const Color wood { 0.85f, 0.7f, 0.3f };
    bar(*s.node, { -8, 0 }, { 0, 0 }, 1.5f, wood);
    polygon(*s.node, { { 0, -2 }, { 6, 0 }, { 0, 2 } }, wood);
    fly(s, to, 400, nullptr);
}

void magic_bolt(engine::Node2D& box, Vec2 from, Vec2 to) {
    // An instant beam: two bars from the start to the target, gone after 0.22 s.
    const Vec2 span = to - from;
    // The wide, translucent bar lies at z 10 and the thin, bright one above it at z 11.
    for (auto [w, c, z] : { std::tuple { 3.5f, Color { 0.5f, 0.2f, 0.9f, 0.4f }, 10 },
                            std::tuple { 1.0f, Color { 0.85f, 0.6f, 1.0f }, 11 } }) {
        engine::Line2D* beam = bar(box, {}, span, w, c, z);
        beam->set_name("MagicBolt");
        // The bar's points run from zero to the span, so the node has to stand at the start; with
        // world points in the bar the offset would be added twice.
        beam->set_position(from);
        Anim(*beam).opacity(0, 0.22).then_free();
    }
}

} // namespace

// The name must match exactly, case included. An unknown or empty name gives nullopt, which the
// caller has to handle before it can call projectile.
std::optional<Projectile> projectile_named(std::string_view name) {
    // Built once, on the first call. The views point at string literals, which last as long as the
    // program.
    static const std::pair<std::string_view, Projectile> names[] = {
        { "arrow", Projectile::Arrow },          { "magic_bolt", Projectile::MagicBolt },
        { "fire_bolt", Projectile::FireBolt },   { "holy_arrow", Projectile::HolyArrow },
        { "purify_ray", Projectile::PurifyRay }, { "ice_bolt", Projectile::IceBolt },
        { "death_bolt", Projectile::DeathBolt }, { "nature_blast", Projectile::NatureBlast },
    };
    for (const auto& [n, kind] : names)
        if (n == name) return kind;
    return std::nullopt;
}

// Each case launches a shot, hangs its shapes on the node and passes fly the stage to run at the
// target. Those stages run after this function has returned, so they capture fam, the token and
// the target by value.
void projectile(const FxFamily& fam, Projectile kind, Vec2 from, Vec2 to) {
    engine::Node2D* box = fam.container();
    if (!box) return;
    // Taken at launch, so that the arrival can tell whether it still belongs to the same state of
    // the scene; read on arrival, it would have nothing older to be compared with.
    const int token = fam.token();
    switch (kind) {
    case Projectile::Arrow:
        arrow(*box, from, to);
        return;
    case Projectile::MagicBolt:
        magic_bolt(*box, from, to);
        return;
    case Projectile::FireBolt: {
        Shot s = launch(*box, from, to, 12);
        bolt_body(s, 7, 12, { 1.0f, 0.3f, 0.0f, 0.35f }, 4, 12, { 1.0f, 0.55f, 0.0f }, 12, 3.5f,
                  { 1.0f, 0.2f, 0.0f, 0.55f });
        // The caster always sees its own burst; a replay stops at a floor change.
        fly(s, to, 380, [fam, token, to] {
            // With a stale token the local copy still bursts and a replay doesn't. The holy,
            // purify, ice and death arrivals below are stricter and drop their burst in both
            // cases.
            if (fam.local || fam.valid(token)) fam.burst(to, "fire", "attack_impact", 0);
        });
        return;
    }
    case Projectile::HolyArrow: {
        Shot s = launch(*box, from, to, 12);
        const Vec2 d = s.d, p = s.p;
        // Two nested arrowheads: flying right, the faint outer one has its tip at (12, 0) and its
        // base at (-4, ±8), the solid inner one its tip at (8, 0) and its base at (-1, ±3.5).
        polygon(*s.node, { d * 12, d * -4 + p * 8, d * -4 - p * 8 }, { 0.15f, 1.0f, 0.45f, 0.28f });
        polygon(*s.node, { d * 8, d * -1 + p * 3.5f, d * -1 - p * 3.5f }, { 0.2f, 1.0f, 0.48f });
        bar(*s.node, {}, d * -13, 2.0f, { 0.35f, 1.0f, 0.58f, 0.9f });
        bar(*s.node, {}, d * -7, 5.0f, { 0.1f, 0.85f, 0.38f, 0.4f });
        // The particles are for the caster's copy; a replay flies the same shapes without them.
        if (fam.local)
            emitter(*s.node, trail(10, 0.35, -d, 28, { 18, 42 }, { 1.2f, 2.8f }, { 0.4f, 1.0f, 0.6f, 1.0f },
                                   { 0.1f, 0.75f, 0.35f, 0.0f }));
        fly(s, to, 420, [fam, token, to] {
            if (fam.valid(token)) fam.burst(to, "holy", "attack_impact", 0);
        });
        return;
    }
    case Projectile::PurifyRay: {
        Shot s = launch(*box, from, to, 12);
        const Vec2 d = s.d, p = s.p;
        // A long needle rather than a head: the tip is 7 px ahead, the base 14 px behind and 9 px
        // across.
        polygon(*s.node, { d * 7, d * -14 + p * 4.5f, d * -14 - p * 4.5f }, { 0.92f, 0.96f, 1.0f, 0.45f });
        polygon(*s.node, { d * 5, d * -12 + p * 2, d * -12 - p * 2 }, { 1.0f, 1.0f, 1.0f });
        bar(*s.node, {}, d * -18, 4.5f, { 0.85f, 0.92f, 1.0f, 0.55f });
        // Unlike the holy arrow's, this trail isn't limited to the caster's copy.
        emitter(*s.node, trail(14, 0.45, -d, 50, { 14, 38 }, { 1.0f, 2.4f }, { 1.0f, 1.0f, 1.0f, 1.0f },
                               { 0.85f, 0.92f, 1.0f, 0.0f }));
        fly(s, to, 520, [fam, token, to] {
            if (fam.valid(token)) purify_burst(fam, to);
        });
        return;
    }
    case Projectile::IceBolt: {
        Shot s = launch(*box, from, to, 12);
        bolt_body(s, 7, 12, { 0.35f, 0.65f, 1.0f, 0.35f }, 4, 12, { 0.7f, 0.9f, 1.0f }, 12, 3.5f,
                  { 0.3f, 0.55f, 1.0f, 0.55f });
        if (fam.local)
            emitter(*s.node, trail(8, 0.3, -s.d, 25, { 15, 35 }, { 1.0f, 2.5f }, { 0.6f, 0.85f, 1.0f, 1.0f },
                                   { 0.4f, 0.7f, 1.0f, 0.0f }));
        fly(s, to, 380, [fam, token, to] {
            // One test guards both effects, so the burst and the shatter appear together or not at
            // all.
            if (!fam.valid(token)) return;
            fam.burst(to, "ice", "attack_impact", 0);
            ice_shatter(fam, to);
        });
        return;
    }
    case Projectile::DeathBolt: {
        Shot s = launch(*box, from, to, 12);
        bolt_body(s, 8, 12, { 0.35f, 0.1f, 0.5f, 0.4f }, 4.5f, 12, { 0.6f, 0.2f, 0.8f }, 14, 4.0f,
                  { 0.25f, 0.05f, 0.4f, 0.6f });
        if (fam.local) {
            Emitter e = trail(10, 0.35, -s.d, 30, { 12, 30 }, { 1.0f, 2.8f }, { 0.5f, 0.15f, 0.7f, 1.0f },
                              { 0.2f, 0.05f, 0.3f, 0.0f });
            // trail() sets no gravity, so it is added here: a positive y makes the dark particles
            // sink as they fall behind.
            e.gravity = { 0, 25 };
            emitter(*s.node, e);
        }
        fly(s, to, 350, [fam, token, to] {
            if (!fam.valid(token)) return;
            fam.burst(to, "death", "attack_impact", 0);
            death_burst(fam, to);
        });
        return;
    }
    case Projectile::NatureBlast: {
        Shot s = launch(*box, from, to, 12);
        // Two round discs without a tail, so the body looks the same whichever way it flies.
        disc(*s.node, 9, 16, { 0.1f, 0.65f, 0.15f, 0.25f });
        disc(*s.node, 5, 16, { 0.4f, 1.0f, 0.3f });
        // The orbit is a little smaller in the replay; the trail is the caster's alone.
        Emitter orbit = trail(fam.local ? 12 : 10, fam.local ? 0.45 : 0.4, { 0, -1 }, 180,
                              { 8, fam.local ? 22.0f : 20.0f }, { 1.5f, 3.0f }, { 0.25f, 1.0f, 0.4f, 1.0f },
                              { 0.6f, 0.9f, 0.2f, 0.0f });
        // A slight upward pull; with the spread of 180 and a start up to 6 px from the centre, the
        // particles surround the shot instead of trailing it.
        orbit.gravity = { 0, -8 };
        orbit.emission_radius = 6;
        emitter(*s.node, orbit);
        if (fam.local)
            emitter(*s.node, trail(6, 0.25, -s.d, 15, { 20, 40 }, { 1.0f, 2.0f },
                                   { 0.15f, 0.85f, 0.3f, 0.8f }, { 0.05f, 0.5f, 0.1f, 0.0f }));
        // No token test here, so the burst is asked for on arrival in the caster's copy and in a
        // replay alike.
        fly(s, to, 320, [fam, to] { fam.burst(to, "nature", "attack_impact", 0); });
        return;
    }
    }
}

// Apart from projectile() because it carries a radius, which its arrival stage hands on; no name
// in projectile_named leads here.
void arcane_missile(const FxFamily& fam, Vec2 from, Vec2 to, float radius_px) {
    engine::Node2D* box = fam.container();
    if (!box) return;
    const int token = fam.token();
    Shot s = launch(*box, from, to, 12);
    bolt_body(s, 6.5f, 14, { 0.55f, 0.4f, 1.0f, 0.45f }, 3.5f, 12, { 0.85f, 0.78f, 1.0f }, 14, 4.5f,
              { 0.45f, 0.3f, 0.95f, 0.55f });
    Emitter spiral = trail(16, 0.4, -s.d, 90, { 30, 55 }, { 1.0f, 2.2f }, { 0.55f, 0.4f, 1.0f, 1.0f },
                           { 0.3f, 0.55f, 1.0f, 0.0f });
    // A range from negative to positive bends some particles one way and some the other, so the
    // trail swirls to both sides.
    spiral.tangential_min = -45;
    spiral.tangential_max = 45;
    emitter(*s.node, spiral);
    const float r = bounded_radius_px(radius_px);
    fly(s, to, 380, [fam, token, to, r] {
        if (fam.valid(token)) arcane_burst(fam, to, r);
    });
}

void ice_shatter(const FxFamily& fam, Vec2 q) {
    engine::Node2D* box = fam.container();
    if (!box) return;
    std::vector<Vec2> pts;
    // Fourteen corners at even angles, with radii between 8 and 10 px, make a slightly ragged
    // disc.
    for (int k = 0; k < 14; ++k)
        pts.push_back(at_angle(TAU_D * k / 14) * float(9 + (rand01() - 0.5) * 2));
    engine::Polygon2D* patch = polygon(*box, pts, { 0.55f, 0.85f, 1.0f, 0.45f }, 9);
    patch->set_name("FrostPatch");
    patch->set_position(q);
    // The outline needs its first point again to close; this comes after the polygon is built,
    // which has no need of a repeated corner. The outline is a child of the patch, so the same
    // local points fit it.
    pts.push_back(pts.front());
    polyline(*patch, pts, 1.0f, { 0.85f, 1.0f, 1.0f, 0.85f });
    // The frost stays after the crystals: they are gone at 0.4 s, the patch at 1.2 + 0.4 = 1.6 s.
    // That is why the crystals hang on the container and not on the patch.
    fade_after(*patch, 1.2, 0.4);
    for (int i = 0; i < 8; ++i) {
        const Vec2 e = at_angle(TAU_D * i / 8 + 0.3 * rand01());
        const Vec2 p = perp(e);
        // A kite pointing outwards, 4 px ahead and 2 px behind its middle. It flies 14 to 22 px
        // from q, in world points, and spins up to two turns on the way.
        engine::Polygon2D* crystal =
            polygon(*box, { e * 4, p * 1.5f, e * -2, p * -1.5f }, { 0.75f, 0.95f, 1.0f, 0.95f }, 12);
        crystal->set_name("Crystal");
        crystal->set_position(q);
        Anim(*crystal)
            .position(q + e * float(14 + 8 * rand01()), 0.4, 0, Trans::Quad, Ease::Out)
            .rotation(float(rand01() * 2 * TAU_D), 0.4)
            .opacity(0, 0.4)
            .then_free();
    }
}

void death_burst(const FxFamily& fam, Vec2 q) {
    engine::Node2D* box = fam.container();
    if (!box) return;
    engine::Node2D* n = holder(*box, q, 13, "DeathBurst");
    // The fragments have no end of their own and go with this holder. One second covers their 0.15
    // + 0.5 = 0.65 s and the smoke's lifetime of 0.85 s.
    free_after_lifetime(*n, 1.0);
    expand_and_fade(*ring(*n, 6, 32, 2.4f, { 0.45f, 0.15f, 0.65f, 0.95f }), 2.8f, 0.45);
    for (int i = 0; i < 8; ++i) {
        const Vec2 e = at_angle(TAU_D * i / 8 + 0.3 * rand01());
        // A splinter with its tip 3 px out and two back corners 2.4 rad (about 137 degrees) to
        // either side of it.
        engine::Polygon2D* frag = polygon(*n, { e * 3, e.rotated(2.4f) * 2.5f, e.rotated(-2.4f) * 2.5f },
                                          { 0.85f, 0.78f, 0.65f, 0.95f }, 13);
        // The fragments are children of the holder, so their goals are offsets from it; adding q,
        // as the crystals do, would count the position twice.
        Anim(*frag)
            .position(e * float(16 + 10 * rand01()), 0.5, 0, Trans::Quad, Ease::Out)
            .rotation(float(rand01() * 2 * TAU_D), 0.5)
            .opacity(0, 0.5, 0.15);
    }
    // Smoke.
    emitter(*n, particles_of(14, 0.85, 0.7f, { 0, -1 }, 60, { 0, -18 }, { 14, 35 }, { 1.8f, 3.6f },
                             { 0.45f, 0.15f, 0.65f, 1.0f }, { 0.2f, 0.05f, 0.3f, 0.0f }));
}

void purify_burst(const FxFamily& fam, Vec2 q) {
    engine::Node2D* box = fam.container();
    if (!box) return;
    engine::Node2D* n = holder(*box, q, 13, "PurifyBurst");
    // Just past the longest tween, the ring's 0.4 s; the arms take 0.32 s and the flash 0.18 s.
    free_after_lifetime(*n, 0.45);
    expand_and_fade(*ring(*n, 5, 32, 2.4f, { 1.0f, 1.0f, 1.0f, 0.95f }), 3.0f, 0.4);
    for (Vec2 d : { Vec2 { 1, 0 }, Vec2 { -1, 0 }, Vec2 { 0, 1 }, Vec2 { 0, -1 } }) {
        engine::Line2D* b = bar(*n, d * 1.5f, d * 6, 1.6f, { 1.0f, 1.0f, 1.0f, 0.9f });
        // The move is added to the points the bar already has: an arm from 1.5 to 6 px ends up
        // from 7.5 to 12 px out.
        Anim(*b).position(d * 6, 0.32, 0, Trans::Quad, Ease::Out).opacity(0, 0.32);
    }
    engine::Polygon2D* flash = disc(*n, 8, 16, { 1.0f, 1.0f, 1.0f, 0.9f });
    Anim(*flash).colour_alpha(0, 0.18).scale({ 1.6f, 1.6f }, 0.18, 0, Trans::Linear);
}

void arcane_burst(const FxFamily& fam, Vec2 q, float /*radius_px*/) {
    engine::Node2D* box = fam.container();
    if (!box) return;
    engine::Node2D* n = holder(*box, q, 13, "ArcaneBurst");
    ring(*n, 11, 32, 1.8f, { 0.55f, 0.4f, 1.0f, 0.95f });
    // Two equal triangles, the second turned by 30 degrees, make a six-pointed figure. The first
    // corner of the one is straight up at (0, -9), that of the other at about (4.5, -7.8).
    for (double turn : { 0.0, PI_D / 6 }) {
        Vec2 corner[3];
        for (int k = 0; k < 3; ++k)
            corner[k] = at_angle(-PI_D / 2 + TAU_D * k / 3 + turn) * 9;
        // The modulo joins the third corner back to the first and so closes the triangle.
        for (int k = 0; k < 3; ++k)
            bar(*n, corner[k], corner[(k + 1) % 3], 1.4f, { 0.85f, 0.78f, 1.0f, 0.9f });
    }
    disc(*n, 5, 16, { 1.0f, 1.0f, 1.0f, 0.95f });
    for (int i = 0; i < 8; ++i) {
        const Vec2 e = at_angle(TAU_D * i / 8 + 0.2 * rand01());
        bar(*n, e * 3, e * float(10 + 6 * rand01()), 1.4f, { 0.65f, 0.5f, 1.0f, 0.9f });
    }
    // Starts at 0.4 of its size and springs to full in 0.18 s. The turn of 108 degrees ends at 0.5
    // s and the fade at 0.2 + 0.4 = 0.6 s, so the figure is still turning for most of its fade.
    n->set_scale({ 0.4f, 0.4f });
    Anim(*n)
        .scale({ 1, 1 }, 0.18, 0, Trans::Back, Ease::Out)
        .rotation(float(0.6 * PI_D), 0.5)
        .opacity(0, 0.4, 0.2)
        .then_free();
}

} // namespace vandor::fx
