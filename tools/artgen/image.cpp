/*
 * Stores pixels row by row as straight (not premultiplied) RGBA and paints shapes into them. The
 * filled shapes, lines and blits go through blend, which clips to the image and mixes by alpha,
 * while outline, rim_light and the resampling write with set and replace pixels outright. PNG
 * files are read and written through SDL surfaces in RGBA byte order.
 */
#include "tools/artgen/image.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <algorithm>
#include <cmath>

namespace artgen {

namespace {
// Rounds to nearest: 84.6 becomes 85.1 and is cut to 85. The outer min stops 255 + 0.5 from
// passing 255.
uint8_t clamp8(float v) { return uint8_t(std::min(255.0f, std::clamp(v, 0.0f, 255.0f) + 0.5f)); }
} // namespace

Rgba shade(Rgba c, float f) { return Rgba { clamp8(c.r * f), clamp8(c.g * f), clamp8(c.b * f), c.a }; }

// Alpha is mixed too; t outside 0 to 1 extrapolates and is then clamped.
Rgba mix(Rgba a, Rgba b, float t) {
    return Rgba { clamp8(a.r + (b.r - a.r) * t), clamp8(a.g + (b.g - a.g) * t), clamp8(a.b + (b.b - a.b) * t),
                  clamp8(a.a + (b.a - a.a) * t) };
}

// Negative sizes become 0. _px is sized from _w and _h, so they must stay declared before it.
Image::Image(int w, int h, Rgba fill)
    : _w(std::max(0, w))
    , _h(std::max(0, h))
    , _px(size_t(_w) * _h, fill) {}

void Image::blend(int x, int y, Rgba c) {
    if (!inside(x, y) || c.a == 0) return;
    Rgba& d = _px[size_t(y) * _w + x];
    // An opaque source or an empty target needs no mixing, so the colour is copied with its own
    // alpha.
    if (c.a == 255 || d.a == 0) {
        d = c;
        return;
    }
    float sa = c.a / 255.0f, da = d.a / 255.0f;
    // oa is above 0 here because c.a is, so the division is sound. Alpha 128 with value 200 over
    // an opaque 100 gives about 150.
    float oa = sa + da * (1 - sa);
    auto ch = [&](uint8_t s, uint8_t t) { return clamp8((s * sa + t * da * (1 - sa)) / oa); };
    d = Rgba { ch(c.r, d.r), ch(c.g, d.g), ch(c.b, d.b), clamp8(oa * 255) };
}

void Image::fill(Rgba c) { std::fill(_px.begin(), _px.end(), c); }

void Image::rect(int x, int y, int w, int h, Rgba c) {
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i)
            blend(i, j, c);
}

void Image::frame(int x, int y, int w, int h, Rgba c) {
    for (int i = x; i < x + w; ++i) {
        blend(i, y, c);
        // With h == 1 both rows coincide; painting twice would make a translucent colour denser.
        // The side loop skips the corners for the same reason.
        if (h > 1) blend(i, y + h - 1, c);
    }
    for (int j = y + 1; j < y + h - 1; ++j) {
        blend(x, j, c);
        if (w > 1) blend(x + w - 1, j, c);
    }
}

