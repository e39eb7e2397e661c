#include "engine/render/canvas.hpp"

#include "engine/render/texture_atlas.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace engine {

namespace {

inline uint8_t byte(float v) {
    if (!(v > 0)) return 0;
    if (v >= 1) return 255;
    return uint8_t(v * 255.0f + 0.5f);
}

inline void set_color(DrawVertex& v, const Color& c) {
    v.r = byte(c.r);
    v.g = byte(c.g);
    v.b = byte(c.b);
    v.a = byte(c.a);
}

inline bool finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// A texel edge as a texture coordinate (0..1). SDL's software renderer turns coordinates back into
// texels by multiplying and truncating, so the coordinate must not fall a rounding step short of
// the edge: 47 * (1 / 47.0f) is just below 1, and a 47-texel line of text was stretched from 46.
inline float texel_edge(float texel, float side) {
    if (!std::isfinite(texel)) return 0;
    const float t = std::clamp(texel, 0.0f, side);
    float u = t / side;
    if (u * side < t) u = std::nextafter(u, 2.0f);
    return std::min(u, 1.0f);
}

// Flat shapes sample inside the white block of an atlas page, whichever batch they end up in (an
// untextured one ignores the coordinates). Quads span its inner square, so that a rasteriser
// that copies rectangles copies white; other shapes sample its centre.
constexpr float PAGE_TEXEL = 1.0f / float(TextureAtlas::PAGE_SIDE);
constexpr Vec2 WHITE_UV0 { TextureAtlas::WHITE_LO * PAGE_TEXEL, TextureAtlas::WHITE_LO* PAGE_TEXEL };
constexpr Vec2 WHITE_UV1 { TextureAtlas::WHITE_HI * PAGE_TEXEL, TextureAtlas::WHITE_HI* PAGE_TEXEL };
constexpr float WHITE_U = TextureAtlas::WHITE_MID * PAGE_TEXEL;

inline DrawVertex flat_vertex(Vec2 s) { return { s.x, s.y, 0, 0, 0, 0, WHITE_U, WHITE_U }; }

// Segments for a curve of this radius (in screen pixels) over this angle.
int curve_segments(float screen_radius, float angle) {
    float n = std::sqrt(std::max(screen_radius, 0.0f)) * 2.5f * std::abs(angle) / TAU * 4.0f;
    if (!std::isfinite(n)) n = 8;
    return std::clamp(int(n) + 3, 3, 96);
}

float signed_area(std::span<const Vec2> p) {
    float a = 0;
    for (size_t i = 0, n = p.size(); i < n; ++i)
        a += p[i].cross(p[(i + 1) % n]);
    return a * 0.5f;
}

bool point_in_triangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
    float d1 = (b - a).cross(p - a), d2 = (c - b).cross(p - b), d3 = (a - c).cross(p - c);
    bool neg = d1 < 0 || d2 < 0 || d3<0, pos = d1> 0 || d2 > 0 || d3 > 0;
    return !(neg && pos);
}

// Ear clipping; a fan when the outline is not simple enough to clip.
void triangulate(std::span<const Vec2> pts, std::vector<int>& out) {
    const size_t n = pts.size();
    out.clear();
    if (n < 3) return;
    if (n == 3) {
        out = { 0, 1, 2 };
        return;
    }
    if (n > 1024) { // ear clipping is quadratic or worse; outlines this long are drawn as a fan
        for (size_t i = 1; i + 1 < n; ++i)
            out.insert(out.end(), { 0, int(i), int(i + 1) });
        return;
    }
    // A convex outline (every turn the same way, and once round: the edges' vertical direction
    // changes sign twice) is a fan: discs, quads, most shapes. Ear clipping is for the rest.
    {
        int sign = 0, flips = 0, last_dy = 0, first_dy = 0;
        bool convex = true;
        for (size_t i = 0; i < n && convex; ++i) {
            const Vec2 a = pts[i], b = pts[(i + 1) % n], c = pts[(i + 2) % n];
            const float cr = (b - a).cross(c - b);
            if ((cr > 0 && sign < 0) || (cr < 0 && sign > 0)) convex = false;
            if (cr != 0) sign = cr > 0 ? 1 : -1;
            const int dy = b.y > a.y ? 1 : b.y < a.y ? -1 : 0;
            if (dy != 0) {
                if (last_dy != 0 && dy != last_dy) ++flips;
                if (first_dy == 0) first_dy = dy;
                last_dy = dy;
            }
        }
        if (last_dy != 0 && first_dy != 0 && last_dy != first_dy) ++flips;
        if (convex && sign != 0 && flips <= 2) {
            for (size_t i = 1; i + 1 < n; ++i)
                out.insert(out.end(), { 0, int(i), int(i + 1) });
            return;
        }
    }
    std::vector<int> idx(n);
    const bool ccw = signed_area(pts) > 0;
    for (size_t i = 0; i < n; ++i)
        idx[i] = ccw ? int(i) : int(n - 1 - i);
    size_t guard = 0;
    while (idx.size() > 3 && guard++ < n * n) {
        bool clipped = false;
        const size_t m = idx.size();
        for (size_t i = 0; i < m; ++i) {
            int ia = idx[(i + m - 1) % m], ib = idx[i], ic = idx[(i + 1) % m];
            Vec2 a = pts[size_t(ia)], b = pts[size_t(ib)], c = pts[size_t(ic)];
            if ((b - a).cross(c - b) <= 0) continue; // reflex or flat
            bool inside = false;
            for (size_t j = 0; j < m && !inside; ++j) {
                int k = idx[j];
                if (k == ia || k == ib || k == ic) continue;
                inside = point_in_triangle(pts[size_t(k)], a, b, c);
            }
            if (inside) continue;
            out.insert(out.end(), { ia, ib, ic });
            idx.erase(idx.begin() + long(i));
            clipped = true;
            break;
        }
        if (!clipped) break;
    }
    if (idx.size() == 3) {
        out.insert(out.end(), { idx[0], idx[1], idx[2] });
        return;
    }
    // Self-intersecting or degenerate: fan over what is left.
    for (size_t i = 1; i + 1 < idx.size(); ++i)
        out.insert(out.end(), { idx[0], idx[i], idx[i + 1] });
}

} // namespace

