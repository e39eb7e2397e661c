// The support spells' visuals: vital heal, energy heal, divine heal (basic and grand), the
// conjure burst, the armour ring that rides on its wearer, and the nature companion heal (leaves
// floating from the caster to the companion, then a nature burst on it; the caster's copy only).
#include "client/scenes/effects/effect_builders.hpp"
#include "client/scenes/effects/effect_shapes.hpp"
#include "engine/render/line_2d.hpp"
#include "engine/render/node_2d.hpp"
#include "engine/render/polygon_2d.hpp"

namespace vandor::fx {

namespace {

// The flash-and-rings burst that the vital, energy, conjure and nature heals share.
struct RingBurst {
    // The callers fill this struct by position, so a field added or moved here must be added or
    // moved in each of the four initialisers below.
    const char* name;
    int z;
    float flash_r;
    int flash_n;
    Color flash;
    float flash_to;
    // Whether the flash is created before the rings or after them, and so comes earlier or later
    // among the holder's children.
    bool flash_first;
    // Must not exceed 3: ring_burst indexes ring_colors with the ring's number and makes no check.
    // A burst with one ring reads just the first colour.
    int rings;
    float ring_r;
    float ring_w;
    Color ring_colors[3];
    // Ring i starts i times this delay after the first: 0.06 with three rings gives starts at 0,
    // 0.06 and 0.12 s.
    double ring_delay;
    float ring_to;
    double ring_time;
};

// Builds the flash and rings under a new holder and returns that holder so the caller can hang
// more on it. The rings free themselves, but nothing here ends the holder: the caller must give it
// a lifetime no shorter than the last ring's end, ring_delay * (rings - 1) + ring_time.
engine::Node2D* ring_burst(engine::Node2D& box, Vec2 center, const RingBurst& b) {
    engine::Node2D* n = holder(box, center, b.z, b.name);
    auto flash = [&] { expand_and_fade(*disc(*n, b.flash_r, b.flash_n, b.flash), b.flash_to, 0.3, true); };
    if (b.flash_first) flash();
    for (int i = 0; i < b.rings; ++i) {
        engine::Line2D* r = ring(*n, b.ring_r, 32, b.ring_w, b.ring_colors[i]);
        Anim(*r)
            .scale({ b.ring_to, b.ring_to }, b.ring_time, b.ring_delay * i, Trans::Quad, Ease::Out)
            .opacity(0, b.ring_time, b.ring_delay * i)
            .then_free();
    }
    if (!b.flash_first) flash();
    return n;
}

// Particles that set off upwards, since y grows downwards here. A negative gravity speeds them on
// up, a positive one pulls them back down, and a spread of 180 lets them leave in any direction.
Emitter rising(int amount, double lifetime, float explosiveness, float spread, float gravity, Vec2 speed,
               Vec2 size, Color from, Color to) {
    return particles_of(amount, lifetime, explosiveness, { 0, -1 }, spread, { 0, gravity }, speed, size, from,
                        to);
}

// The null test comes first, so a null node gives false. A node already queued for deletion is
// refused too, although it may still be in the tree.
bool can_carry(const engine::Node2D* n) { return n && n->is_inside_tree() && !n->is_queued_for_deletion(); }

} // namespace

void vital_heal(const FxFamily& fam, Vec2 center) {
    engine::Node2D* box = fam.container();
    if (!box) return;
    const Color warm { 1.0f, 0.78f, 0.3f, 0.95f };
    engine::Node2D* n = ring_burst(*box, center,
                                   { "VitalHeal",
                                     12,
                                     10,
                                     18,
                                     { 1.0f, 0.55f, 0.3f, 0.85f },
                                     1.5f,
                                     true,
                                     3,
                                     6,
                                     2.0f,
                                     { warm, { 1.0f, 0.42f, 0.25f, 0.85f }, warm },
                                     0.06,
                                     2.6f,
                                     0.5 });
    // Hung on the burst's holder, so the particles share its position and go when it goes.
    emitter(*n, rising(16, 1.1, 0.2f, 35, -22, { 14, 38 }, { 1.6f, 3.2f }, { 1.0f, 0.85f, 0.4f, 1.0f },
                       { 1.0f, 0.4f, 0.2f, 0.0f }));
    // Past the last ring, which ends at 2 * 0.06 + 0.5 = 0.62 s, and past the 1.1 s lifetime of
    // the particles. Lengthen this if either grows.
    free_after_lifetime(*n, 1.4);
}

void energy_heal(const FxFamily& fam, Vec2 center) {
    engine::Node2D* box = fam.container();
    if (!box) return;
    const Color cyan { 0.45f, 0.95f, 1.0f, 0.95f };
    engine::Node2D* n = ring_burst(*box, center,
                                   { "EnergyHeal",
                                     12,
                                     9,
                                     18,
                                     { 0.55f, 0.95f, 1.0f, 0.9f },
                                     1.5f,
                                     true,
                                     3,
                                     5,
                                     1.8f,
                                     { cyan, cyan, cyan },
                                     0.07,
                                     2.6f,
                                     0.5 });
    for (int i = 0; i < 8; ++i) {
        // Eight directions 45 degrees apart, each pushed on by up to 0.2 rad (about 11 degrees),
        // so the sparks look uneven but neighbours can't swap places.
        const Vec2 d = at_angle(i * 2 * PI_D / 8 + rand_range(0, 0.2));
        engine::Line2D* spark =
            bar(*n, d * 4, d * float(10 + rand_range(0, 4)), 1.2f, { 0.85f, 1.0f, 1.0f, 0.95f });
        // The sparks go out in turn: the last starts at 0.14 s and is dark at 0.44 s. They don't
        // free themselves but wait, invisible, for the holder to go.
        Anim(*spark).opacity(0, 0.3, 0.02 * i);
    }
    emitter(*n, rising(14, 1.0, 0.3f, 40, -25, { 14, 32 }, { 1.4f, 2.8f }, { 0.55f, 0.95f, 1.0f, 1.0f },
                       { 0.3f, 0.7f, 1.0f, 0.0f }));
    free_after_lifetime(*n, 1.3);
}

void conjure_burst(const FxFamily& fam, Vec2 pos) {
    engine::Node2D* box = fam.container();
    if (!box) return;
    const Color green { 0.55f, 0.95f, 0.45f, 0.95f };
    engine::Node2D* n = ring_burst(*box, pos,
                                   { "ConjureBurst",
                                     13,
                                     7,
                                     16,
                                     { 1.0f, 0.95f, 0.55f, 0.85f },
                                     1.5f,
                                     false,
                                     1,
                                     6,
                                     1.8f,
                                     { green, green, green },
                                     0,
                                     2.5f,
                                     0.4 });
    // Spread 180 and a high explosiveness make this a puff in all directions rather than a rising
    // stream, and the gravity of 8 lets it sink slightly.
    emitter(*n, rising(18, 0.65, 0.85f, 180, 8, { 18, 42 }, { 1.4f, 2.6f }, { 1.0f, 0.98f, 0.55f, 1.0f },
                       { 0.45f, 0.85f, 0.35f, 0.0f }));
    free_after_lifetime(*n, 0.85);
}

void nature_burst(const FxFamily& fam, Vec2 pos) {
    engine::Node2D* box = fam.container();
    if (!box) return;
    const Color green { 0.4f, 1.0f, 0.45f, 0.95f };
    engine::Node2D* n = ring_burst(*box, pos,
                                   { "NatureBurst",
                                     13,
                                     7,
                                     16,
                                     { 0.85f, 1.0f, 0.85f, 0.9f },
                                     1.6f,
                                     false,
                                     1,
                                     5,
                                     2.2f,
                                     { green, green, green },
                                     0,
                                     2.6f,
                                     0.4 });
    // Gone with its last tween, the ring's.
    free_after_lifetime(*n, 0.4);
}

// Both tiers get the halo, core, cross and particles, in two sizes; the grand tier goes on to add
// a beam from above and six falling feathers. The shapes under the first holder have no end of
// their own and rely on its lifetime.
void divine_heal(const FxFamily& fam, Vec2 center, const std::string& tier) {
    engine::Node2D* box = fam.container();
    if (!box) return;
    // The match is exact: any other string, an empty one included, gives the basic heal.
    const bool grand = tier == "grand";
    // h is the radius of the halo, c half the height of the cross. The basic cross is 28 px tall
    // and, at 0.7 of that, 19.6 px wide; the grand one is 44 by 30.8 px.
    const float h = grand ? 14 : 10, c = grand ? 22 : 14;
    engine::Node2D* n = holder(*box, center, 12, "DivineHeal");
    engine::Polygon2D* halo = disc(*n, h, 24, { 1.0f, 0.92f, 0.45f, 0.55f });
    engine::Polygon2D* core = disc(*n, 0.55f * h, 16, { 1.0f, 1.0f, 0.92f, 0.95f });
    const Color cross { 1.0f, 0.96f, 0.65f, 0.9f };
    engine::Polygon2D* vertical =
        polygon(*n, { { -1.5f, -c }, { 1.5f, -c }, { 1.5f, c }, { -1.5f, c } }, cross);
    engine::Polygon2D* horizontal = polygon(
        *n, { { -0.7f * c, -1.5f }, { 0.7f * c, -1.5f }, { 0.7f * c, 1.5f }, { -0.7f * c, 1.5f } }, cross);
    engine::Line2D* halo_ring = ring(*n, h, 32, 1.4f, { 1.0f, 0.95f, 0.55f, 0.95f });
    emitter(*n, rising(grand ? 18 : 12, 1.1, 0.2f, 30, -28, { 16, 38 }, { 1.4f, 2.8f },
                       { 1.0f, 0.96f, 0.55f, 1.0f }, { 1.0f, 0.85f, 0.3f, 0.0f }));
    // Applied to the holder, so it carries all the shapes at once, while the fades below run on
    // the single shapes with their own delays.
    pop_in(*n, 0.5f, 0.18);
    expand_and_fade(*halo_ring, 1.8f, 0.45);
    Anim(*halo).colour_alpha(0, 0.32, 0.08);
    Anim(*core).colour_alpha(0, 0.28, 0.08);
    Anim(*vertical).colour_alpha(0, 0.28, 0.1);
    Anim(*horizontal).colour_alpha(0, 0.28, 0.1);
    // The slowest fade is the ring's 0.45 s; halo, core and cross are dark by 0.4 s. Even the
    // shorter lifetime leaves them room to finish.
    free_after_lifetime(*n, grand ? 0.75 : 0.55);
    if (!grand) return;

    // A holder of its own, one z step below the cross, so that the slam moves the beam and leaves
    // the halo and cross alone.
    engine::Node2D* beam = holder(*box, center, 11, "DivineBeam");
    const struct {
        float top, bottom, fade;
        Color c;
    } bands[] = { { 9, 4, 0.22f, { 1.0f, 0.92f, 0.45f, 0.4f } },
                  { 4.5f, 2, 0.2f, { 1.0f, 0.98f, 0.78f, 0.7f } },
                  { 1.5f, 0.6f, 0.18f, { 1.0f, 1.0f, 0.96f, 0.95f } } };
    // Three nested bands, wide at the top, 100 px up, and narrow at the centre: the outer tapers
    // from 18 to 8 px, the innermost from 3 to 1.2 px. The inner ones are more opaque and fade
    // sooner; the last is dark at 0.15 + 0.22 = 0.37 s.
    for (const auto& b : bands) {
        engine::Polygon2D* q =
            polygon(*beam, { { -b.top, -100 }, { b.top, -100 }, { b.bottom, 0 }, { -b.bottom, 0 } }, b.c);
        Anim(*q).colour_alpha(0, b.fade, 0.15);
    }
    slam(*beam, 0.1);
    free_after_lifetime(*beam, 0.55);

    for (int i = 0; i < 6; ++i) {
        std::vector<Vec2> ellipse;
        for (int k = 0; k < 12; ++k) {
            const Vec2 u = at_angle(2 * PI_D * k / 12);
            ellipse.push_back({ u.x * 3.5f, u.y * 1.5f });
        }
        // The feathers hang on the container, not on either holder, so their positions are world
        // points and they must free themselves.
        engine::Polygon2D* feather = polygon(*box, ellipse, { 1.0f, 0.98f, 0.85f, 0.9f }, 13);
        feather->set_name("Feather");
        const Vec2 at = center + Vec2 { float(rand_range(-11, 11)), float(-22 + rand_range(0, 4)) };
        const float a = float(rand_range(-0.6, 0.6));
        feather->set_position(at);
        feather->set_rotation(a);
        const float to_y = center.y - 4;
        const float to_x = at.x + float(rand_range(-6, 6));
        // Fall and drift are separate tweens because their lengths differ: the fall takes 0.28 to
        // 0.36 s, the drift 0.28 s. The fade is done at 0.28 s, so a slow feather ends its fall
        // unseen.
        Anim(*feather)
            .progress(
                [feather, y0 = at.y, to_y](float q) {
                    // Sets y and keeps the x the node has now, as the drift does the other way
                    // round; writing both would undo the other tween. Falling from 22 px above the
                    // centre to 4 px above it, a feather at q = 0.5 is 13 px above.
                    feather->set_position({ feather->position().x, y0 + (to_y - y0) * q });
                },
                0.28 + rand_range(0, 0.08))
            .progress(
                [feather, x0 = at.x, to_x](float q) {
                    feather->set_position({ x0 + (to_x - x0) * q, feather->position().y });
                },
                0.28)
            .rotation(a + float(rand_range(-0.8, 0.8)), 0.28)
            .opacity(0, 0.18, 0.1)
            .then_free();
    }
}

// Takes no FxFamily: the ring is built on the wearer itself, at its origin, and so follows it
// without any code to move it.
void armor_ring(engine::Node2D* target, double duration) {
    if (!can_carry(target)) return;
    // Must come before the uses below, which cast the duration to an int and work out the fade
    // from it.
    duration = bounded("duration", duration);
    engine::Node2D* n = holder(*target, {}, 11, "ArmorRing");
    for (int i = 0; i < 6; ++i) {
        // Each plate widens outwards, from 6 px across at radius 12 to 9 px at radius 16. The
        // first, at angle 0, has corners (12, ±3) and (16, ±4.5); the bright bar lies on its outer
        // edge.
        const Vec2 d = at_angle(i * 2 * PI_D / 6), p = perp(d);
        polygon(*n, { d * 12 + p * 3, d * 16 + p * 4.5f, d * 16 - p * 4.5f, d * 12 - p * 3 },
                { 0.78f, 0.62f, 0.3f, 0.85f });
        bar(*n, d * 16 + p * 4.5f, d * 16 - p * 4.5f, 0.9f, { 1.0f, 0.95f, 0.65f, 0.95f });
    }
    // The half step puts the studs at 30, 90, 150 degrees and so on, in the gaps between the
    // plates, at radius 14, the middle of their depth.
    for (int i = 0; i < 6; ++i)
        disc(*n, 1.2f, 8, { 0.92f, 0.78f, 0.4f })->set_position(at_angle((i + 0.5) * 2 * PI_D / 6) * 14);
    n->set_scale({ 0.3f, 0.3f });
    n->set_modulate({ 1, 1, 1, 0 });
    Anim(*n).scale({ 1, 1 }, 0.2, 0, Trans::Back, Ease::Out).opacity(1, 0.15);
    // One full turn every 4 s for its whole life.
    auto& spin = n->create_tween().set_loops(int(duration / 4.0) + 1);
    // 0 and a full turn look the same, so the loops join without a jump. The extra loop covers the
    // remainder: 10 s gives int(2.5) + 1 = 3 turns, 12 s of spin, which outlasts the ring.
    spin.tween_method<float>([n](const float& a) { n->set_rotation(a); }, 0.0f, float(2 * PI_D), 4.0);
    // It fades over its last 0.4 s but for 0.05 s; a ring shorter than that fades over its whole
    // life, so that it is gone by the end of it.
    const double wait = std::max(0.0, duration - 0.4);
    // For 10 s the fade runs from 9.6 to 9.95 s; for 0.2 s it starts at once and takes 0.2 s.
    fade_after(*n, wait, std::min(0.35, duration - wait));
}

void nature_companion_heal(const FxFamily& fam, Vec2 from_pos, engine::Node2D* target) {
    engine::Node2D* box = fam.container();
    if (!box || !can_carry(target)) return;
    engine::Node2D* pulse = holder(*box, from_pos, 12, "CompanionPulse");
    ring(*pulse, 6, 32, 1.8f, { 0.4f, 0.95f, 0.45f, 0.9f });
    expand_and_fade(*pulse, 2.4f, 0.4);
    const int token = fam.token();
    // The companion may be gone before a stage runs, so the stages hold a reference and ask it
    // again instead of keeping the raw pointer.
    engine::NodeRef<engine::Node2D> companion(target);
    for (int i = 0; i < 6; ++i)
        fam.stage(0.06 * i, token, [fam, from_pos, companion] {
            // A null check is enough here, as floating_leaf tests can_carry itself.
            if (engine::Node2D* t = companion.get()) floating_leaf(fam, from_pos, t);
        });
    // Timed to the first leaf, which leaves at 0 and lands after 0.25 + 0.3 = 0.55 s. The sixth
    // leaves at 0.3 s and lands at 0.85 s. The companion's position is read now, so the burst
    // appears where it stands at this moment.
    fam.stage(0.55, token, [fam, companion] {
        if (engine::Node2D* t = companion.get(); can_carry(t)) nature_burst(fam, t->global_position());
    });
}

void floating_leaf(const FxFamily& fam, Vec2 from_pos, engine::Node2D* target) {
    engine::Node2D* box = fam.container();
    if (!box || !can_carry(target)) return;
    std::vector<Vec2> leaf;
    for (int k = 0; k < 12; ++k) {
        const double a = k * 2 * PI_D / 12;
        // Points near the long axis are pushed out and the rest pulled in, which gives pointed
        // ends: 0 degrees lands at (3.75, 0), 90 degrees at (0, 0.75).
        const float s = std::abs(std::sin(a)) < 0.6 ? 3.75f : 1.5f;
        leaf.push_back(Vec2 { float(std::cos(a)), float(std::sin(a) / 2) } * s);
    }
    engine::Polygon2D* n = polygon(*box, leaf, { 0.45f, 0.95f, 0.4f, 0.95f }, 12);
    n->set_name("Leaf");
    n->set_position(from_pos + Vec2 { float(rand_range(-3, 3)), float(rand_range(-3, 3)) });
    n->set_rotation(float(rand_range(0, 2 * PI_D)));
    // Read once at launch; the leaf doesn't follow a companion that moves during its 0.55 s
    // flight.
    const Vec2 end = target->global_position();
    const Vec2 u = perp(direction(from_pos, end));
    const float side = rand01() > 0.5 ? 1.0f : -1.0f;
    // The midpoint is moved 8 to 14 px off the straight line, to either side at random: from (0,
    // 0) to (100, 0) the leaf passes x = 50 at y between 8 and 14 or between -8 and -14. If both
    // ends are the same point, u is zero and there is no bend.
    const Vec2 mid = (from_pos + end) * 0.5f + u * float(8 + rand_range(0, 6)) * side;
    // Two legs that join at 0.25 s: the first slows into the bend, the second speeds up out of it.
    // The half turn spans both.
    Anim(*n)
        .position(mid, 0.25, 0, Trans::Quad, Ease::Out)
        .rotation(n->rotation() + float(PI_D), 0.55)
        .position(end, 0.3, 0.25, Trans::Quad, Ease::In)
        .then_free();
}

} // namespace vandor::fx
