/*
 * Draws boxes from settings or from a texture. A flat box without round corners or shadow becomes
 * plain rectangles; the others are painted once into a small image whose one-pixel middle
 * stretches between fixed corners, so one texture fits many sizes. For these, draw() hashes the
 * settings each time: an unchanged key reuses the box's own texture, a new one is looked up in a
 * shared map, and only a miss runs bake(). draw_nine_patch() does the stretching for baked and
 * supplied textures alike. Side arrays run left, top, right, bottom; corners run clockwise from
 * top left.
 */
#include "engine/ui/style_box.hpp"

#include "engine/render/canvas.hpp"
#include "engine/render/texture_atlas.hpp"

#include <cstring>
#include <unordered_map>
#include <vector>

namespace engine {

Rect2 StyleBox::content_rect(Rect2 r) const {
    Vec2 p = r.position + content_offset();
    Vec2 s = r.size - minimum_size();
    return { p, { std::max(0.0f, s.x), std::max(0.0f, s.y) } };
}

float StyleBoxFlat::overdraw() const {
    float m = *std::max_element(expand_margin.begin(), expand_margin.end());
    if (shadow_color.a > 0 && shadow_size > 0)
        m = std::max(m, shadow_size + std::max(std::abs(shadow_offset.x), std::abs(shadow_offset.y)));
    return m;
}

uint64_t StyleBoxFlat::settings_key() const {
    // FNV-1a over every setting that changes the picture (not the size).
    // A word at a time: it runs for every box drawn, every frame.
    uint64_t h = 1469598103934665603ull;
    auto mix = [&](float f) {
        uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        h = (h ^ bits) * 1099511628211ull;
    };
    // expand_margin is left out: draw() applies it to the rectangle, so it does not change the
    // texture.
    for (float f :
         { bg_color.r, bg_color.g, bg_color.b, bg_color.a, border_color.r, border_color.g, border_color.b,
           border_color.a, shadow_color.r, shadow_color.g, shadow_color.b, shadow_color.a, shadow_size,
           shadow_offset.x, shadow_offset.y, draw_center ? 1.0f : 0.0f })
        mix(f);
    for (float f : border_width)
        mix(f);
    for (float f : corner_radius)
        mix(f);
    // The low bit is set so that a key cannot be 0.
    return h | 1;
}

namespace {

float finite_or(float v, float d) { return std::isfinite(v) ? v : d; }

// Signed distance from p to a rectangle with per-corner radii (negative inside).
float rounded_sdf(Vec2 p, Rect2 r, const std::array<float, 4>& radius) {
    // The box is shrunk by the corner radius, the distance is taken to that, and the radius is
    // subtracted again. In a 20 by 20 box with radius 5, the very corner has d = (5, 5), so it
    // lies 7.07 - 5 = 2.07 outside the rounding.
    Vec2 h = r.size * 0.5f;
    Vec2 q = p - r.center();
    float rad = q.x < 0 ? (q.y < 0 ? radius[0] : radius[3]) : (q.y < 0 ? radius[1] : radius[2]);
    rad = std::clamp(rad, 0.0f, std::min(h.x, h.y));
    Vec2 d { std::abs(q.x) - h.x + rad, std::abs(q.y) - h.y + rad };
    float outside = Vec2 { std::max(d.x, 0.0f), std::max(d.y, 0.0f) }.length();
    float inside = std::min(std::max(d.x, d.y), 0.0f);
    return outside + inside - rad;
}

// Colours carry straight alpha, so the weighted sum is divided by the resulting alpha, and 0 is
// caught first. Half-opaque red over half-opaque blue gives alpha 0.75, red 0.67 and blue 0.33.
Color over(Color top, Color bottom) {
    float a = top.a + bottom.a * (1 - top.a);
    if (a <= 0) return Color::transparent();
    auto ch = [&](float t, float b) { return (t * top.a + b * bottom.a * (1 - top.a)) / a; };
    return { ch(top.r, bottom.r), ch(top.g, bottom.g), ch(top.b, bottom.b), a };
}

} // namespace

void StyleBoxFlat::bake() const {
    const float MAXV = 256;
    std::array<float, 4> rad, bw;
    for (int i = 0; i < 4; ++i) {
        // finite_or goes first because std::clamp lets NaN through, and these values end up in the
        // image's dimensions. An infinite value also turns into 0, not into the maximum.
        rad[i] = std::clamp(finite_or(corner_radius[i], 0), 0.0f, MAXV);
        bw[i] = std::clamp(finite_or(border_width[i], 0), 0.0f, MAXV);
    }
    const bool glow = shadow_color.a > 0 && shadow_size > 0;
    const float ss = glow ? std::clamp(finite_or(shadow_size, 0), 0.0f, 64.0f) : 0;
    const Vec2 so = glow ? Vec2 { std::clamp(finite_or(shadow_offset.x, 0), -64.0f, 64.0f),
                                  std::clamp(finite_or(shadow_offset.y, 0), -64.0f, 64.0f) }
                         : Vec2 {};
    // Corner cells big enough that the row and column between them are plain (they stretch).
    const float reach_x = ss + std::abs(so.x), reach_y = ss + std::abs(so.y);
    // With radius 8, border 1 and no shadow each cell is 9, so the image is 9 + 1 + 9 = 19 wide.
    const float cl = std::ceil(std::max({ rad[0], rad[3], bw[0], 1.0f }) + reach_x) + 1;
    const float cr = std::ceil(std::max({ rad[1], rad[2], bw[2], 1.0f }) + reach_x) + 1;
    const float ct = std::ceil(std::max({ rad[0], rad[1], bw[1], 1.0f }) + reach_y) + 1;
    const float cb = std::ceil(std::max({ rad[3], rad[2], bw[3], 1.0f }) + reach_y) + 1;
    // Room for the shadow outside the box, per side: size 8 with offset (0, 4) needs 8 left and
    // right, 4 above and 12 below.
    const float el = std::ceil(std::max(0.0f, ss - so.x)), er = std::ceil(std::max(0.0f, ss + so.x));
    const float et = std::ceil(std::max(0.0f, ss - so.y)), eb = std::ceil(std::max(0.0f, ss + so.y));
    const int w = int(el + cl + 1 + cr + er), h = int(et + ct + 1 + cb + eb);
    Rect2 box { el, et, cl + 1 + cr, ct + 1 + cb };
    Rect2 inner { box.position + Vec2 { bw[0], bw[1] }, box.size - Vec2 { bw[0] + bw[2], bw[1] + bw[3] } };
    std::array<float, 4> inner_rad;
    // An inner corner loses the thicker of its two borders: radius 8 with borders of 2 and 3
    // leaves 5. A border thicker than the radius gives a square inner corner.
    const float adj[4] = { std::max(bw[0], bw[1]), std::max(bw[2], bw[1]), std::max(bw[2], bw[3]),
                           std::max(bw[0], bw[3]) };
    for (int i = 0; i < 4; ++i)
        inner_rad[i] = std::max(0.0f, rad[i] - adj[i]);
    const bool has_border = bw[0] > 0 || bw[1] > 0 || bw[2] > 0 || bw[3] > 0;
    Rect2 shadow { box.position + so, box.size };

    Image img(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            Vec2 p { float(x) + 0.5f, float(y) + 0.5f };
            Color c = Color::transparent();
            if (glow) {
                float d = rounded_sdf(p, shadow, rad);
                // Full inside the shadow's own outline, then a squared falloff: halfway out the
                // shadow has a quarter of its alpha.
                float k = d <= 0 ? 1.0f : std::clamp(1 - d / ss, 0.0f, 1.0f);
                c = shadow_color.with_alpha(shadow_color.a * k * k);
            }
            // Distance becomes coverage over one pixel: 1 at half a pixel inside, 0.5 on the edge,
            // 0 at half a pixel outside. This smooths the rounding.
            const float outer_cov = std::clamp(0.5f - rounded_sdf(p, box, rad), 0.0f, 1.0f);
            if (outer_cov > 0) {
                float inner_cov =
                    has_border ? std::clamp(0.5f - rounded_sdf(p, inner, inner_rad), 0.0f, 1.0f) : outer_cov;
                // Keeps the border's share, the difference of the two, from going negative.
                inner_cov = std::min(inner_cov, outer_cov);
                if (draw_center && bg_color.a > 0 && inner_cov > 0)
                    c = over(bg_color.with_alpha(bg_color.a * inner_cov), c);
                const float border_cov = outer_cov - inner_cov;
                if (has_border && border_cov > 0 && border_color.a > 0)
                    c = over(border_color.with_alpha(border_color.a * border_cov), c);
            }
            img.set_pixel(x, y, c);
        }
    }
    _baked.texture = texture_from_image(std::move(img));
    _baked.texture->set_filter(TextureFilter::Linear);
    // Onto the shared atlas: panels, buttons and their text then draw in a few batches.
    TextureAtlas::pack(_baked.texture);
    _baked.patch = { el + cl, et + ct, cr + er, cb + eb };
    _baked.extend = { el, et, er, eb };
}