DrawVertex* Canvas::begin_batch(const Texture* tex, TextureFilter filter, size_t vertex_count,
                                size_t index_count, int*& indices, uint32_t& base) {
    DrawList& l = *_out;
    if (!tex) filter = TextureFilter::Nearest;
    const bool clipped = !_clips.empty();
    const ClipRect clip = clipped ? _clips.back() : ClipRect {};
    DrawBatch* b = l.batches.empty() ? nullptr : &l.batches.back();
    if (!b || !can_share(*b, tex, filter, clipped, clip)) {
        l.batches.push_back(
            { tex, filter, clipped, clip, uint32_t(l.vertices.size()), 0, uint32_t(l.indices.size()), 0 });
        b = &l.batches.back();
        start_far(*b);
    } else if (!b->texture && tex) {
        b->texture = tex; // the flat shapes so far move onto the page with it
        b->filter = filter;
    }
    base = b->vertex_count;
    _batch_from = b->index_count;
    b->vertex_count += uint32_t(vertex_count);
    b->index_count += uint32_t(index_count);
    size_t v0 = l.vertices.size(), i0 = l.indices.size();
    l.vertices.resize(v0 + vertex_count);
    l.indices.resize(i0 + index_count);
    indices = l.indices.data() + i0;
    return l.vertices.data() + v0;
}

void Canvas::bound(const DrawVertex* v, size_t count) {
    DrawBatch& b = _out->batches.back();
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    bool finite = true;
    for (size_t i = 0; i < count; ++i) {
        x0 = std::min(x0, v[i].x);
        y0 = std::min(y0, v[i].y);
        x1 = std::max(x1, v[i].x);
        y1 = std::max(y1, v[i].y);
        finite = finite && std::isfinite(v[i].x) && std::isfinite(v[i].y);
    }
    b.x0 = std::min(b.x0, x0);
    b.y0 = std::min(b.y0, y0);
    b.x1 = std::max(b.x1, x1);
    b.y1 = std::max(b.y1, y1);
    if (count == 0) return;
    // A vertex that is not a number counts as far (fit_to_target leaves its triangles out).
    if (!finite) x0 = std::numeric_limits<float>::quiet_NaN();
    b.note_far(_out->far_screen, _batch_from, x0, y0, x1, y1);
}

void Canvas::emit_quad(const Texture* tex, TextureFilter filter, Vec2 p0, Vec2 p1, Vec2 p2, Vec2 p3, Vec2 uv0,
                       Vec2 uv1, Color c) {
    // p0 top-left, p1 top-right, p2 bottom-right, p3 bottom-left (local); uv0 top-left, uv1 bottom-right.
    // The hot path of every frame (tiles, sprites, glyphs, bars, particles): kept to appends.
    const Transform2D& t = _xform;
    Vec2 s0, s1, s2, s3;
    if (t.is_axis_aligned()) { // no turn: half the arithmetic
        auto at = [&t](Vec2 p) { return Vec2 { t.x.x * p.x + t.origin.x, t.y.y * p.y + t.origin.y }; };
        s0 = at(p0), s1 = at(p1), s2 = at(p2), s3 = at(p3);
    } else {
        s0 = t.xform(p0), s1 = t.xform(p1), s2 = t.xform(p2), s3 = t.xform(p3);
    }
    const float minx = std::min({ s0.x, s1.x, s2.x, s3.x }), maxx = std::max({ s0.x, s1.x, s2.x, s3.x });
    const float miny = std::min({ s0.y, s1.y, s2.y, s3.y }), maxy = std::max({ s0.y, s1.y, s2.y, s3.y });
    if (!std::isfinite(minx + maxx + miny + maxy)) return;
    if (_screen.size.x > 0 && (maxx < _screen.position.x || maxy < _screen.position.y ||
                               minx > _screen.end().x || miny > _screen.end().y))
        return;
    if (!tex) {
        uv0 = WHITE_UV0;
        uv1 = WHITE_UV1;
        filter = TextureFilter::Nearest;
    }
    DrawList& l = *_out;
    const bool clipped = !_clips.empty();
    DrawBatch* b = l.batches.empty() ? nullptr : &l.batches.back();
    if (!b || !can_share(*b, tex, filter, clipped, clipped ? _clips.back() : ClipRect {})) {
        l.batches.push_back({ tex, filter, clipped, clipped ? _clips.back() : ClipRect {},
                              uint32_t(l.vertices.size()), 0, uint32_t(l.indices.size()), 0 });
        b = &l.batches.back();
        start_far(*b);
    } else if (!b->texture && tex) {
        b->texture = tex; // the flat shapes so far move onto the page with it
        b->filter = filter;
    }
    const int base = int(b->vertex_count);
    b->vertex_count += 4;
    b->index_count += 6;
    b->x0 = std::min(b->x0, minx);
    b->y0 = std::min(b->y0, miny);
    b->x1 = std::max(b->x1, maxx);
    b->y1 = std::max(b->y1, maxy);
    b->note_far(l.far_screen, b->index_count - 6, minx, miny, maxx, maxy);
    const Color m = c * _modulate;
    const uint8_t cr = byte(m.r), cg = byte(m.g), cb = byte(m.b), ca = byte(m.a);
    DrawVertex* v = l.vertices.grow(4);
    v[0] = { s0.x, s0.y, cr, cg, cb, ca, uv0.x, uv0.y };
    v[1] = { s1.x, s1.y, cr, cg, cb, ca, uv1.x, uv0.y };
    v[2] = { s2.x, s2.y, cr, cg, cb, ca, uv1.x, uv1.y };
    v[3] = { s3.x, s3.y, cr, cg, cb, ca, uv0.x, uv1.y };
    int* ix = l.indices.grow(6);
    ix[0] = base;
    ix[1] = base + 1;
    ix[2] = base + 2;
    ix[3] = base;
    ix[4] = base + 2;
    ix[5] = base + 3;
}

void Canvas::keep(const TextureRef& tex) {
    // The frame is submitted after every item has drawn; a texture made or dropped meanwhile
    // (a control's temporary image) must live until then.
    auto& k = _out->keep_alive;
    if (tex && (k.empty() || k.back() != tex)) k.push_back(tex);
}

void Canvas::draw_texture(const TextureRef& tex, Vec2 pos, Color modulate) {
    if (!tex) return;
    keep(tex);
    draw_texture_region(tex.get(), { pos, tex->size() }, { {}, tex->size() }, modulate);
}

