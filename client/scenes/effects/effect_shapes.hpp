#pragma once
// The drawing vocabulary of the spell effects: the shapes every builder is made of (holders,
// discs, rings, bars, polygons, particle emitters) and the animations they run (pop-in, slam,
// expand-and-fade, flight, fades), all on the engine's nodes and tweens. Points follow the game's
// conventions: angle 0 along +x, growing clockwise on screen; the perpendicular of a direction is
// that direction turned by +pi/2. Lines are drawn flat (mitred, cut at their ends) unless asked
// round. Every animation is a tween of the node it moves, so it dies with that node.

#include "engine/core/math.hpp"
#include "engine/core/tween.hpp"
#include "engine/render/line_style.hpp"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {
class Node;
class Node2D;
class CanvasItem;
class Polygon2D;
class Line2D;
class Particles2D;
} // namespace engine

namespace vandor::fx {

using engine::Color;
using engine::Vec2;

constexpr float TILE = 16.0f;
constexpr double PI_D = 3.14159265358979323846;
constexpr double TAU_D = 2 * PI_D;

inline Vec2 perp(Vec2 d) { return { -d.y, d.x }; }
// The unit direction from a to b; the zero vector when they are the same point.
inline Vec2 direction(Vec2 a, Vec2 b) { return (b - a).normalized(); }
inline Vec2 at_angle(double a) { return { float(std::cos(a)), float(std::sin(a)) }; }
inline Color rgba(Color c, float a) { return { c.r, c.g, c.b, a }; }
// A fresh uniform random number in [0, 1) and in [lo, hi) from the shared generator.
double rand01();
double rand_range(double lo, double hi);
// A point uniform over the area of the disc of radius r around c.
Vec2 random_in_disc(Vec2 c, float r);

// Vertex k at angle 2*pi*k/n and radius r, k = 0 .. n-1.
std::vector<Vec2> disc_points(float r, int n);
// n + 1 points at radius r, the last on the first, so that the line closes on itself.
std::vector<Vec2> ring_points(float r, int segments);

// --- shapes, each added to `parent` in its own coordinates; z is the node's own draw level ---
engine::Node2D* holder(engine::Node& parent, Vec2 pos, int z, const char* name = "Effect");
engine::Polygon2D* polygon(engine::Node& parent, std::vector<Vec2> points, Color c, int z = 0);
engine::Polygon2D* disc(engine::Node& parent, float r, int n, Color c, int z = 0);
engine::Line2D* polyline(engine::Node& parent, std::vector<Vec2> points, float width, Color c, int z = 0,
                         engine::LineStyle style = engine::LineStyle::Flat);
engine::Line2D* ring(engine::Node& parent, float r, int segments, float width, Color c, int z = 0);
engine::Line2D* bar(engine::Node& parent, Vec2 a, Vec2 b, float width, Color c, int z = 0);

// An untextured emitter with the settings the effects list; it starts emitting at once.
struct Emitter {
    int amount { 8 };
    double lifetime { 1 };
    bool one_shot { true };
    float explosiveness { 0 };
    Vec2 direction { 1, 0 };
    float spread { 0 }; // half-angle in degrees
    Vec2 gravity;
    float speed_min { 0 }, speed_max { 0 };
    float size_min { 1 }, size_max { 1 };
    Color from, to;
    float emission_radius { 0 }; // > 0: born anywhere inside a circle of that radius
    float tangential_min { 0 }, tangential_max { 0 };
};
// The settings as the effects list them: amount, lifetime, explosiveness, direction and spread,
// gravity, speed range and size range ({min, max}), and the colour ramp; one-shot.
Emitter particles_of(int amount, double lifetime, float explosiveness, Vec2 direction, float spread,
                     Vec2 gravity, Vec2 speed, Vec2 size, Color from, Color to);
// The same emitter emitting for as long as it lives.
inline Emitter continuous(Emitter e) {
    e.one_shot = false;
    return e;
}
engine::Particles2D* emitter(engine::Node& parent, const Emitter& e);

// --- animations (the node must stand in the tree) ---
using engine::Ease;
using engine::Trans;

// Tweens of one node that run together, each with its own delay; then_free() frees the node
// after the longest.
class Anim {
public:
    explicit Anim(engine::CanvasItem& node);
    Anim& scale(Vec2 to, double t, double delay = 0, Trans trans = Trans::Linear, Ease ease = Ease::Out);
    Anim& opacity(float to, double t, double delay = 0);
    // The shape's own colour alpha (a polygon's colour, a line's default colour).
    Anim& colour_alpha(float to, double t, double delay = 0);
    Anim& rotation(float to, double t, double delay = 0);
    Anim& position(Vec2 to, double t, double delay = 0, Trans trans = Trans::Linear, Ease ease = Ease::Out);
    // Calls fn with a progress going linearly from 0 to 1.
    Anim& progress(std::function<void(float)> fn, double t, double delay = 0);
    void then_free();
    void then(std::function<void()> fn);

private:
    engine::CanvasItem* _node;
    engine::Tween* _tween;
};

// Uniform scale from `from` to 1 with back ease-out.
void pop_in(engine::CanvasItem& node, float from, double t);
// Stands on its ground point: scale (1, s) to (1, 1) with quadratic ease-out.
void slam(engine::CanvasItem& node, double t, float s = 0.18f);
// Uniform scale to k (quadratic ease-out) while the opacity, or the shape's colour alpha, goes to
// 0; then the node is freed.
void expand_and_fade(engine::CanvasItem& node, float k, double t, bool colour_alpha = false);
// The opacity holds for `wait` seconds, then goes to 0 over t; then the node is freed.
void fade_after(engine::CanvasItem& node, double wait, double t);
// Calls tick every `period` seconds while the node lives, `duration` seconds long: a repeating
// timer that is the node's child and removes itself once the count of its periods reaches it.
void every(engine::Node& node, double period, double duration, std::function<void()> tick);
// Frees the node after a fixed lifetime (game time).
void free_after_lifetime(engine::Node& node, double seconds);
// Moves the node in a straight line to `to` at `speed` px/s; at arrival calls on_arrival (which
// frees the node, or leaves it to the caller).
void flight(engine::CanvasItem& node, Vec2 to, float speed, std::function<void()> on_arrival);

} // namespace vandor::fx
