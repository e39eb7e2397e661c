/*
 * Provides the engine's plain value types, with most operations inline and many usable in constant
 * expressions. Rectangles and transforms are built from Vec2, and colours work on four float
 * channels. Operations return new values, apart from the compound assignments on Vec2. Angles are
 * in radians, and interpolation does not clamp its factor.
 */
#pragma once
// Small value types shared by the whole engine: vectors, rectangles, colours, 2D transforms.

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace engine {

constexpr float PI = 3.14159265358979323846f;
constexpr float TAU = 2.0f * PI;

struct Vec2 {
    float x { 0 };
    float y { 0 };

    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_)
        : x(x_)
        , y(y_) {}

    constexpr Vec2 operator+(Vec2 o) const { return { x + o.x, y + o.y }; }
    constexpr Vec2 operator-(Vec2 o) const { return { x - o.x, y - o.y }; }
    constexpr Vec2 operator*(float s) const { return { x * s, y * s }; }
    constexpr Vec2 operator*(Vec2 o) const { return { x * o.x, y * o.y }; }
    constexpr Vec2 operator/(float s) const { return { x / s, y / s }; }
    constexpr Vec2 operator/(Vec2 o) const { return { x / o.x, y / o.y }; }
    constexpr Vec2 operator-() const { return { -x, -y }; }
    constexpr Vec2& operator+=(Vec2 o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    constexpr Vec2& operator-=(Vec2 o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    constexpr Vec2& operator*=(float s) {
        x *= s;
        y *= s;
        return *this;
    }
    // Compares floats exactly, so values reached by different arithmetic may differ in the last
    // bit.
    constexpr bool operator==(const Vec2&) const = default;

    float length() const { return std::sqrt(x * x + y * y); }
    constexpr float length_squared() const { return x * x + y * y; }
    float distance_to(Vec2 o) const { return (o - *this).length(); }
    Vec2 normalized() const {
        float l = length();
        // A zero vector stays zero instead of dividing by zero.
        return l > 0 ? Vec2 { x / l, y / l } : Vec2 {};
    }
    constexpr float dot(Vec2 o) const { return x * o.x + y * o.y; }
    // Positive when o lies on the side that a positive angle turns towards: (1, 0) cross (0, 1) is
    // 1. Parallel vectors give 0.
    constexpr float cross(Vec2 o) const { return x * o.y - y * o.x; }
    float angle() const { return std::atan2(y, x); }
    // A positive angle turns the x axis towards the y axis: (1, 0) by PI / 2 gives about (0, 1).
    Vec2 rotated(float a) const {
        float c = std::cos(a), s = std::sin(a);
        return { x * c - y * s, x * s + y * c };
    }
    // t outside 0..1 extrapolates: from 0 to 10, a t of 1.5 gives 15.
    constexpr Vec2 lerp(Vec2 to, float t) const { return { x + (to.x - x) * t, y + (to.y - y) * t }; }
    static Vec2 from_angle(float a) { return { std::cos(a), std::sin(a) }; }
};

struct Vec2i {
    int x { 0 };
    int y { 0 };
    constexpr Vec2i() = default;
    constexpr Vec2i(int x_, int y_)
        : x(x_)
        , y(y_) {}
    constexpr Vec2i operator+(Vec2i o) const { return { x + o.x, y + o.y }; }
    constexpr Vec2i operator-(Vec2i o) const { return { x - o.x, y - o.y }; }
    constexpr bool operator==(const Vec2i&) const = default;
    constexpr Vec2 to_float() const { return { float(x), float(y) }; }
};

struct Rect2 {
    Vec2 position;
    Vec2 size;

    constexpr Rect2() = default;
    constexpr Rect2(Vec2 p, Vec2 s)
        : position(p)
        , size(s) {}
    constexpr Rect2(float x, float y, float w, float h)
        : position(x, y)
        , size(w, h) {}

    constexpr Vec2 end() const { return position + size; }
    constexpr Vec2 center() const { return position + size * 0.5f; }
    // The left and top edges are inside, the right and bottom ones outside, so a point on the
    // border of two adjoining rectangles belongs to just one. A zero-sized rectangle holds no
    // point.
    constexpr bool has_point(Vec2 p) const {
        return p.x >= position.x && p.y >= position.y && p.x < position.x + size.x &&
               p.y < position.y + size.y;
    }
    // The comparisons are strict, so rectangles that only share an edge do not intersect.
    constexpr bool intersects(const Rect2& o) const {
        return position.x < o.position.x + o.size.x && o.position.x < position.x + size.x &&
               position.y < o.position.y + o.size.y && o.position.y < position.y + size.y;
    }
    Rect2 intersection(const Rect2& o) const {
        Vec2 a { std::max(position.x, o.position.x), std::max(position.y, o.position.y) };
        Vec2 b { std::min(end().x, o.end().x), std::min(end().y, o.end().y) };
        // No overlap, or a mere touching edge, gives the default rectangle at the origin, not one
        // placed near the inputs. Otherwise 0..10 and 5..15 on both axes give position (5, 5) and
        // size (5, 5).
        if (b.x <= a.x || b.y <= a.y) return {};
        return { a, b - a };
    }
    // Empty rectangles are not skipped: merging with a default Rect2 stretches the result to take
    // in the origin.
    Rect2 merge(const Rect2& o) const {
        Vec2 a { std::min(position.x, o.position.x), std::min(position.y, o.position.y) };
        Vec2 b { std::max(end().x, o.end().x), std::max(end().y, o.end().y) };
        return { a, b - a };
    }
    constexpr Rect2 grow(float by) const {
        // The size changes by twice the amount, so the centre stays put. A negative amount
        // shrinks, and can turn the size negative: -6 on a width of 10 leaves -2.
        return { position - Vec2 { by, by }, size + Vec2 { 2 * by, 2 * by } };
    }
    constexpr bool operator==(const Rect2&) const = default;
};

struct Color {
    float r { 1 };
    float g { 1 };
    float b { 1 };
    float a { 1 };

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f)
        : r(r_)
        , g(g_)
        , b(b_)
        , a(a_) {}

    // Tints channel by channel, alpha included; white leaves the other colour unchanged. Results
    // are not clamped here, only in to_rgba8().
    constexpr Color operator*(const Color& o) const { return { r * o.r, g * o.g, b * o.b, a * o.a }; }
    constexpr bool operator==(const Color&) const = default;
    constexpr Color lerp(const Color& to, float t) const {
        return { r + (to.r - r) * t, g + (to.g - g) * t, b + (to.b - b) * t, a + (to.a - a) * t };
    }
    constexpr Color with_alpha(float alpha) const { return { r, g, b, alpha }; }
    static constexpr Color rgb8(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
        return { r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f };
    }
    // "#rgb", "#rrggbb", "#rrggbbaa" (with or without '#'); invalid text gives fallback.
    static Color from_html(const char* text, Color fallback);
    static Color from_html(const char* text) { return from_html(text, Color(1, 1, 1, 1)); }
    uint32_t to_rgba8() const; // 0xRRGGBBAA
    static constexpr Color white() { return { 1, 1, 1, 1 }; }
    static constexpr Color black() { return { 0, 0, 0, 1 }; }
    static constexpr Color transparent() { return { 0, 0, 0, 0 }; }
};

// Affine 2D transform: columns x, y (basis) and origin.
struct Transform2D {
    Vec2 x { 1, 0 };
    Vec2 y { 0, 1 };
    Vec2 origin { 0, 0 };

    // Scale applies first, then rotation, then the move to position. A quarter turn with scale (2,
    // 1) gives columns of about (0, 2) and (-1, 0).
    static Transform2D make(Vec2 position, float rotation, Vec2 scale) {
        if (rotation == 0)
            return { { scale.x, 0 }, { 0, scale.y }, position }; // the common case, without trigonometry
        float c = std::cos(rotation), s = std::sin(rotation);
        return { { c * scale.x, s * scale.x }, { -s * scale.y, c * scale.y }, position };
    }
    constexpr Vec2 xform(Vec2 v) const {
        return { x.x * v.x + y.x * v.y + origin.x, x.y * v.x + y.y * v.y + origin.y };
    }
    // Leaves out the origin, so it suits directions and sizes, while xform() is for points.
    constexpr Vec2 basis_xform(Vec2 v) const { return { x.x * v.x + y.x * v.y, x.y * v.x + y.y * v.y }; }
    // The right-hand transform applies first: (a * b).xform(v) equals a.xform(b.xform(v)), up to
    // rounding. Swapping the operands changes the result.
    constexpr Transform2D operator*(const Transform2D& o) const {
        return { basis_xform(o.x), basis_xform(o.y), xform(o.origin) };
    }
    Transform2D affine_inverse() const {
        float det = x.x * y.y - y.x * x.y;
        // A transform with a zero scale has no inverse; the zero factor then makes every column
        // zero rather than infinite.
        float id = det != 0 ? 1.0f / det : 0.0f;
        Transform2D inv { { y.y * id, -x.y * id }, { -y.x * id, x.x * id }, {} };
        // The basis must be inverted first, since the origin is carried back through it. With
        // scale 2 and origin (10, 0), the inverse has scale 0.5 and origin (-5, 0), so (10, 0)
        // maps back to (0, 0).
        inv.origin = inv.basis_xform(-origin);
        return inv;
    }
    // Lengths carry no sign, so a mirrored axis of scale -1 reports 1.
    Vec2 get_scale() const { return { x.length(), y.length() }; }
    // Reads the x column alone, so a negative x scale shows up as an extra half turn.
    float get_rotation() const { return std::atan2(x.y, x.x); }
    // Tests for exact zeros: make() with rotation 0 passes, while a quarter turn does not.
    constexpr bool is_axis_aligned() const { return x.y == 0 && y.x == 0; }
};

template <class T> constexpr T lerp(const T& a, const T& b, float t) { return a + (b - a) * t; }
// Color has no + or -, so the template above cannot serve it.
constexpr Color lerp(const Color& a, const Color& b, float t) { return a.lerp(b, t); }
// Also takes a float and a double together, for which the template cannot settle on one type.
constexpr double lerp(double a, double b, float t) { return a + (b - a) * t; }

// dB <-> linear amplitude, with -80 dB and below treated as silence.
inline float db_to_linear(float db) { return db <= -80.0f ? 0.0f : std::pow(10.0f, db / 20.0f); }
// The threshold is -80 dB itself, as 20 * log10(0.0001) = -80, and it keeps zero from giving minus
// infinity. Silence survives the round trip: 0 becomes -80, which db_to_linear() turns back into
// 0.
inline float linear_to_db(float lin) { return lin <= 0.0001f ? -80.0f : 20.0f * std::log10(lin); }

} // namespace engine