void Canvas::draw_texture_rect(const TextureRef& tex, Rect2 dest, bool tile, Color modulate) {
    if (!tex || tex->width() == 0 || tex->height() == 0) return;
    keep(tex);
    if (!tile) {
        draw_texture_region(tex.get(), dest, { {}, tex->size() }, modulate);
        return;
    }
    // Repeats as whole quads (the last row and column cut), so no wrap mode is needed.
    const Vec2 ts = tex->size();
    const int cols = int(std::ceil(std::clamp(dest.size.x / ts.x, 0.0f, 4096.0f)));
    const int rows = int(std::ceil(std::clamp(dest.size.y / ts.y, 0.0f, 4096.0f)));
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            Vec2 p = dest.position + Vec2 { c * ts.x, r * ts.y };
            Vec2 s { std::min(ts.x, dest.end().x - p.x), std::min(ts.y, dest.end().y - p.y) };
            draw_texture_region(tex.get(), { p, s }, { {}, s }, modulate);
        }
}

void Canvas::draw_texture_region(const TextureRef& tex, Rect2 dest, Rect2 src, Color modulate, bool flip_h,
                                 bool flip_v) {
    keep(tex);
    draw_texture_region(tex.get(), dest, src, modulate, flip_h, flip_v);
}

void Canvas::draw_texture_region(const Texture* tex, Rect2 dest, Rect2 src, Color modulate, bool flip_h,
                                 bool flip_v) {
    ++_out->commands;
    if (!tex || tex->width() == 0 || tex->height() == 0) return;
    const TextureFilter filter = _filter.value_or(tex->filter());
    Vec2 uv0, uv1;
    const Texture* from = tex;
    const float w = float(tex->width()), h = float(tex->height());
    if (const Texture* page = tex->atlas_page()) {
        // Packed: the same pixels at their place on the page (a page's side is a power of two,
        // so these coordinates are exact). A region reaching outside the texture is cut at its
        // edge, as below.
        auto in = [](float v, float side) { return std::isfinite(v) ? std::clamp(v, 0.0f, side) : 0.0f; };
        const Vec2 o = tex->atlas_offset();
        uv0 = { (o.x + in(src.position.x, w)) * PAGE_TEXEL, (o.y + in(src.position.y, h)) * PAGE_TEXEL };
        uv1 = { (o.x + in(src.end().x, w)) * PAGE_TEXEL, (o.y + in(src.end().y, h)) * PAGE_TEXEL };
        from = page;
    } else {
        // A region reaching outside the texture is cut at its edge (SDL samples nothing beyond it).
        uv0 = { texel_edge(src.position.x, w), texel_edge(src.position.y, h) };
        uv1 = { texel_edge(src.end().x, w), texel_edge(src.end().y, h) };
    }
    if (flip_h) std::swap(uv0.x, uv1.x);
    if (flip_v) std::swap(uv0.y, uv1.y);
    const Vec2 a = dest.position, b = dest.end();
    emit_quad(from, filter, a, { b.x, a.y }, b, { a.x, b.y }, uv0, uv1, modulate);
}

void Canvas::draw_texture_regions(const Texture* tex, std::span<const std::pair<Rect2, Rect2>> regions,
                                  Color modulate) {
    _out->commands += regions.size();
    if (!tex || tex->width() == 0 || tex->height() == 0 || regions.empty()) return;
    const Transform2D& t = _xform;
    if (!t.is_axis_aligned()) { // turned: one at a time
        for (const auto& [dest, src] : regions)
            draw_texture_region(tex, dest, src, modulate);
        _out->commands -= regions.size();
        return;
    }
    const TextureFilter filter = _filter.value_or(tex->filter());
    const Texture* from = tex->atlas_page() ? tex->atlas_page() : tex;
    const Vec2 o = tex->atlas_offset();
    const float w = float(tex->width()), h = float(tex->height());
    const Color m = modulate * _modulate;
    const uint8_t cr = byte(m.r), cg = byte(m.g), cb = byte(m.b), ca = byte(m.a);
    const bool clipped = !_clips.empty();
    DrawList& l = *_out;
    DrawBatch* b = nullptr;
    for (const auto& [dest, src] : regions) {
        const float x0 = t.x.x * dest.position.x + t.origin.x, x1 = t.x.x * dest.end().x + t.origin.x;
        const float y0 = t.y.y * dest.position.y + t.origin.y, y1 = t.y.y * dest.end().y + t.origin.y;
        const float minx = std::min(x0, x1), maxx = std::max(x0, x1), miny = std::min(y0, y1),
                    maxy = std::max(y0, y1);
        if (!std::isfinite(minx + maxx + miny + maxy)) continue;
        if (_screen.size.x > 0 && (maxx < _screen.position.x || maxy < _screen.position.y ||
                                   minx > _screen.end().x || miny > _screen.end().y))
            continue;
        Vec2 uv0, uv1;
        if (from != tex) {
            auto in = [](float v, float side) { return std::isfinite(v) ? std::clamp(v, 0.0f, side) : 0.0f; };
            uv0 = { (o.x + in(src.position.x, w)) * PAGE_TEXEL, (o.y + in(src.position.y, h)) * PAGE_TEXEL };
            uv1 = { (o.x + in(src.end().x, w)) * PAGE_TEXEL, (o.y + in(src.end().y, h)) * PAGE_TEXEL };
        } else {
            uv0 = { texel_edge(src.position.x, w), texel_edge(src.position.y, h) };
            uv1 = { texel_edge(src.end().x, w), texel_edge(src.end().y, h) };
        }
        if (!b) { // the batch is found once: every region shares it
            b = l.batches.empty() ? nullptr : &l.batches.back();
            if (!b || !can_share(*b, from, filter, clipped, clipped ? _clips.back() : ClipRect {})) {
                l.batches.push_back({ from, filter, clipped, clipped ? _clips.back() : ClipRect {},
                                      uint32_t(l.vertices.size()), 0, uint32_t(l.indices.size()), 0 });
                b = &l.batches.back();
                start_far(*b);
            } else if (!b->texture) {
                b->texture = from;
                b->filter = filter;
            }
        }
        const int base = int(b->vertex_count);
        b->vertex_count += 4;
        b->index_count += 6;
        b->x0 = std::min(b->x0, minx);
        b->y0 = std::min(b->y0, miny);
        b->x1 = std::max(b->x1, maxx);
        b->y1 = std::max(b->y1, maxy);
        b->note_far(l.far_screen, b->index_count - 6, minx, miny, maxx, maxy);
        DrawVertex* v = l.vertices.grow(4);
        v[0] = { x0, y0, cr, cg, cb, ca, uv0.x, uv0.y };
        v[1] = { x1, y0, cr, cg, cb, ca, uv1.x, uv0.y };
        v[2] = { x1, y1, cr, cg, cb, ca, uv1.x, uv1.y };
        v[3] = { x0, y1, cr, cg, cb, ca, uv0.x, uv1.y };
        int* ix = l.indices.grow(6);
        ix[0] = base;
        ix[1] = base + 1;
        ix[2] = base + 2;
        ix[3] = base;
        ix[4] = base + 2;
        ix[5] = base + 3;
    }
}

