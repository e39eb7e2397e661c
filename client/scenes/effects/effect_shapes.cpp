/*
 * Builds effect nodes under a given parent and sets them moving. The point helpers feed polygon()
 * and polyline(), which the disc, ring and bar shapes go through, while emitter() turns a
 * filled-in settings struct into a running particle node. Animations go through Anim, a
 * short-lived handle that adds tweens to the node's own tween, so the handle may be dropped as
 * soon as the calls are made. Shapes must be added, and start values set, before the animation
 * that moves them is started.
 */
#include "client/scenes/effects/effect_shapes.hpp"

#include "client/scenes/effects/effect_builders.hpp"
#include "client/scenes/effects/effect_life.hpp"
#include "engine/core/random.hpp"
#include "engine/core/timer.hpp"
#include "engine/core/tween.hpp"
#include "engine/render/line_2d.hpp"
#include "engine/render/node_2d.hpp"
#include "engine/render/particles_2d.hpp"
#include "engine/render/polygon_2d.hpp"

#include <numbers>

namespace vandor::fx {

using engine::CanvasItem;

double rand01() { return engine::rng().randf(); }
double rand_range(double lo, double hi) { return lo + (hi - lo) * rand01(); }

Vec2 random_in_disc(Vec2 c, float r) {
    const double phi = rand_range(0, 2 * std::numbers::pi);
    const double u = rand01();
    // The area within a radius grows with its square, so the square root keeps the points from
    // crowding the centre. For example u = 0.25 gives r / 2, and the disc of half the radius does
    // hold a quarter of the area.
    return c + at_angle(phi) * float(std::sqrt(u) * r);
}

// The first vertex is not repeated at the end: n = 4 gives (r, 0), (0, r), (-r, 0), (0, -r). A
// count of zero or less gives an empty list, and the max keeps a negative one from turning into a
// huge reserve.
std::vector<Vec2> disc_points(float r, int n) {
    std::vector<Vec2> out;
    out.reserve(size_t(std::max(n, 0)));
    for (int k = 0; k < n; ++k)
        out.push_back(at_angle(2.0 * std::numbers::pi * k / n) * r);
    return out;
}

std::vector<Vec2> ring_points(float r, int segments) {
    std::vector<Vec2> out = disc_points(r, segments);
    // The closing point makes 48 segments take 49 points; the test is needed because front() on an
    // empty vector is undefined.
    if (!out.empty()) out.push_back(out.front());
    return out;
}

// An empty node that carries position and draw level for the shapes put under it, so that they can
// be written around (0, 0) and scaled, turned or faded together.
engine::Node2D* holder(engine::Node& parent, Vec2 pos, int z, const char* name) {
    auto* n = parent.add<engine::Node2D>(name);
    n->set_position(pos);
    n->set_z_index(z);
    return n;
}

engine::Polygon2D* polygon(engine::Node& parent, std::vector<Vec2> points, Color c, int z) {
    auto* p = parent.add<engine::Polygon2D>("Shape");
    p->set_polygon(std::move(points));
    p->set_color(c);
    p->set_z_index(z);
    return p;
}

engine::Polygon2D* disc(engine::Node& parent, float r, int n, Color c, int z) {
    return polygon(parent, disc_points(r, n), c, z);
}

engine::Line2D* polyline(engine::Node& parent, std::vector<Vec2> points, float width, Color c, int z,
                         engine::LineStyle style) {
    auto* l = parent.add<engine::Line2D>("Line");
    l->set_points(std::move(points));
    l->set_width(width);
    l->set_default_color(c);
    l->set_line_style(style);
    l->set_z_index(z);
    return l;
}

engine::Line2D* ring(engine::Node& parent, float r, int segments, float width, Color c, int z) {
    return polyline(parent, ring_points(r, segments), width, c, z);
}

engine::Line2D* bar(engine::Node& parent, Vec2 a, Vec2 b, float width, Color c, int z) {
    return polyline(parent, { a, b }, width, c, z);
}

namespace {

// Two-colour ramps are asked for again and again with the same colours: each pair is made once.
std::shared_ptr<const engine::ColorRamp> shared_ramp(Color from, Color to) {
    struct Entry {
        Color from, to;
        std::shared_ptr<const engine::ColorRamp> ramp;
    };
    // Entries stay for the life of the program and are found by a linear search with exact colour
    // comparison, which suits a small, fixed set of colour pairs. Colours computed afresh for each
    // call would make the list grow without end.
    static std::vector<Entry> cache;
    for (const Entry& e : cache)
        if (e.from == from && e.to == to) return e.ramp;
    auto ramp = std::make_shared<const engine::ColorRamp>(engine::ColorRamp { { 0.0f, from }, { 1.0f, to } });
    cache.push_back({ from, to, ramp });
    return ramp;
}

} // namespace

Emitter particles_of(int amount, double lifetime, float explosiveness, Vec2 direction, float spread,
                     Vec2 gravity, Vec2 speed, Vec2 size, Color from, Color to) {
    Emitter e;
    e.amount = amount;
    e.lifetime = lifetime;
    e.explosiveness = explosiveness;
    e.direction = direction;
    e.spread = spread;
    e.gravity = gravity;
    // The x and y of speed and size are a minimum and a maximum, not a direction. Fields not set
    // here, such as the emission radius and the tangential range, keep the defaults of Emitter.
    e.speed_min = speed.x;
    e.speed_max = speed.y;
    e.size_min = size.x;
    e.size_max = size.y;
    e.from = from;
    e.to = to;
    return e;
}

engine::Particles2D* emitter(engine::Node& parent, const Emitter& e) {
    auto* p = parent.add<engine::Particles2D>("Particles");
    // Each emitter takes its seed from the shared generator, so two with equal settings need not
    // look alike; it also means that every call advances that generator.
    p->set_seed(uint32_t(engine::rng().next()));
    p->set_one_shot(e.one_shot);
    p->set_amount(e.amount);
    p->set_lifetime(e.lifetime);
    p->set_explosiveness(e.explosiveness);
    p->set_direction(e.direction);
    p->set_spread(e.spread);
    p->set_gravity(e.gravity);
    p->set_initial_velocity(e.speed_min, e.speed_max);
    p->set_scale_amount(e.size_min, e.size_max);
    p->set_color_ramp(shared_ramp(e.from, e.to));
    if (e.emission_radius > 0) {
        p->set_emission_shape(engine::EmissionShape::Circle);
        p->set_emission_radius(e.emission_radius);
    }
    if (e.tangential_min != 0 || e.tangential_max != 0)
        p->set_tangential_accel(e.tangential_min, e.tangential_max);
    // Emission is switched on last, when the amount, seed, ramp and shape are all in place.
    p->set_emitting(true);
    return p;
}

// ---------------------------------------------------------------- animations

Anim::Anim(CanvasItem& node)
    : _node(&node)
    , _tween(&node.create_tween()) {
    // Parallel mode lets the tweens added by later calls run side by side; without it they would
    // play one after another.
    _tween->set_parallel(true);
}

Anim& Anim::scale(Vec2 to, double t, double delay, Trans trans, Ease ease) {
    // The closures capture the node pointer and not this, because the Anim is often a temporary
    // that is gone before the first step runs. The other methods do the same.
    CanvasItem* n = _node;
    _tween->tween_property<Vec2>([n] { return n->scale(); }, [n](const Vec2& s) { n->set_scale(s); }, to, t)
        .set_delay(delay)
        .set_trans(trans)
        .set_ease(ease);
    return *this;
}

Anim& Anim::opacity(float to, double t, double delay) {
    CanvasItem* n = _node;
    _tween
        ->tween_property<float>([n] { return n->modulate().a; },
                                [n](const float& a) {
                                    // The modulate is read again in each step and only its alpha
                                    // replaced, so a colour change made by other code meanwhile is
                                    // kept.
                                    Color m = n->modulate();
                                    m.a = a;
                                    n->set_modulate(m);
                                },
                                to, t)
        .set_delay(delay)
        .set_trans(Trans::Linear);
    return *this;
}

Anim& Anim::colour_alpha(float to, double t, double delay) {
    std::function<float()> get;
    std::function<void(const float&)> set;
    // Only polygons and lines have a colour of their own here; for other nodes, such as a holder,
    // the call falls back to opacity(). Changing the shape's colour leaves its modulate free for a
    // separate fade.
    if (auto* p = dynamic_cast<engine::Polygon2D*>(_node)) {
        get = [p] { return p->color().a; };
        set = [p](const float& a) { p->set_color(rgba(p->color(), a)); };
    } else if (auto* l = dynamic_cast<engine::Line2D*>(_node)) {
        get = [l] { return l->default_color().a; };
        set = [l](const float& a) { l->set_default_color(rgba(l->default_color(), a)); };
    } else {
        return opacity(to, t, delay);
    }
    _tween->tween_property<float>(std::move(get), std::move(set), to, t)
        .set_delay(delay)
        .set_trans(Trans::Linear);
    return *this;
}

Anim& Anim::rotation(float to, double t, double delay) {
    CanvasItem* n = _node;
    _tween
        ->tween_property<float>([n] { return n->rotation(); }, [n](const float& r) { n->set_rotation(r); },
                                to, t)
        .set_delay(delay)
        .set_trans(Trans::Linear);
    return *this;
}

Anim& Anim::position(Vec2 to, double t, double delay, Trans trans, Ease ease) {
    CanvasItem* n = _node;
    _tween
        ->tween_property<Vec2>([n] { return n->position(); }, [n](const Vec2& p) { n->set_position(p); }, to,
                               t)
        .set_delay(delay)
        .set_trans(trans)
        .set_ease(ease);
    return *this;
}

Anim& Anim::progress(std::function<void(float)> fn, double t, double delay) {
    _tween->tween_method<float>([fn = std::move(fn)](const float& q) { fn(q); }, 0.0f, 1.0f, t)
        .set_delay(delay)
        .set_trans(Trans::Linear);
    return *this;
}

void Anim::then_free() {
    CanvasItem* n = _node;
    // chain() puts the callback behind the parallel tweens, delays included. With fades ending at
    // 0.3 s and 0.75 s the node is freed at 0.75 s.
    _tween->chain().tween_callback([n] { n->queue_free(); });
}

void Anim::then(std::function<void()> fn) { _tween->chain().tween_callback(std::move(fn)); }

void pop_in(CanvasItem& node, float from, double t) {
    // The start scale is set before the tween exists, so the node is not first seen at full size.
    // Back easing carries the scale a little past 1 before it settles.
    node.set_scale({ from, from });
    Anim(node).scale({ 1, 1 }, t, 0, Trans::Back, Ease::Out);
}

void slam(CanvasItem& node, double t, float s) {
    // Only y is squashed, and scaling works about the node's origin, so a shape drawn upwards from
    // y = 0 rises from its foot.
    node.set_scale({ 1, s });
    Anim(node).scale({ 1, 1 }, t, 0, Trans::Quad, Ease::Out);
}

void expand_and_fade(CanvasItem& node, float k, double t, bool colour_alpha) {
    Anim a(node);
    a.scale({ k, k }, t, 0, Trans::Quad, Ease::Out);
    if (colour_alpha)
        a.colour_alpha(0, t);
    else
        a.opacity(0, t);
    a.then_free();
}

void fade_after(CanvasItem& node, double wait, double t) {
    Anim a(node);
    a.opacity(0, t, wait);
    a.then_free();
}

void free_after_lifetime(engine::Node& node, double seconds) { free_after(node, seconds); }

void every(engine::Node& node, double period, double duration, std::function<void()> tick) {
    auto* timer = node.add<engine::Timer>(period, false, true);
    // The closure is not mutable and may be copied inside std::function, so the running total sits
    // behind a shared pointer.
    auto elapsed = std::make_shared<double>(0.0);
    timer->timeout.connect(*timer, [timer, elapsed, period, duration, tick = std::move(tick)] {
        *elapsed += period;
        // The end is tested before the tick, so the period that reaches the duration does not
        // tick. With a period of 0.18 and a duration of 1, ticks come at 0.18 to 0.90, five in
        // all, and the sixth timeout, at 1.08, removes the timer. A duration no longer than one
        // period gives no tick.
        if (*elapsed >= duration) {
            timer->stop();
            timer->queue_free();
            return;
        }
        tick();
    });
}

void flight(CanvasItem& node, Vec2 to, float speed, std::function<void()> on_arrival) {
    // Measured from the node's position in its parent, so the target must be in the same
    // coordinates.
    const float distance = (to - node.position()).length();
    // 96 px at 240 px/s take 0.4 s. A speed that is zero, negative or NaN, or a distance that is
    // not finite, gives a time of 0, so the arrival is still called.
    const double t = speed > 0 && std::isfinite(distance) ? double(distance / speed) : 0.0;
    Anim a(node);
    a.position(to, t, 0, Trans::Linear, Ease::InOut);
    a.then(std::move(on_arrival));
}

// ---------------------------------------------------------------- the radius ring

void radius_ring(const FxFamily& fam, Vec2 center, float radius_px, double lifetime) {
    engine::Node2D* box = fam.container();
    if (!box) return;
    const float r = bounded_radius_px(radius_px);
    lifetime = bounded("duration", lifetime);
    engine::Node2D* n = holder(*box, center, 10, "RadiusRing");
    disc(*n, r, 48, { 1.0f, 0.88f, 0.35f, 0.1f });
    ring(*n, r, 48, 2.6f, { 1.0f, 0.92f, 0.4f, 0.85f });
    ring(*n, r - 2, 48, 1.0f, { 1.0f, 1.0f, 0.85f, 0.95f });
    n->set_scale({ 0.92f, 0.92f });
    n->set_modulate({ 1, 1, 1, 0 });
    Anim a(*n);
    a.scale({ 1, 1 }, 0.18, 0, Trans::Back, Ease::Out);
    a.opacity(1, 0.1);
    // A lifetime of 0.85 holds the ring until 0.6 s and fades it out by 0.85 s. Below 0.25 the max
    // keeps the delay from going negative, and the ring then lives for the 0.25 s of the fade
    // itself.
    a.opacity(0, 0.25, std::max(0.0, lifetime - 0.25));
    a.then_free();
}

} // namespace vandor::fx