void StyleBoxFlat::draw(Canvas& canvas, Rect2 rect) const {
    Rect2 r { rect.position - Vec2 { expand_margin[0], expand_margin[1] },
              rect.size + Vec2 { expand_margin[0] + expand_margin[2], expand_margin[1] + expand_margin[3] } };
    // Written this way so that NaN sizes are refused too.
    if (!(r.size.x > 0) || !(r.size.y > 0)) return;
    const bool rounded =
        corner_radius[0] > 0 || corner_radius[1] > 0 || corner_radius[2] > 0 || corner_radius[3] > 0;
    const bool glow = shadow_color.a > 0 && shadow_size > 0;
    if (!rounded && !glow) {
        // Square boxes are plain rectangles.
        const bool has_border =
            border_width[0] > 0 || border_width[1] > 0 || border_width[2] > 0 || border_width[3] > 0;
        const float l = border_width[0], t = border_width[1], rr = border_width[2], b = border_width[3];
        Rect2 inner_r { r.position + Vec2 { l, t },
                        { std::max(0.0f, r.size.x - l - rr), std::max(0.0f, r.size.y - t - b) } };
        if (draw_center && bg_color.a > 0) canvas.draw_rect(has_border ? inner_r : r, bg_color);
        if (has_border && border_color.a > 0) {
            // Top and bottom take the full width and the sides only what lies between, so a
            // translucent border is not painted twice at the corners.
            if (t > 0) canvas.draw_rect({ r.position, { r.size.x, t } }, border_color);
            if (b > 0) canvas.draw_rect({ { r.position.x, r.end().y - b }, { r.size.x, b } }, border_color);
            if (l > 0)
                canvas.draw_rect({ { r.position.x, r.position.y + t }, { l, r.size.y - t - b } },
                                 border_color);
            if (rr > 0)
                canvas.draw_rect({ { r.end().x - rr, r.position.y + t }, { rr, r.size.y - t - b } },
                                 border_color);
        }
        return;
    }
    const uint64_t key = settings_key();
    // The settings can be assigned directly, so a change is noticed only here, by its key.
    if (key != _baked.key || !_baked.texture) {
        // Boxes with the same settings (also short-lived ones made while drawing) share a texture.
        static std::unordered_map<uint64_t, Baked> shared;
        auto it = shared.find(key);
        if (it != shared.end()) {
            _baked = it->second;
        } else {
            bake();
            // Set before the copy goes into the map: a box that takes the copy needs the key to
            // match on its next draw.
            _baked.key = key;
            // Emptying the map leaves each box its own _baked, so boxes already drawn go on
            // without a new bake.
            if (shared.size() >= 1024) shared.clear();
            shared[key] = _baked;
        }
    }
    // The frame refers to the texture until it is submitted.
    canvas.out().keep_alive.push_back(_baked.texture);
    const auto& e = _baked.extend;
    // Grown by the shadow's room, so that the box part of the image lands on r and the shadow
    // around it.
    Rect2 dest { r.position - Vec2 { e[0], e[1] }, r.size + Vec2 { e[0] + e[2], e[1] + e[3] } };
    draw_nine_patch(canvas, _baked.texture, dest, {}, _baked.patch, false, false, true, Color::white());
}