void Canvas::region_uv(const Texture* tex, Rect2 src, Vec2& uv0, Vec2& uv1) {
    const float w = float(tex->width()), h = float(tex->height());
    if (tex->atlas_page()) {
        auto in = [](float v, float side) { return std::isfinite(v) ? std::clamp(v, 0.0f, side) : 0.0f; };
        const Vec2 o = tex->atlas_offset();
        uv0 = { (o.x + in(src.position.x, w)) * PAGE_TEXEL, (o.y + in(src.position.y, h)) * PAGE_TEXEL };
        uv1 = { (o.x + in(src.end().x, w)) * PAGE_TEXEL, (o.y + in(src.end().y, h)) * PAGE_TEXEL };
    } else {
        uv0 = { texel_edge(src.position.x, w), texel_edge(src.position.y, h) };
        uv1 = { texel_edge(src.end().x, w), texel_edge(src.end().y, h) };
    }
}

void Canvas::vertex_colour(Color c, DrawVertex& v) { set_color(v, c); }

DrawVertex* Canvas::begin_quads(size_t max) {
    _quads_at = _out->vertices.size();
    return _out->vertices.grow(max * 4);
}

void Canvas::end_quads(const Texture* tex, size_t count, float x0, float y0, float x1, float y1) {
    DrawList& l = *_out;
    l.vertices.resize(_quads_at + count * 4);
    if (count == 0) return;
    const TextureFilter filter = _filter.value_or(tex->filter());
    const Texture* from = tex->atlas_page() ? tex->atlas_page() : tex;
    const bool clipped = !_clips.empty();
    DrawBatch* b = l.batches.empty() ? nullptr : &l.batches.back();
    if (!b || !can_share(*b, from, filter, clipped, clipped ? _clips.back() : ClipRect {})) {
        l.batches.push_back({ from, filter, clipped, clipped ? _clips.back() : ClipRect {},
                              uint32_t(_quads_at), 0, uint32_t(l.indices.size()), 0 });
        b = &l.batches.back();
        start_far(*b);
    } else if (!b->texture) {
        b->texture = from;
        b->filter = filter;
    }
    int base = int(b->vertex_count);
    b->vertex_count += uint32_t(count * 4);
    b->index_count += uint32_t(count * 6);
    b->x0 = std::min(b->x0, x0);
    b->y0 = std::min(b->y0, y0);
    b->x1 = std::max(b->x1, x1);
    b->y1 = std::max(b->y1, y1);
    b->note_far(l.far_screen, b->index_count - uint32_t(count * 6), x0, y0, x1, y1);
    int* __restrict ix = l.indices.grow(count * 6);
    // Two quads at a time from one pattern (whole vector stores), then the odd one.
    static constexpr int PAIR[12] = { 0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7 };
    size_t q = 0;
    for (; q + 2 <= count; q += 2, ix += 12, base += 8)
        for (int k = 0; k < 12; ++k)
            ix[k] = base + PAIR[k];
    if (q < count)
        for (int k = 0; k < 6; ++k)
            ix[k] = base + PAIR[k];
}

void Canvas::draw_rect(Rect2 r, Color color, bool filled, float width) {
    ++_out->commands;
    const Vec2 a = r.position, b = r.end();
    if (filled) {
        emit_quad(nullptr, TextureFilter::Nearest, a, { b.x, a.y }, b, { a.x, b.y }, {}, {}, color);
        return;
    }
    const float h = std::max(width, 0.0f) * 0.5f;
    // Four bands centred on the edges that do not overlap at the corners.
    auto band = [&](Vec2 p, Vec2 q) {
        emit_quad(nullptr, TextureFilter::Nearest, p, { q.x, p.y }, q, { p.x, q.y }, {}, {}, color);
    };
    band({ a.x - h, a.y - h }, { b.x + h, a.y + h });
    band({ a.x - h, b.y - h }, { b.x + h, b.y + h });
    band({ a.x - h, a.y + h }, { a.x + h, b.y - h });
    band({ b.x - h, a.y + h }, { b.x + h, b.y - h });
}

void Canvas::draw_polygon(std::span<const Vec2> pts, std::span<const Color> colors) {
    ++_out->commands;
    if (pts.size() < 3 || pts.size() > 65536) return;
    if (!std::all_of(pts.begin(), pts.end(), finite)) return;
    static thread_local std::vector<int> tri;
    triangulate(pts, tri);
    if (tri.empty()) return;
    int* ix;
    uint32_t base;
    DrawVertex* v = begin_batch(nullptr, TextureFilter::Nearest, pts.size(), tri.size(), ix, base);
    for (size_t i = 0; i < pts.size(); ++i) {
        Vec2 s = _xform.xform(pts[i]);
        Color c = colors.empty() ? Color::white() : colors[std::min(i, colors.size() - 1)];
        v[i] = flat_vertex(s);
        set_color(v[i], c * _modulate);
    }
    bound(v, pts.size());
    for (size_t i = 0; i < tri.size(); ++i)
        ix[i] = int(base) + tri[i];
}

void Canvas::draw_colored_polygon(std::span<const Vec2> pts, Color color) {
    draw_polygon(pts, { &color, 1 });
}

void Canvas::draw_textured_polygon(const TextureRef& tex, std::span<const Vec2> pts,
                                   std::span<const Vec2> uvs, Color color) {
    ++_out->commands;
    if (!tex || tex->width() == 0 || pts.size() < 3 || pts.size() > 65536) return;
    if (!std::all_of(pts.begin(), pts.end(), finite)) return;
    keep(tex);
    static thread_local std::vector<int> tri;
    triangulate(pts, tri);
    if (tri.empty()) return;
    int* ix;
    uint32_t base;
    DrawVertex* v = begin_batch(tex.get(), _filter.value_or(tex->filter()), pts.size(), tri.size(), ix, base);
    const Color m = color * _modulate;
    for (size_t i = 0; i < pts.size(); ++i) {
        Vec2 s = _xform.xform(pts[i]);
        Vec2 uv = i < uvs.size() ? uvs[i] : Vec2 {};
        v[i] = { s.x, s.y, 0, 0, 0, 0, uv.x / float(tex->width()), uv.y / float(tex->height()) };
        set_color(v[i], m);
    }
    bound(v, pts.size());
    for (size_t i = 0; i < tri.size(); ++i)
        ix[i] = int(base) + tri[i];
}

