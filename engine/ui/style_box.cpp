#include "engine/ui/style_box.hpp"

#include "engine/render/canvas.hpp"

#include <vector>

namespace engine {

Rect2 StyleBox::content_rect(Rect2 r) const {
    Vec2 p = r.position + content_offset();
    Vec2 s = r.size - minimum_size();
    return { p, { std::max(0.0f, s.x), std::max(0.0f, s.y) } };
}

namespace {

// Outline of a rounded rectangle, clockwise from the top-left corner's start.
void rounded_outline(std::vector<Vec2>& out, Rect2 r, const std::array<float, 4>& radius, int detail) {
    out.clear();
    const float max_r = std::min(r.size.x, r.size.y) * 0.5f;
    const Vec2 centres[4] = {
        { r.position.x, r.position.y },
        { r.end().x, r.position.y },
        { r.end().x, r.end().y },
        { r.position.x, r.end().y },
    };
    const Vec2 dirs[4] = { { 1, 1 }, { -1, 1 }, { -1, -1 }, { 1, -1 } };
    for (int c = 0; c < 4; ++c) {
        float rad = std::clamp(radius[c], 0.0f, std::max(0.0f, max_r));
        if (rad < 0.5f) {
            out.push_back(centres[c]);
            continue;
        }
        Vec2 centre = centres[c] + dirs[c] * rad;
        float start = PI + c * (PI / 2);
        for (int i = 0; i <= detail; ++i) {
            float a = start + (PI / 2) * float(i) / float(detail);
            out.push_back(centre + Vec2 { std::cos(a), std::sin(a) } * rad);
        }
    }
}

// The ring between two outlines of equal point count, as convex quads with per-vertex colour.
void draw_ring_between(Canvas& canvas, const std::vector<Vec2>& outer, const std::vector<Vec2>& inner, Color outer_c,
                       Color inner_c) {
    const size_t n = outer.size();
    if (n < 3 || inner.size() != n) return;
    std::vector<Vec2> pts;
    std::vector<Color> cols;
    // One triangle list drawn as quads (each quad convex).
    for (size_t i = 0; i < n; ++i) {
        size_t j = (i + 1) % n;
        Vec2 q[4] = { outer[i], outer[j], inner[j], inner[i] };
        Color c[4] = { outer_c, outer_c, inner_c, inner_c };
        canvas.draw_polygon(q, c);
    }
}

} // namespace

float StyleBoxFlat::overdraw() const {
    float m = *std::max_element(expand_margin.begin(), expand_margin.end());
    if (shadow_color.a > 0 && shadow_size > 0)
        m = std::max(m, shadow_size + std::max(std::abs(shadow_offset.x), std::abs(shadow_offset.y)));
    return m;
}

void StyleBoxFlat::draw(Canvas& canvas, Rect2 rect) const {
    Rect2 r { rect.position - Vec2 { expand_margin[0], expand_margin[1] },
              rect.size + Vec2 { expand_margin[0] + expand_margin[2], expand_margin[1] + expand_margin[3] } };
    if (r.size.x <= 0 || r.size.y <= 0) return;
    const bool rounded = corner_radius[0] > 0 || corner_radius[1] > 0 || corner_radius[2] > 0 || corner_radius[3] > 0;
    const int detail = std::clamp(corner_detail, 1, 20);

    if (shadow_color.a > 0 && shadow_size > 0) {
        // A soft glow: a ring fading from the shadow colour at the box edge to nothing outside.
        Rect2 sr { r.position + shadow_offset, r.size };
        std::array<float, 4> outer_radius = corner_radius;
        for (auto& v : outer_radius) v += shadow_size;
        std::vector<Vec2> inner, outer;
        rounded_outline(inner, sr, corner_radius, detail);
        rounded_outline(outer, sr.grow(shadow_size), outer_radius, detail);
        if (!rounded) {
            // Square corners give 4 inner points; match the outer outline's count.
            std::array<float, 4> tiny { 0.5f, 0.5f, 0.5f, 0.5f };
            rounded_outline(inner, sr, tiny, detail);
        }
        draw_ring_between(canvas, outer, inner, shadow_color.with_alpha(0), shadow_color);
        if (shadow_offset != Vec2 {} && shadow_color.a > 0) {
            std::vector<Vec2> fill;
            rounded_outline(fill, sr, corner_radius, detail);
            canvas.draw_colored_polygon(fill, shadow_color);
        }
    }

    const bool has_border = border_width[0] > 0 || border_width[1] > 0 || border_width[2] > 0 || border_width[3] > 0;
    Rect2 inner_r { r.position + Vec2 { border_width[0], border_width[1] },
                    r.size - Vec2 { border_width[0] + border_width[2], border_width[1] + border_width[3] } };
    if (inner_r.size.x < 0) inner_r.size.x = 0;
    if (inner_r.size.y < 0) inner_r.size.y = 0;

    if (!rounded) {
        if (draw_center && bg_color.a > 0) canvas.draw_rect(has_border ? inner_r : r, bg_color);
        if (has_border && border_color.a > 0) {
            const float l = border_width[0], t = border_width[1], rr = border_width[2], b = border_width[3];
            if (t > 0) canvas.draw_rect({ r.position, { r.size.x, t } }, border_color);
            if (b > 0) canvas.draw_rect({ { r.position.x, r.end().y - b }, { r.size.x, b } }, border_color);
            if (l > 0) canvas.draw_rect({ { r.position.x, r.position.y + t }, { l, r.size.y - t - b } }, border_color);
            if (rr > 0) canvas.draw_rect({ { r.end().x - rr, r.position.y + t }, { rr, r.size.y - t - b } }, border_color);
        }
        return;
    }

    std::vector<Vec2> outer;
    rounded_outline(outer, r, corner_radius, detail);
    if (!has_border) {
        if (draw_center && bg_color.a > 0) canvas.draw_colored_polygon(outer, bg_color);
        return;
    }
    std::array<float, 4> inner_radius;
    const float bw_corner[4] = { std::max(border_width[0], border_width[1]), std::max(border_width[2], border_width[1]),
                                 std::max(border_width[2], border_width[3]), std::max(border_width[0], border_width[3]) };
    for (int i = 0; i < 4; ++i) inner_radius[i] = std::max(0.5f, corner_radius[i] - bw_corner[i]);
    std::array<float, 4> outer_radius = corner_radius;
    for (auto& v : outer_radius) v = std::max(v, 0.5f); // same point count as the inner outline
    rounded_outline(outer, r, outer_radius, detail);
    std::vector<Vec2> inner;
    rounded_outline(inner, inner_r, inner_radius, detail);
    if (draw_center && bg_color.a > 0) canvas.draw_colored_polygon(inner, bg_color);
    if (border_color.a > 0) draw_ring_between(canvas, outer, inner, border_color, border_color);
}

void draw_nine_patch(Canvas& canvas, const TextureRef& tex, Rect2 dest, Rect2 region, const std::array<float, 4>& m,
                     bool tile_h, bool tile_v, bool draw_center, Color modulate) {
    if (!tex || dest.size.x <= 0 || dest.size.y <= 0) return;
    if (region.size.x <= 0 || region.size.y <= 0) region = { {}, tex->size() };
    // Margins larger than the destination shrink together so the corners never overlap.
    float l = m[0], t = m[1], r = m[2], b = m[3];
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
    const float sx[4] = { region.position.x, region.position.x + m[0], region.end().x - m[2], region.end().x };
    const float sy[4] = { region.position.y, region.position.y + m[1], region.end().y - m[3], region.end().y };
    const float dx[4] = { dest.position.x, dest.position.x + l, dest.end().x - r, dest.end().x };
    const float dy[4] = { dest.position.y, dest.position.y + t, dest.end().y - b, dest.end().y };
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) {
            if (i == 1 && j == 1 && !draw_center) continue;
            Rect2 src { sx[i], sy[j], sx[i + 1] - sx[i], sy[j + 1] - sy[j] };
            Rect2 dst { dx[i], dy[j], dx[i + 1] - dx[i], dy[j + 1] - dy[j] };
            if (src.size.x <= 0 || src.size.y <= 0 || dst.size.x <= 0 || dst.size.y <= 0) continue;
            const bool th = tile_h && i == 1, tv = tile_v && j == 1;
            if (!th && !tv) {
                canvas.draw_texture_region(tex, dst, src, modulate);
                continue;
            }
            // Tiles at the source size; the last one is cut.
            const float step_x = th ? src.size.x : dst.size.x, step_y = tv ? src.size.y : dst.size.y;
            int guard = 0;
            for (float y = 0; y < dst.size.y && guard < 4096; y += step_y) {
                for (float x = 0; x < dst.size.x && guard < 4096; x += step_x, ++guard) {
                    float w = std::min(step_x, dst.size.x - x), h = std::min(step_y, dst.size.y - y);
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

std::shared_ptr<StyleBoxFlat> make_flat_style(Color bg, float radius, float border, Color border_color, float margin) {
    auto s = std::make_shared<StyleBoxFlat>();
    s->bg_color = bg;
    s->set_corner_radius_all(radius);
    s->set_border_width_all(border);
    s->border_color = border_color;
    s->set_content_margin_all(margin);
    return s;
}

} // namespace engine