void draw_nine_patch(Canvas& canvas, const TextureRef& tex, Rect2 dest, Rect2 region,
                     const std::array<float, 4>& m, bool tile_h, bool tile_v, bool draw_center,
                     Color modulate) {
    if (!tex || dest.size.x <= 0 || dest.size.y <= 0) return;
    if (region.size.x <= 0 || region.size.y <= 0) region = { {}, tex->size() };
    // Margins larger than the destination shrink together so the corners never overlap.
    float l = m[0], t = m[1], r = m[2], b = m[3];
    // Margins of 20 and 20 in a width of 30 become 15 each. The source cuts below keep the full
    // margins, so the corners are scaled down, not cropped.
    if (l + r > dest.size.x && l + r > 0) {
        float k = dest.size.x / (l + r);
        l *= k;
        r *= k;
    }
    if (t + b > dest.size.y && t + b > 0) {
        float k = dest.size.y / (t + b);
        t *= k;
        b *= k;
    }
    const float sx[4] = { region.position.x, region.position.x + m[0], region.end().x - m[2],
                          region.end().x };
    const float sy[4] = { region.position.y, region.position.y + m[1], region.end().y - m[3],
                          region.end().y };
    const float dx[4] = { dest.position.x, dest.position.x + l, dest.end().x - r, dest.end().x };
    const float dy[4] = { dest.position.y, dest.position.y + t, dest.end().y - b, dest.end().y };
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) {
            if (i == 1 && j == 1 && !draw_center) continue;
            Rect2 src { sx[i], sy[j], sx[i + 1] - sx[i], sy[j + 1] - sy[j] };
            Rect2 dst { dx[i], dy[j], dx[i + 1] - dx[i], dy[j + 1] - dy[j] };
            if (src.size.x <= 0 || src.size.y <= 0 || dst.size.x <= 0 || dst.size.y <= 0) continue;
            // Only the middle column tiles across and only the middle row tiles down; corners are
            // never repeated.
            const bool th = tile_h && i == 1, tv = tile_v && j == 1;
            if (!th && !tv) {
                canvas.draw_texture_region(tex, dst, src, modulate);
                continue;
            }
            // Tiles at the source size; the last one is cut.
            const float step_x = th ? src.size.x : dst.size.x, step_y = tv ? src.size.y : dst.size.y;
            // Limits one cell to 4096 draws, for tiny tiles in a large area.
            int guard = 0;
            for (float y = 0; y < dst.size.y && guard < 4096; y += step_y) {
                for (float x = 0; x < dst.size.x && guard < 4096; x += step_x, ++guard) {
                    float w = std::min(step_x, dst.size.x - x), h = std::min(step_y, dst.size.y - y);
                    // The source is cut with the tile: tiles 8 wide in a width of 20 make 8, 8 and
                    // 4, and the last reads only 4, unscaled.
                    Rect2 s2 { src.position, { th ? w : src.size.x, tv ? h : src.size.y } };
                    canvas.draw_texture_region(tex, { dst.position + Vec2 { x, y }, { w, h } }, s2, modulate);
                }
            }
        }
    }
}

void StyleBoxTexture::draw(Canvas& canvas, Rect2 rect) const {
    draw_nine_patch(canvas, texture, rect, region, texture_margin, tile_h, tile_v, draw_center, modulate);
}

std::shared_ptr<StyleBoxFlat> make_flat_style(Color bg, float radius, float border, Color border_color,
                                              float margin) {
    auto s = std::make_shared<StyleBoxFlat>();
    s->bg_color = bg;
    s->set_corner_radius_all(radius);
    s->set_border_width_all(border);
    s->border_color = border_color;
    s->set_content_margin_all(margin);
    return s;
}

} // namespace engine