void Canvas::draw_line(Vec2 a, Vec2 b, Color color, float width) {
    ++_out->commands;
    Vec2 d = (b - a).normalized();
    if (d == Vec2 {}) return;
    Vec2 n = Vec2 { -d.y, d.x } * (std::max(width, 0.5f) * 0.5f);
    emit_quad(nullptr, TextureFilter::Nearest, a + n, b + n, b - n, a - n, {}, {}, color);
}

void Canvas::draw_polyline(std::span<const Vec2> pts, Color color, float width, bool closed,
                           LineStyle style) {
    stroke(pts, &color, 1, width, closed, style);
}

void Canvas::draw_polyline_colors(std::span<const Vec2> pts, std::span<const Color> colors, float width,
                                  bool closed, LineStyle style) {
    if (colors.empty()) {
        Color w = Color::white();
        stroke(pts, &w, 1, width, closed, style);
        return;
    }
    stroke(pts, colors.data(), colors.size(), width, closed, style);
}

void Canvas::stroke(std::span<const Vec2> in, const Color* colors, size_t ncol, float width, bool closed,
                    LineStyle style) {
    if (style == LineStyle::Flat) {
        static thread_local LineMesh mesh;
        build_flat_line(in, width, closed, mesh);
        draw_line_mesh(mesh, colors, ncol);
        return;
    }
    ++_out->commands;
    // Drop repeated points: a zero-length segment has no direction.
    static thread_local std::vector<Vec2> pts;
    static thread_local std::vector<Color> cols;
    pts.clear();
    cols.clear();
    for (size_t i = 0; i < in.size() && i < 65536; ++i) {
        if (!finite(in[i])) continue;
        if (!pts.empty() && (in[i] - pts.back()).length_squared() < 1e-8f) continue;
        pts.push_back(in[i]);
        cols.push_back(colors[std::min(i, ncol - 1)] * _modulate);
    }
    if (closed && pts.size() > 2 && (pts.front() - pts.back()).length_squared() < 1e-8f) {
        pts.pop_back();
        cols.pop_back();
    }
    if (pts.size() < 2) return;
    const float hw = std::max(width, 0.5f) * 0.5f;
    const float screen_r = hw * std::sqrt(std::abs(_xform.x.cross(_xform.y)));
    const size_t n = pts.size();
    const size_t segs = closed ? n : n - 1;

    // Inner corners of the bends: both bands end on the point where their inner edges cross, so
    // that a translucent line is not blended twice inside a bend. Where that point lies too far
    // along a short segment (sharp bends), the bands overlap instead.
    static thread_local std::vector<Vec2> miter;
    static thread_local std::vector<int8_t>
        miter_side; // 0: none, +1: on the +normal side, -1: on the -normal side
    miter.assign(n, {});
    miter_side.assign(n, 0);
    for (size_t k = closed ? 0 : 1; k < (closed ? n : n - 1); ++k) {
        Vec2 prev = pts[(k + n - 1) % n], here = pts[k], next = pts[(k + 1) % n];
        Vec2 d0 = (here - prev).normalized(), d1 = (next - here).normalized();
        float cr = d0.cross(d1);
        if (std::abs(cr) < 1e-4f) continue;
        const float side = cr > 0 ? 1.0f : -1.0f; // the inner side (the outer gets the round wedge)
        Vec2 n0 = Vec2 { -d0.y, d0.x } * side, n1 = Vec2 { -d1.y, d1.x } * side;
        Vec2 mid = (n0 + n1).normalized();
        float c = mid.dot(n0);
        if (c < 0.2f) continue;
        Vec2 m = mid * (hw / c);
        float along = std::abs(m.dot(d0));
        if (along > 0.5f * (here - prev).length() || along > 0.5f * (next - here).length()) continue;
        miter[k] = here + m;
        miter_side[k] = int8_t(side);
    }

    // A wedge from direction `from` to `to`; its first and last rim points are computed exactly
    // as the band corners they meet, so that no seam is blended twice.
    auto fan = [&](Vec2 c, Color col, Vec2 from, Vec2 to, float sweep) {
        const float a0 = from.angle();
        int steps = curve_segments(screen_r, sweep);
        int* ix;
        uint32_t base;
        DrawVertex* v =
            begin_batch(nullptr, TextureFilter::Nearest, size_t(steps) + 2, size_t(steps) * 3, ix, base);
        Vec2 s = _xform.xform(c);
        v[0] = flat_vertex(s);
        set_color(v[0], col);
        for (int i = 0; i <= steps; ++i) {
            Vec2 dir = i == 0       ? from
                       : i == steps ? to
                                    : Vec2::from_angle(a0 + sweep * float(i) / float(steps));
            Vec2 p = _xform.xform(c + dir * hw);
            v[i + 1] = flat_vertex(p);
            set_color(v[i + 1], col);
        }
        bound(v, size_t(steps) + 2);
        for (int i = 0; i < steps; ++i) {
            ix[i * 3] = int(base);
            ix[i * 3 + 1] = int(base) + i + 1;
            ix[i * 3 + 2] = int(base) + i + 2;
        }
    };

    for (size_t i = 0; i < segs; ++i) {
        size_t j = (i + 1) % n;
        Vec2 a = pts[i], b = pts[j];
        Vec2 d = (b - a).normalized();
        Vec2 nn = Vec2 { -d.y, d.x } * hw;
        int* ix;
        uint32_t base;
        // The centre line is a vertex too: the caps and joints meet the band along exactly the
        // same edges, so the software rasteriser blends no seam twice.
        DrawVertex* v = begin_batch(nullptr, TextureFilter::Nearest, 6, 12, ix, base);
        Vec2 c0 = a + nn, c1 = b + nn, c2 = b - nn, c3 = a - nn;
        if (miter_side[i] > 0) c0 = miter[i];
        if (miter_side[i] < 0) c3 = miter[i];
        if (miter_side[j] > 0) c1 = miter[j];
        if (miter_side[j] < 0) c2 = miter[j];
        const Vec2 sp[6] = { _xform.xform(c0), _xform.xform(c1), _xform.xform(c2),
                             _xform.xform(c3), _xform.xform(a),  _xform.xform(b) };
        for (int q = 0; q < 6; ++q) {
            v[q] = flat_vertex(sp[q]);
            set_color(v[q], (q == 1 || q == 2 || q == 5) ? cols[j] : cols[i]);
        }
        bound(v, 6);
        const int bb = int(base);
        const int q[12] = { bb,     bb + 1, bb + 5, bb,     bb + 5, bb + 4,
                            bb + 4, bb + 5, bb + 2, bb + 4, bb + 2, bb + 3 };
        std::copy(q, q + 12, ix);
    }
    // Round joints: a wedge on the outer side of each bend.
    for (size_t k = closed ? 0 : 1; k < (closed ? n : n - 1); ++k) {
        Vec2 prev = pts[(k + n - 1) % n], here = pts[k], next = pts[(k + 1) % n];
        Vec2 d0 = (here - prev).normalized(), d1 = (next - here).normalized();
        float cr = d0.cross(d1);
        if (std::abs(cr) < 1e-6f && d0.dot(d1) > 0) continue; // straight on
        Vec2 n0 { -d0.y, d0.x }, n1 { -d1.y, d1.x };
        if (cr > 0) {
            n0 = -n0;
            n1 = -n1;
        }
        float sweep = std::atan2(n0.cross(n1), n0.dot(n1));
        fan(here, cols[k], n0, n1, sweep);
    }
    if (!closed) {
        Vec2 d0 = (pts[1] - pts[0]).normalized();
        Vec2 n0 { -d0.y, d0.x };
        fan(pts[0], cols[0], n0, -n0, PI);
        Vec2 d1 = (pts[n - 1] - pts[n - 2]).normalized();
        Vec2 n1 { -d1.y, d1.x };
        fan(pts[n - 1], cols[n - 1], -n1, n1, PI);
    }
}