void Image::line(int x0, int y0, int x1, int y1, Rgba c) {
    int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    // Bresenham for all directions, with dy kept negative. (0,0) to (3,1) starts at err 2 and
    // paints (0,0), (1,0), (2,1), (3,1).
    int err = dx + dy;
    for (int guard = 0; guard < 100000; ++guard) {
        blend(x0, y0, c);
        if (x0 == x1 && y0 == y1) break;
        int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

void Image::ellipse(float cx, float cy, float rx, float ry, Rgba c) {
    if (rx <= 0 || ry <= 0) return;
    int x0 = int(std::floor(cx - rx)), x1 = int(std::ceil(cx + rx));
    int y0 = int(std::floor(cy - ry)), y1 = int(std::ceil(cy + ry));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            // Tests pixel centres, so a circle at (2, 2) with radius 1 fills the 2 by 2 block of
            // columns and rows 1 and 2.
            float nx = (x + 0.5f - cx) / rx, ny = (y + 0.5f - cy) / ry;
            if (nx * nx + ny * ny <= 1.0f) blend(x, y, c);
        }
}

void Image::blit(const Image& src, int dx, int dy) { blit_part(src, 0, 0, src.w(), src.h(), dx, dy); }

void Image::blit_part(const Image& src, int sx, int sy, int sw, int sh, int dx, int dy) {
    for (int j = 0; j < sh; ++j)
        for (int i = 0; i < sw; ++i)
            blend(dx + i, dy + j, src.at(sx + i, sy + j));
}

void Image::outline(Rgba c) {
    // Neighbours are read from the copy, otherwise fresh outline pixels would grow outlines of
    // their own. Neighbours of alpha 96 or less get none.
    Image copy = *this;
    for (int y = 0; y < _h; ++y)
        for (int x = 0; x < _w; ++x) {
            if (copy.at(x, y).a > 0) continue;
            if (copy.at(x - 1, y).a > 96 || copy.at(x + 1, y).a > 96 || copy.at(x, y - 1).a > 96 ||
                copy.at(x, y + 1).a > 96)
                set(x, y, c);
        }
}

void Image::rim_light(float light, float dark) {
    Image copy = *this;
    for (int y = 0; y < _h; ++y)
        for (int x = 0; x < _w; ++x) {
            Rgba p = copy.at(x, y);
            if (p.a == 0) continue;
            bool open_tl = copy.at(x - 1, y).a == 0 || copy.at(x, y - 1).a == 0;
            bool open_br = copy.at(x + 1, y).a == 0 || copy.at(x, y + 1).a == 0;
            // The dark edge is tested first, so a pixel open on both sides turns dark.
            if (open_br)
                set(x, y, shade(p, dark));
            else if (open_tl)
                set(x, y, shade(p, light));
        }
}

Image Image::flipped_x() const {
    Image out(_w, _h);
    for (int y = 0; y < _h; ++y)
        for (int x = 0; x < _w; ++x)
            out.set(_w - 1 - x, y, at(x, y));
    return out;
}

Image Image::scaled(int factor) const { return resized(_w * factor, _h * factor); }

Image Image::resized(int w, int h) const {
    Image out(w, h);
    if (_w == 0 || _h == 0) return out;
    // Rounds down to the source pixel: from 16 to 32 wide, x = 5 reads column 2. The 64-bit
    // product avoids overflow.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            out.set(x, y, at(int(int64_t(x) * _w / w), int(int64_t(y) * _h / h)));
    return out;
}

bool Image::save_png(const std::string& path) const {
    if (_w == 0 || _h == 0) return false;
    // Fully transparent pixels are stored as zero so the file does not depend on leftover colour.
    std::vector<Rgba> px = _px;
    for (Rgba& p : px)
        if (p.a == 0) p = CLEAR;
    // The surface borrows px's memory, so px must outlive it.
    SDL_Surface* s =
        SDL_CreateRGBSurfaceWithFormatFrom(px.data(), _w, _h, 32, _w * 4, SDL_PIXELFORMAT_RGBA32);
    if (!s) return false;
    int rc = IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
    return rc == 0;
}

Image Image::load_png(const std::string& path) {
    SDL_Surface* raw = IMG_Load(path.c_str());
    if (!raw) return {};
    // Converting fixes the byte order that the loop below reads. A failed load or conversion
    // returns an empty image.
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    if (!s) return {};
    Image out(s->w, s->h);
    SDL_LockSurface(s);
    for (int y = 0; y < s->h; ++y) {
        // Rows are stepped by pitch, which may exceed w * 4.
        auto* row = static_cast<const uint8_t*>(s->pixels) + size_t(y) * s->pitch;
        for (int x = 0; x < s->w; ++x)
            out.set(x, y, Rgba { row[x * 4], row[x * 4 + 1], row[x * 4 + 2], row[x * 4 + 3] });
    }
    SDL_UnlockSurface(s);
    SDL_FreeSurface(s);
    return out;
}

} // namespace artgen
