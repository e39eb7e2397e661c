#pragma once
// RGBA pixel buffer the generators paint into; saved as PNG through SDL_image.
#include <cstdint>
#include <string>
#include <vector>

namespace artgen {

struct Rgba {
    uint8_t r { 0 }, g { 0 }, b { 0 }, a { 0 };
    bool operator==(const Rgba&) const = default;
};

constexpr Rgba rgb(uint32_t hex, uint8_t a = 255) {
    return Rgba { uint8_t(hex >> 16), uint8_t(hex >> 8), uint8_t(hex), a };
}
constexpr Rgba CLEAR {};

// Scales brightness by f (1.0 unchanged), clamped.
Rgba shade(Rgba c, float f);
// Linear mix, t = 0 gives a, t = 1 gives b.
Rgba mix(Rgba a, Rgba b, float t);

class Image {
public:
    Image() = default;
    Image(int w, int h, Rgba fill = CLEAR);

    int w() const { return _w; }
    int h() const { return _h; }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < _w && y < _h; }
    Rgba at(int x, int y) const { return inside(x, y) ? _px[size_t(y) * _w + x] : CLEAR; }
    void set(int x, int y, Rgba c) {
        if (inside(x, y)) _px[size_t(y) * _w + x] = c;
    }
    // Alpha-over blend.
    void blend(int x, int y, Rgba c);
    const std::vector<Rgba>& pixels() const { return _px; }

    void fill(Rgba c);
    void rect(int x, int y, int w, int h, Rgba c);
    void frame(int x, int y, int w, int h, Rgba c);
    void line(int x0, int y0, int x1, int y1, Rgba c);
    // Filled ellipse centred on (cx, cy) with radii rx, ry (half-pixel centres).
    void ellipse(float cx, float cy, float rx, float ry, Rgba c);
    void circle(float cx, float cy, float r, Rgba c) { ellipse(cx, cy, r, r, c); }
    void blit(const Image& src, int dx, int dy);
    // Copies a part of src (sx, sy, sw, sh) to (dx, dy), blending.
    void blit_part(const Image& src, int sx, int sy, int sw, int sh, int dx, int dy);

    // Dark outline around every opaque shape (4-neighbour), drawn on transparent pixels.
    void outline(Rgba c);
    // Darkens the right and bottom edges of shapes and lightens the top-left ones (light from top left).
    void rim_light(float light = 1.18f, float dark = 0.78f);
    Image flipped_x() const;
    Image scaled(int factor) const;
    // Nearest-neighbour resample to an exact size.
    Image resized(int w, int h) const;

    bool save_png(const std::string& path) const;
    static Image load_png(const std::string& path);

private:
    int _w { 0 };
    int _h { 0 };
    std::vector<Rgba> _px;
};

} // namespace artgen