// A flat polyline as one strip: every point has its centre and two side vertices, shared by the
// two segments that meet there when their bend takes a mitre (the side points at the mitre). At a
// bend too sharp for it (the mitre past twice the half width) the outer side ends square on both
// segments with a bevel between, while the inner side still meets at the crossing of the inner
// edges, unless that lies further along than half a segment (a hairpin), where the two bands
// overlap instead. Each segment is four triangles about its centre line, so that bevels meet the
// bands along their own edges and no seam of a translucent line is blended twice.
void Canvas::build_flat_line(std::span<const Vec2> in, float width, bool closed, LineMesh& out) {
    out.vertices.clear();
    out.indices.clear();
    out.source.clear();
    // Repeated and non-finite points dropped: a zero-length segment has no direction.
    static thread_local std::vector<Vec2> pts;
    static thread_local std::vector<uint32_t> src;
    pts.clear();
    src.clear();
    for (size_t i = 0; i < in.size() && i < 65536; ++i) {
        if (!finite(in[i])) continue;
        if (!pts.empty() && (in[i] - pts.back()).length_squared() < 1e-8f) continue;
        pts.push_back(in[i]);
        src.push_back(uint32_t(i));
    }
    // Without round caps a line that comes back to its start would show a notch there.
    if (pts.size() > 3 && (pts.front() - pts.back()).length_squared() < 1e-8f) closed = true;
    if (closed && pts.size() > 2 && (pts.front() - pts.back()).length_squared() < 1e-8f) {
        pts.pop_back();
        src.pop_back();
    }
    if (pts.size() < 2) return;
    if (pts.size() == 2) closed = false;
    const float hw = std::max(width, 0.5f) * 0.5f;
    const size_t n = pts.size();
    const size_t segs = closed ? n : n - 1;
    static thread_local std::vector<Vec2> dir;
    static thread_local std::vector<float> len;
    dir.resize(segs);
    len.resize(segs);
    for (size_t i = 0; i < segs; ++i) {
        const Vec2 v = pts[(i + 1) % n] - pts[i];
        len[i] = v.length();
        dir[i] = v / len[i];
    }
    // Vertex indices of each point's centre and of its sides towards the segment before (in) and
    // after (out); l on the +normal side, r on the -normal side.
    struct Sides {
        int c, l_in, r_in, l_out, r_out;
        int8_t bevel; // 0: none; +1 on the +normal side, -1 on the -normal side
    };
    static thread_local std::vector<Sides> at;
    at.resize(n);
    auto put = [&](Vec2 p, size_t k) {
        out.vertices.push_back(p);
        out.source.push_back(src[k]);
        return int(out.vertices.size() - 1);
    };
    auto side = [&](size_t seg) {
        const Vec2 d = dir[seg];
        return Vec2 { -d.y, d.x } * hw;
    };
    for (size_t k = 0; k < n; ++k) {
        const Vec2 p = pts[k];
        Sides& s = at[k];
        s.bevel = 0;
        s.c = put(p, k);
        if (!closed && (k == 0 || k + 1 == n)) {
            const Vec2 nn = side(k == 0 ? 0 : segs - 1);
            s.l_in = s.l_out = put(p + nn, k);
            s.r_in = s.r_out = put(p - nn, k);
            continue;
        }
        const size_t before = (k + segs - 1) % segs, after = k % segs;
        const Vec2 d0 = dir[before], d1 = dir[after];
        const Vec2 n0 { -d0.y, d0.x }, n1 { -d1.y, d1.x };
        const Vec2 mid = (n0 + n1).normalized();
        const float c = mid.dot(n0);
        const Vec2 m = c > 1e-4f ? mid * (hw / c) : Vec2 {};
        const float along = std::abs(m.dot(d0));
        const bool fits = c >= 0.2f && along <= 0.5f * len[before] && along <= 0.5f * len[after];
        const int8_t outer = d0.cross(d1) > 0 ? -1 : 1;
        if (fits && c >= 0.5f) {
            s.l_in = s.l_out = put(p + m, k);
            s.r_in = s.r_out = put(p - m, k);
            continue;
        }
        s.bevel = outer;
        const Vec2 a = side(before), b = side(after);
        if (fits) {
            // The inner side meets at the mitre point; the outer ends square with a bevel.
            const int inner = put(outer > 0 ? p - m : p + m, k);
            if (outer > 0) {
                s.r_in = s.r_out = inner;
                s.l_in = put(p + a, k);
                s.l_out = put(p + b, k);
            } else {
                s.l_in = s.l_out = inner;
                s.r_in = put(p - a, k);
                s.r_out = put(p - b, k);
            }
        } else {
            s.l_in = put(p + a, k);
            s.r_in = put(p - a, k);
            s.l_out = put(p + b, k);
            s.r_out = put(p - b, k);
        }
    }
    for (size_t i = 0; i < segs; ++i) {
        const Sides& a = at[i];
        const Sides& e = at[(i + 1) % n];
        out.indices.insert(out.indices.end(), { a.l_out, e.l_in, e.c, a.l_out, e.c, a.c, a.c, e.c, e.r_in,
                                                a.c, e.r_in, a.r_out });
    }
    for (const Sides& s : at)
        if (s.bevel != 0)
            out.indices.insert(out.indices.end(),
                               { s.c, s.bevel > 0 ? s.l_in : s.r_in, s.bevel > 0 ? s.l_out : s.r_out });
}

void Canvas::draw_line_mesh(const LineMesh& mesh, const Color* colors, size_t color_count) {
    ++_out->commands;
    if (mesh.indices.empty() || color_count == 0) return;
    int* ix;
    uint32_t base;
    const size_t nv = mesh.vertices.size();
    DrawVertex* v = begin_batch(nullptr, TextureFilter::Nearest, nv, mesh.indices.size(), ix, base);
    DrawVertex tinted = flat_vertex({});
    set_color(tinted, colors[0] * _modulate);
    for (size_t i = 0; i < nv; ++i) {
        const Vec2 sp = _xform.xform(mesh.vertices[i]);
        v[i] = tinted;
        v[i].x = sp.x;
        v[i].y = sp.y;
        if (color_count > 1)
            set_color(v[i], colors[std::min<size_t>(mesh.source[i], color_count - 1)] * _modulate);
    }
    bound(v, nv);
    const int b = int(base);
    for (size_t i = 0; i < mesh.indices.size(); ++i)
        ix[i] = b + mesh.indices[i];
}

void Canvas::draw_circle(Vec2 center, float radius, Color color) {
    ++_out->commands;
    if (!(radius > 0) || !finite(center)) return;
    const float scale = std::sqrt(std::abs(_xform.x.cross(_xform.y)));
    Vec2 sc = _xform.xform(center);
    const float sr = radius * scale;
    if (_screen.size.x > 0 && !Rect2(sc - Vec2 { sr, sr }, { 2 * sr, 2 * sr }).intersects(_screen)) return;
    const int steps = std::clamp(curve_segments(sr, TAU), 8, 96);
    int* ix;
    uint32_t base;
    DrawVertex* v =
        begin_batch(nullptr, TextureFilter::Nearest, size_t(steps) + 1, size_t(steps) * 3, ix, base);
    const Color m = color * _modulate;
    v[0] = flat_vertex(sc);
    set_color(v[0], m);
    for (int i = 0; i < steps; ++i) {
        Vec2 p = _xform.xform(center + Vec2::from_angle(TAU * float(i) / float(steps)) * radius);
        v[i + 1] = flat_vertex(p);
        set_color(v[i + 1], m);
    }
    bound(v, size_t(steps) + 1);
    for (int i = 0; i < steps; ++i) {
        ix[i * 3] = int(base);
        ix[i * 3 + 1] = int(base) + 1 + i;
        ix[i * 3 + 2] = int(base) + 1 + (i + 1) % steps;
    }
}

void Canvas::draw_ring(Vec2 center, float radius, Color color, float width) {
    draw_arc(center, radius, 0, TAU, 0, color, width);
}

void Canvas::draw_arc(Vec2 center, float radius, float start, float end, int segments, Color color,
                      float width) {
    ++_out->commands;
    if (!(radius > 0) || !std::isfinite(start) || !std::isfinite(end) || !finite(center)) return;
    float sweep = std::clamp(end - start, -TAU, TAU);
    if (sweep == 0) return;
    const float scale = std::sqrt(std::abs(_xform.x.cross(_xform.y)));
    int steps = segments > 0 ? std::min(segments, 1024) : curve_segments(radius * scale, sweep);
    const float hw = std::max(width, 0.5f) * 0.5f;
    const float r_in = std::max(radius - hw, 0.0f), r_out = radius + hw;
    int* ix;
    uint32_t base;
    DrawVertex* v =
        begin_batch(nullptr, TextureFilter::Nearest, size_t(steps + 1) * 2, size_t(steps) * 6, ix, base);
    const Color m = color * _modulate;
    for (int i = 0; i <= steps; ++i) {
        Vec2 dir = Vec2::from_angle(start + sweep * float(i) / float(steps));
        Vec2 o = _xform.xform(center + dir * r_out), in = _xform.xform(center + dir * r_in);
        v[i * 2] = flat_vertex(o);
        v[i * 2 + 1] = flat_vertex(in);
        set_color(v[i * 2], m);
        set_color(v[i * 2 + 1], m);
    }
    bound(v, size_t(steps + 1) * 2);
    for (int i = 0; i < steps; ++i) {
        int a = int(base) + i * 2;
        const int q[6] = { a, a + 2, a + 3, a, a + 3, a + 1 };
        std::copy(q, q + 6, ix + i * 6);
    }
}

void Canvas::draw_string(const Font& font, Vec2 top_left, std::string_view text, Color color,
                         const TextStyle& style) {
    if (text.empty()) return;
    const float lh = font.line_height();
    // Text shown magnified (interface scale, a zoomed world) is rasterised at the size it shows,
    // so that it stays sharp; k converts its pixels back to local units.
    const Font* face = &font;
    float k = 1;
    const float s = std::sqrt(std::abs(_xform.x.cross(_xform.y)));
    if (std::isfinite(s) && std::abs(s - 1) > 0.05f) {
        const long px = std::lround(float(font.size()) * s);
        if (px >= 1 && px <= 256 && px != font.size()) {
            face = &Font::get(int(px), font.style());
            k = float(font.size()) / float(px);
        }
    }
    const bool snap = _xform.is_axis_aligned() && _xform.x.x > 0 && _xform.y.y > 0;
    const bool texel_per_pixel =
        snap && std::abs(_xform.x.x * k - 1) < 1e-4f && std::abs(_xform.y.y * k - 1) < 1e-4f;
    const auto saved = _filter;
    _filter.reset(); // text textures carry their own (linear) filter
    Vec2 pos = top_left;
    size_t start = 0;
    while (start <= text.size()) {
        size_t nl = text.find('\n', start);
        std::string_view line =
            text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
        if (!line.empty()) {
            Vec2 at = pos;
            if (snap) { // whole screen pixels: a texel per pixel, no blur
                Vec2 sp = _xform.xform(at);
                at.x += (std::round(sp.x) - sp.x) / _xform.x.x;
                at.y += (std::round(sp.y) - sp.y) / _xform.y.y;
            }
            // Texel for pixel, glyph by glyph; resampled, the whole line as one picture (glyphs
            // stretched one by one would not land where the stretched line puts them).
            const GlyphLine* glyphs = !_glyph_text      ? nullptr
                                      : texel_per_pixel ? face->glyph_line(line, 0)
                                                        : face->line_image(line, 0);
            const bool outlined = style.outline_size > 0 && style.outline_color.a > 0;
            const int o =
                outlined ? std::clamp(int(std::lround(float(std::min(style.outline_size, 32)) / k)), 1, 32)
                         : 0;
            // The outline always as one picture: its glyphs overlap between the letters, and
            // SDL_ttf merges overlaps its own way.
            const GlyphLine* outline = glyphs && outlined ? face->line_image(line, o) : nullptr;
            if (glyphs && (!outlined || outline)) {
                // Shadow, outline (o pixels larger on each side) and the text, as the line's
                // textures are drawn below, but from the glyph atlas.
                const bool exact = texel_per_pixel;
                if (style.shadow_color.a > 0)
                    emit_glyphs(*glyphs, at + style.shadow_offset, k, style.shadow_color, exact);
                if (outline)
                    emit_glyphs(*outline, at - Vec2 { float(o), float(o) } * k, k, style.outline_color,
                                exact);
                emit_glyphs(*glyphs, at, k, color, exact);
            } else {
                draw_line_texture(*face, line, at, k, color, style);
            }
        }
        if (nl == std::string_view::npos) break;
        start = nl + 1;
        pos.y += lh;
    }
    _filter = saved;
}

void Canvas::emit_glyphs(const GlyphLine& line, Vec2 at, float k, Color c, bool texel_per_pixel) {
    if (!texel_per_pixel) {
        for (const GlyphQuad& q : line.quads) {
            const Vec2 a = at + q.dest.position * k, b = a + q.dest.size * k;
            emit_quad(q.page, q.page->filter(), a, { b.x, a.y }, b, { a.x, b.y }, q.src.position * PAGE_TEXEL,
                      q.src.end() * PAGE_TEXEL, c);
        }
        return;
    }
    // A texel a pixel: each glyph lands whole pixels from where the line's own texture would
    // have started, exactly as its pixels did in that texture.
    const Vec2 origin = _xform.xform(at);
    const Transform2D saved = _xform;
    _xform = Transform2D {};
    for (const GlyphQuad& q : line.quads) {
        const Vec2 a = origin + q.dest.position, b = a + q.dest.size;
        emit_quad(q.page, q.page->filter(), a, { b.x, a.y }, b, { a.x, b.y }, q.src.position * PAGE_TEXEL,
                  q.src.end() * PAGE_TEXEL, c);
    }
    _xform = saved;
}

void Canvas::draw_line_texture(const Font& face, std::string_view line, Vec2 at, float k, Color color,
                               const TextStyle& style) {
    TextureRef main = face.render_text(line, 0);
    if (!main) return;
    const Vec2 size = main->size() * k;
    _out->keep_alive.push_back(main);
    if (style.shadow_color.a > 0)
        draw_texture_region(main.get(), { at + style.shadow_offset, size }, { {}, main->size() },
                            style.shadow_color);
    if (style.outline_size > 0 && style.outline_color.a > 0) {
        const int o = std::clamp(int(std::lround(float(std::min(style.outline_size, 32)) / k)), 1, 32);
        TextureRef out = face.render_text(line, o);
        if (out) {
            _out->keep_alive.push_back(out);
            // The outlined render is o pixels larger on each side.
            draw_texture_region(out.get(), { at - Vec2 { float(o), float(o) } * k, out->size() * k },
                                { {}, out->size() }, style.outline_color);
        }
    }
    draw_texture_region(main.get(), { at, size }, { {}, main->size() }, color);
}

void Canvas::push_clip_rect(Rect2 r) {
    Vec2 c[4] = { _xform.xform(r.position), _xform.xform({ r.end().x, r.position.y }), _xform.xform(r.end()),
                  _xform.xform({ r.position.x, r.end().y }) };
    float x0 = std::min({ c[0].x, c[1].x, c[2].x, c[3].x }),
          x1 = std::max({ c[0].x, c[1].x, c[2].x, c[3].x });
    float y0 = std::min({ c[0].y, c[1].y, c[2].y, c[3].y }),
          y1 = std::max({ c[0].y, c[1].y, c[2].y, c[3].y });
    auto to_int = [](float f) { return std::isfinite(f) ? int(std::clamp(std::round(f), -1e6f, 1e6f)) : 0; };
    ClipRect cr { to_int(x0), to_int(y0), 0, 0 };
    int ex = to_int(x1), ey = to_int(y1);
    if (!_clips.empty()) {
        const ClipRect& p = _clips.back();
        int px1 = p.x + p.w, py1 = p.y + p.h;
        cr.x = std::max(cr.x, p.x);
        cr.y = std::max(cr.y, p.y);
        ex = std::min(ex, px1);
        ey = std::min(ey, py1);
    }
    cr.w = std::max(ex - cr.x, 0);
    cr.h = std::max(ey - cr.y, 0);
    _clips.push_back(cr);
}

void Canvas::pop_clip_rect() {
    if (!_clips.empty()) _clips.pop_back();
}

void Canvas::push_transform(const Transform2D& local) {
    _xforms.push_back(_xform);
    _xform = _xform * local;
}

void Canvas::pop_transform() {
    if (_xforms.empty()) return;
    _xform = _xforms.back();
    _xforms.pop_back();
}

Rect2 Canvas::visible_rect() const {
    Rect2 s = _screen;
    if (!_clips.empty()) {
        const ClipRect& c = _clips.back();
        s = Rect2(float(c.x), float(c.y), float(c.w), float(c.h));
    }
    Transform2D inv = _xform.affine_inverse();
    Vec2 c[4] = { inv.xform(s.position), inv.xform({ s.end().x, s.position.y }), inv.xform(s.end()),
                  inv.xform({ s.position.x, s.end().y }) };
    Vec2 a { std::min({ c[0].x, c[1].x, c[2].x, c[3].x }), std::min({ c[0].y, c[1].y, c[2].y, c[3].y }) };
    Vec2 b { std::max({ c[0].x, c[1].x, c[2].x, c[3].x }), std::max({ c[0].y, c[1].y, c[2].y, c[3].y }) };
    return { a, b - a };
}

} // namespace engine
