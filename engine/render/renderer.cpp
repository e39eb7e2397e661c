#include "engine/render/renderer.hpp"

#include "engine/core/log.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/platform/window.hpp"
#include "engine/render/backend.hpp"
#include "engine/render/canvas.hpp"
#include "engine/render/canvas_item.hpp"
#include "engine/render/canvas_layer.hpp"
#include "engine/render/font.hpp"
#include "engine/render/sdl_backend.hpp"
#include "engine/render/texture_atlas.hpp"
#include "engine/render/viewport.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string_view>

namespace engine {

struct Renderer::Collector {
    // All the drawing needs of an item, taken on the walk: the draw loop then touches the item
    // only through draw() (items are scattered in memory; a second read of each is a cache miss).
    struct Entry {
        CanvasItem* item;
        Transform2D xform;
        Color modulate; // inherited, times the item's own self_modulate
        int z;
        int clip;         // index into clips, -1 for none
        int8_t filter;    // -1: each texture's own
        bool custom_draw; // has on_draw
    };
    struct Group {
        int layer;
        uint32_t seq;
        std::vector<Entry> entries;  // tree order
        std::vector<uint32_t> order; // draw order: by z, tree order within a z
    };
    struct Ctx {
        size_t group;
        Transform2D xform;
        Color modulate;
        int z;
        int clip;
    };

    std::vector<Group> groups; // reused between frames
    size_t used { 0 };
    std::vector<ClipRect> clips;
    std::vector<size_t> order;
    std::vector<std::pair<int, uint32_t>> z_counts; // distinct z values and their counts
    Rect2 screen;
    size_t culled { 0 };

    size_t new_group(int layer) {
        if (used == groups.size()) groups.emplace_back();
        Group& g = groups[used];
        g.layer = layer;
        g.seq = uint32_t(used);
        g.entries.clear();
        return used++;
    }

    int clip_for(const Ctx& ctx, const Transform2D& xf, Rect2 r) {
        Vec2 c[4] = { xf.xform(r.position), xf.xform({ r.end().x, r.position.y }), xf.xform(r.end()),
                      xf.xform({ r.position.x, r.end().y }) };
        auto to_int = [](float f) {
            return std::isfinite(f) ? int(std::clamp(std::round(f), -1e6f, 1e6f)) : 0;
        };
        int x0 = to_int(std::min({ c[0].x, c[1].x, c[2].x, c[3].x }));
        int y0 = to_int(std::min({ c[0].y, c[1].y, c[2].y, c[3].y }));
        int x1 = to_int(std::max({ c[0].x, c[1].x, c[2].x, c[3].x }));
        int y1 = to_int(std::max({ c[0].y, c[1].y, c[2].y, c[3].y }));
        if (ctx.clip >= 0) {
            const ClipRect p = clips[size_t(ctx.clip)];
            x0 = std::max(x0, p.x);
            y0 = std::max(y0, p.y);
            x1 = std::min(x1, p.x + p.w);
            y1 = std::min(y1, p.y + p.h);
        }
        clips.push_back({ x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0) });
        return int(clips.size() - 1);
    }

    bool on_screen(const Transform2D& xf, const Rect2& b, int clip) const {
        Vec2 c[4] = { xf.xform(b.position), xf.xform({ b.end().x, b.position.y }), xf.xform(b.end()),
                      xf.xform({ b.position.x, b.end().y }) };
        Rect2 area = screen;
        if (clip >= 0) {
            const ClipRect& r = clips[size_t(clip)];
            area = Rect2(float(r.x), float(r.y), float(r.w), float(r.h));
        }
        float x0 = std::min({ c[0].x, c[1].x, c[2].x, c[3].x }),
              x1 = std::max({ c[0].x, c[1].x, c[2].x, c[3].x });
        float y0 = std::min({ c[0].y, c[1].y, c[2].y, c[3].y }),
              y1 = std::max({ c[0].y, c[1].y, c[2].y, c[3].y });
        return x1 >= area.position.x && y1 >= area.position.y && x0 <= area.end().x && y0 <= area.end().y;
    }

    struct SortedChild {
        float y;
        Node* node;
        Ctx ctx;
    };
    std::vector<std::vector<SortedChild>> sort_scratch; // one per nesting depth of y-sorts
    size_t sort_depth { 0 };

    // Enters a canvas item: its transform, modulate and z for its children, and its own entry.
    // False when it (and so its subtree) is not drawn.
    bool enter_item(CanvasItem* ci, const Ctx& ctx, Ctx& next) {
        if (!ci->visible()) return false;
        next.xform = ctx.xform * ci->transform();
        // A NaN or infinite position or scale (from bad data) would reach the rasteriser.
        const Transform2D& t = next.xform;
        if (!std::isfinite(t.x.x + t.x.y + t.y.x + t.y.y + t.origin.x + t.origin.y)) return false;
        next.modulate = ctx.modulate * ci->modulate();
        int64_t z = ci->z_as_relative() ? int64_t(ctx.z) + ci->z_index() : ci->z_index();
        next.z = int(std::clamp<int64_t>(z, CanvasItem::Z_MIN, CanvasItem::Z_MAX));
        auto bounds = ci->local_bounds();
        if (bounds && !on_screen(next.xform, *bounds, ctx.clip)) {
            ++culled;
        } else {
            const auto f = ci->texture_filter();
            groups[ctx.group].entries.push_back({ ci, next.xform, next.modulate * ci->self_modulate(), next.z,
                                                  ctx.clip, int8_t(f ? int(*f) : -1), bool(ci->on_draw) });
        }
        if (auto cr = ci->children_clip_rect()) next.clip = clip_for(ctx, next.xform, *cr);
        return true;
    }

    void visit(Node* n, const Ctx& ctx) {
        if (n->is_queued_for_deletion()) return;
        Ctx next = ctx;
        CanvasItem* ci = nullptr;
        if (n->node_kind() == NodeKind::CanvasLayer) {
            auto* layer = static_cast<CanvasLayer*>(n);
            if (!layer->visible()) return;
            next = { new_group(layer->layer()), layer->transform(), Color::white(), 0, -1 };
        } else if ((ci = as_canvas_item(n))) {
            if (!enter_item(ci, ctx, next)) return;
        }
        if (ci && ci->y_sort_enabled()) {
            visit_y_sorted(n, next);
            return;
        }
        // Items lie scattered in memory and the walk would wait on each: the next sibling is
        // asked for while this one's subtree is walked.
        const auto& kids = n->children();
        for (size_t i = 0; i < kids.size(); ++i) {
            if (i + 1 < kids.size()) prefetch_node(kids[i + 1].get());
            visit(kids[i].get(), next);
        }
    }

    static void prefetch_node(const Node* n) {
        const char* at = reinterpret_cast<const char*>(n);
        __builtin_prefetch(at); // the vtable pointer
        // The tree links and flags at the node's end, a canvas item's fields after them.
        for (size_t off = sizeof(Node) - 16; off < sizeof(CanvasItem) + 32; off += 64)
            __builtin_prefetch(at + off);
    }

    // Draw order of a group: by z, tree order within a z. A counting sort over the few z values
    // a frame uses (stable, linear), where a comparison sort of every item would dominate.
    void sort_by_z(Group& g) {
        const auto& e = g.entries;
        g.order.resize(e.size());
        z_counts.clear();
        bool sorted = true;
        size_t last = 0;
        for (size_t i = 0; i < e.size(); ++i) {
            const int z = e[i].z;
            if (i > 0 && z < e[i - 1].z) sorted = false;
            if (z_counts.empty() || z_counts[last].first != z) {
                last = 0;
                while (last < z_counts.size() && z_counts[last].first != z)
                    ++last;
                if (last == z_counts.size()) z_counts.emplace_back(z, 0);
            }
            ++z_counts[last].second;
        }
        if (sorted) {
            for (size_t i = 0; i < e.size(); ++i)
                g.order[i] = uint32_t(i);
            return;
        }
        std::sort(z_counts.begin(), z_counts.end());
        uint32_t at = 0;
        for (auto& [z, count] : z_counts) {
            const uint32_t n = count;
            count = at; // from here on: where the next item of this z goes
            at += n;
        }
        last = 0;
        for (size_t i = 0; i < e.size(); ++i) {
            const int z = e[i].z;
            if (z_counts[last].first != z)
                last =
                    size_t(std::lower_bound(z_counts.begin(), z_counts.end(), std::make_pair(z, 0u),
                                            [](const auto& a, const auto& b) { return a.first < b.first; }) -
                           z_counts.begin());
            g.order[z_counts[last].second++] = uint32_t(i);
        }
    }

    // Gathers the children of a y-sorting node (and of y-sorting children in it), then visits
    // them by their y on the canvas.
    void gather_sorted(Node* n, const Ctx& ctx, std::vector<SortedChild>& out) {
        for (const auto& c : n->children()) {
            Node* child = c.get();
            if (child->is_queued_for_deletion()) continue;
            CanvasItem* ci = child->node_kind() == NodeKind::CanvasLayer ? nullptr : as_canvas_item(child);
            if (ci && ci->y_sort_enabled()) {
                Ctx inner = ctx;
                if (enter_item(ci, ctx, inner)) gather_sorted(child, inner, out);
                continue;
            }
            const float y = ci ? (ctx.xform * ci->transform()).origin.y : ctx.xform.origin.y;
            out.push_back({ std::isfinite(y) ? y : 0.0f, child, ctx });
        }
    }

    void visit_y_sorted(Node* n, const Ctx& ctx) {
        if (sort_scratch.size() <= sort_depth) sort_scratch.emplace_back();
        std::vector<SortedChild> list = std::move(sort_scratch[sort_depth]);
        list.clear();
        gather_sorted(n, ctx, list);
        std::stable_sort(list.begin(), list.end(),
                         [](const SortedChild& a, const SortedChild& b) { return a.y < b.y; });
        ++sort_depth;
        for (const SortedChild& s : list)
            visit(s.node, s.ctx);
        --sort_depth;
        sort_scratch[sort_depth] = std::move(list);
    }
};

namespace {

bool overlap(const DrawBatch& a, const DrawBatch& b) {
    return a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1;
}

// The index loops of merge_batches, on plain locals: written through the batches' own fields the
// compiler reads the count back after every store (it may alias the indices) and cannot widen
// the loop, and a tile layer's batch has a hundred thousand indices.
void shift_indices(int* __restrict ix, uint32_t count, int shift) {
    for (uint32_t k = 0; k < count; ++k)
        ix[k] += shift;
}

void copy_shifted(const int* __restrict from, int* __restrict to, uint32_t count, int shift) {
    for (uint32_t k = 0; k < count; ++k)
        to[k] = from[k] + shift;
}

} // namespace

namespace {

// Canvas writes coordinates on atlas pages as on a page of PAGE_SIDE; a page that has not grown
// that far gets them brought to its own size (by powers of two, so exactly). Before the batches
// merge, while each batch's vertices are its own.
void fit_to_page_sides(DrawList& list) {
    constexpr int FULL = TextureAtlas::PAGE_SIDE;
    for (const DrawBatch& b : list.batches) {
        if (!b.texture || !b.texture->has_white_corner()) continue;
        const int w = b.texture->width(), h = b.texture->height();
        if ((w >= FULL && h >= FULL) || w <= 0 || h <= 0) continue;
        const float ku = float(FULL / std::min(w, FULL)), kv = float(FULL / std::min(h, FULL));
        DrawVertex* v = list.vertices.data() + b.first_vertex;
        for (uint32_t i = 0; i < b.vertex_count; ++i) {
            v[i].u *= ku;
            v[i].v *= kv;
        }
    }
}

// A texel edge as a texture coordinate that multiplies back to the whole texel (as Canvas writes
// them: the software renderer truncates).
float texel_coordinate(float texel, float side) {
    float u = texel / side;
    if (u * side < texel) u = std::nextafter(u, 2.0f);
    return u;
}

// One axis of a rectangle: the positions of its two edges and the texture coordinates there.
struct Span {
    float p0, p1, t0, t1;
};

// The parts of one axis of a rectangle that cover [lo, hi], for a rectangle that reaches more
// than `guard` past it. Flat colour (side 0): cut exactly. A texture of `side` texels: cut at
// whole texels, so that every texel shows where it showed before; when the texels are too large
// for that to stay near the range, one part per texel in view, each cut to the range and
// sampling its whole texel.
void cut_axis(Span s, float lo, float hi, float side, float guard, std::vector<Span>& out) {
    constexpr int MAX_PARTS = 64;
    out.clear();
    if (s.p0 == s.p1 || (std::min(s.p0, s.p1) >= lo - guard && std::max(s.p0, s.p1) <= hi + guard)) {
        out.push_back(s);
        return;
    }
    const auto t_at = [&](float p) { return s.t0 + (s.t1 - s.t0) * ((p - s.p0) / (s.p1 - s.p0)); };
    const auto p_at = [&](float t) { return s.p0 + (s.p1 - s.p0) * ((t - s.t0) / (s.t1 - s.t0)); };
    const float q0 = std::clamp(s.p0, lo, hi), q1 = std::clamp(s.p1, lo, hi);
    const Span exact { q0, q1, t_at(q0), t_at(q1) };
    if (side <= 0 || s.t0 == s.t1) {
        out.push_back(exact);
        return;
    }
    const bool rising = s.t0 < s.t1;
    const float n0 = rising ? std::floor(exact.t0 * side) : std::ceil(exact.t0 * side);
    const float n1 = rising ? std::ceil(exact.t1 * side) : std::floor(exact.t1 * side);
    float w0 = texel_coordinate(n0, side), w1 = texel_coordinate(n1, side);
    w0 = rising ? std::max(w0, s.t0) : std::min(w0, s.t0);
    w1 = rising ? std::min(w1, s.t1) : std::max(w1, s.t1);
    const float r0 = p_at(w0), r1 = p_at(w1);
    if (std::isfinite(r0) && std::isfinite(r1) && std::abs(r0 - q0) <= guard && std::abs(r1 - q1) <= guard) {
        out.push_back({ r0, r1, w0, w1 });
        return;
    }
    const float first = std::min(n0, n1), last = std::max(n0, n1);
    if (!(last - first <= float(MAX_PARTS))) {
        out.push_back(exact);
        return;
    }
    const float in_lo = std::min(q0, q1), in_hi = std::max(q0, q1);
    for (float n = first; n < last; ++n) {
        // The texel's edge on the p0 side and the one on the p1 side.
        const float e0 = rising ? n : n + 1, e1 = rising ? n + 1 : n;
        const float a = std::clamp(p_at(e0 / side), in_lo, in_hi),
                    b = std::clamp(p_at(e1 / side), in_lo, in_hi);
        if (a != b) out.push_back({ a, b, texel_coordinate(e0, side), texel_coordinate(e1, side) });
    }
    if (out.empty()) out.push_back(exact);
}

} // namespace

// Geometry far outside the target is cut to it before any backend sees it: SDL's software
// renderer draws a textured rectangle that reaches past its target through a scratch surface of
// the rectangle's whole size, which for a map zoomed far in is many gigabytes (and a failed
// allocation drops the draw). Rectangles (two triangles over four corners, one colour, the
// texture along the axes) that reach more than `GUARD` pixels past the target (the output, within
// the batch's clip) are cut to it; triangles and quads that reach that far and show nothing of it
// are left out. Everything else stays as it is.
void fit_to_target(DrawList& list, Rect2 screen) {
    constexpr float GUARD = 1024;
    constexpr int FULL = TextureAtlas::PAGE_SIDE;
    // Corners of a rectangle by its edges: rows (a b on top) or columns (a b on the left).
    constexpr int ROWS[4][2] = { { 0, 3 }, { 1, 2 }, { 0, 1 }, { 2, 3 } }; // x0, x1, y0, y1 edges
    constexpr int COLS[4][2] = { { 0, 1 }, { 2, 3 }, { 0, 3 }, { 1, 2 } };
    struct Extra {
        size_t batch;
        uint32_t at; // where its indices go among the batch's kept ones: right after its rectangle
        DrawVertex v[4];
    };
    static thread_local std::vector<Extra> extra;
    static thread_local std::vector<Span> xs, ys;
    extra.clear();
    for (size_t bi = 0; bi < list.batches.size(); ++bi) {
        DrawBatch& b = list.batches[bi];
        Rect2 target = screen;
        if (b.clipped)
            target = target.intersection(
                Rect2(float(b.clip.x), float(b.clip.y), float(b.clip.w), float(b.clip.h)));
        const float lo_x = target.position.x - GUARD, hi_x = target.end().x + GUARD;
        const float lo_y = target.position.y - GUARD, hi_y = target.end().y + GUARD;
        // The batch's bounds (all its triangles) inside the guard: nothing to do.
        if (b.x0 >= lo_x && b.x1 <= hi_x && b.y0 >= lo_y && b.y1 <= hi_y) continue;
        float side_u = 0, side_v = 0;
        const bool page = b.texture && b.texture->has_white_corner();
        if (b.texture) {
            side_u = float(page ? std::min(b.texture->width(), FULL) : b.texture->width());
            side_v = float(page ? std::min(b.texture->height(), FULL) : b.texture->height());
        }
        // A flat shape on a page samples inside the white block, whose texels are all alike.
        const auto white = [&](const DrawVertex& p) {
            const float u = p.u * side_u, t = p.v * side_v;
            return u >= TextureAtlas::WHITE_LO && u <= TextureAtlas::WHITE_HI &&
                   t >= TextureAtlas::WHITE_LO && t <= TextureAtlas::WHITE_HI;
        };
        DrawVertex* v = list.vertices.data() + b.first_vertex;
        int* ix = list.indices.data() + b.first_index;
        const auto vertex = [&](uint32_t k) -> DrawVertex* {
            const int i = ix[k];
            return i >= 0 && uint32_t(i) < b.vertex_count ? &v[size_t(i)] : nullptr;
        };
        // What the canvas noted: only the indices from far_first to far_end hold anything that
        // reaches past the guard; those before stay as they are, those after move down over
        // what was left out.
        uint32_t from = 0, to = b.index_count;
        if (list.far_noted && !b.clipped && b.far_known() && list.far_screen == screen) {
            if (b.far_first > b.far_end) continue;
            from = std::min(b.far_first, b.index_count);
            to = std::min(b.far_end, b.index_count);
        }
        uint32_t kept = from;
        for (uint32_t k = from; k + 3 <= to;) {
            const bool quad = k + 6 <= b.index_count && ix[k + 3] == ix[k] && ix[k + 4] == ix[k + 2];
            const uint32_t n = quad ? 6 : 3;
            DrawVertex* c[4] = { vertex(k), vertex(k + 1), vertex(k + 2), quad ? vertex(k + 5) : nullptr };
            bool keep = true;
            if (c[0] && c[1] && c[2] && (!quad || c[3])) {
                float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
                for (uint32_t i = 0; i < (quad ? 4u : 3u); ++i) {
                    x0 = std::min(x0, c[i]->x), x1 = std::max(x1, c[i]->x);
                    y0 = std::min(y0, c[i]->y), y1 = std::max(y1, c[i]->y);
                }
                const bool beyond = !(x0 >= lo_x && x1 <= hi_x && y0 >= lo_y && y1 <= hi_y);
                if (beyond && (x1 < target.position.x || x0 > target.end().x || y1 < target.position.y ||
                               y0 > target.end().y || !std::isfinite(x0 + x1 + y0 + y1) ||
                               target.size.x <= 0 || target.size.y <= 0)) {
                    keep = false; // shows nothing
                } else if (beyond && quad) {
                    const DrawVertex &a = *c[0], &bb = *c[1], &cc = *c[2], &d = *c[3];
                    const auto same_colour = [](const DrawVertex& p, const DrawVertex& q) {
                        return p.r == q.r && p.g == q.g && p.b == q.b && p.a == q.a;
                    };
                    const bool rows = a.y == bb.y && cc.y == d.y && bb.x == cc.x && d.x == a.x &&
                                      a.u == d.u && bb.u == cc.u && a.v == bb.v && cc.v == d.v;
                    const bool cols = a.x == bb.x && cc.x == d.x && bb.y == cc.y && d.y == a.y &&
                                      a.v == d.v && bb.v == cc.v && a.u == bb.u && cc.u == d.u;
                    if ((rows || cols) && same_colour(a, bb) && same_colour(a, cc) && same_colour(a, d)) {
                        const auto& e = rows ? ROWS : COLS;
                        const DrawVertex &cx0 = *c[e[0][0]], &cx1 = *c[e[1][0]], &cy0 = *c[e[2][0]],
                                         &cy1 = *c[e[3][0]];
                        if (page && white(a) && white(bb) && white(cc) && white(d)) {
                            // Cut exactly, over the block's inner square: the same colour in one
                            // part (cut at whole texels it would take one part per texel of the
                            // block that the screen crosses).
                            const auto inner = [](float p0, float p1, float t0, float t1, float lo, float hi,
                                                  float side) {
                                const float a0 = TextureAtlas::WHITE_LO / side,
                                            a1 = TextureAtlas::WHITE_HI / side;
                                return Span { std::clamp(p0, lo, hi), std::clamp(p1, lo, hi),
                                              t0 == t1  ? t0
                                              : t0 < t1 ? a0
                                                        : a1,
                                              t0 == t1  ? t1
                                              : t0 < t1 ? a1
                                                        : a0 };
                            };
                            xs.assign(1, inner(cx0.x, cx1.x, cx0.u, cx1.u, target.position.x, target.end().x,
                                               side_u));
                            ys.assign(1, inner(cy0.y, cy1.y, cy0.v, cy1.v, target.position.y, target.end().y,
                                               side_v));
                        } else {
                            cut_axis({ cx0.x, cx1.x, cx0.u, cx1.u }, target.position.x, target.end().x,
                                     side_u, GUARD, xs);
                            cut_axis({ cy0.y, cy1.y, cy0.v, cy1.v }, target.position.y, target.end().y,
                                     side_v, GUARD, ys);
                        }
                        const DrawVertex corners[4] = { a, bb, cc, d };
                        bool first = true;
                        for (const Span& sy : ys)
                            for (const Span& sx : xs) {
                                DrawVertex q[4] = { corners[0], corners[1], corners[2], corners[3] };
                                for (int i : e[0])
                                    q[i].x = sx.p0, q[i].u = sx.t0;
                                for (int i : e[1])
                                    q[i].x = sx.p1, q[i].u = sx.t1;
                                for (int i : e[2])
                                    q[i].y = sy.p0, q[i].v = sy.t0;
                                for (int i : e[3])
                                    q[i].y = sy.p1, q[i].v = sy.t1;
                                if (first) { // the rectangle's own corners take the first part
                                    for (int i = 0; i < 4; ++i)
                                        *c[i] = q[i];
                                    first = false;
                                } else {
                                    extra.push_back({ bi, kept + n, { q[0], q[1], q[2], q[3] } });
                                }
                            }
                    }
                }
            }
            if (keep) {
                if (kept != k)
                    for (uint32_t i = 0; i < n; ++i)
                        ix[kept + i] = ix[k + i];
                kept += n;
            }
            k += n;
        }
        if (to < b.index_count) {
            if (kept != to) std::memmove(ix + kept, ix + to, (b.index_count - to) * sizeof(int));
            kept += b.index_count - to;
        }
        b.index_count = kept;
    }
    if (extra.empty()) return;
    // Rectangles cut into several parts: the list is laid out again with each batch's new parts'
    // vertices after its own, and their indices right after those of the rectangle they were cut
    // from (so that they are drawn where it was, beneath what the batch draws after it).
    static thread_local DrawBuffer<DrawVertex> vertices;
    static thread_local DrawBuffer<int> indices;
    vertices.clear();
    indices.clear();
    size_t next = 0;
    for (size_t bi = 0; bi < list.batches.size(); ++bi) {
        DrawBatch& b = list.batches[bi];
        const uint32_t first_vertex = uint32_t(vertices.size()), first_index = uint32_t(indices.size());
        if (b.vertex_count)
            std::memcpy(vertices.grow(b.vertex_count), list.vertices.data() + b.first_vertex,
                        b.vertex_count * sizeof(DrawVertex));
        const int* own = list.indices.data() + b.first_index;
        uint32_t copied = 0;
        for (; next < extra.size() && extra[next].batch == bi; ++next) {
            const uint32_t at = std::min(extra[next].at, b.index_count);
            if (at > copied)
                std::memcpy(indices.grow(at - copied), own + copied, (at - copied) * sizeof(int));
            copied = std::max(copied, at);
            const int base = int(vertices.size() - first_vertex);
            std::memcpy(vertices.grow(4), extra[next].v, sizeof extra[next].v);
            int* q = indices.grow(6);
            q[0] = base, q[1] = base + 1, q[2] = base + 2, q[3] = base, q[4] = base + 2, q[5] = base + 3;
        }
        if (b.index_count > copied)
            std::memcpy(indices.grow(b.index_count - copied), own + copied,
                        (b.index_count - copied) * sizeof(int));
        b.index_count = uint32_t(indices.size() - first_index);
        b.first_vertex = first_vertex;
        b.first_index = first_index;
        b.vertex_count = uint32_t(vertices.size() - first_vertex);
    }
    list.vertices.swap(vertices);
    list.indices.swap(indices);
}

void merge_batches(DrawList& list, DrawBuffer<int>& scratch_indices,
                   std::vector<DrawBatch>& scratch_batches) {
    // A batch moves back onto the nearest earlier batch it can share, when nothing drawn between
    // them overlaps it: those are then drawn after it instead of before, which changes no pixel
    // because they do not touch. Looked for a few batches back, which is where interleaved
    // textures (names between sprites, different sheets side by side) leave them.
    constexpr size_t REACH = 24;
    auto& in = list.batches;
    if (in.size() < 2) return;
    static thread_local std::vector<DrawBatch> out; // the merged batches (bounds and texture)
    static thread_local std::vector<uint32_t> into; // for each batch of `in`, its batch in `out`
    out.clear();
    into.assign(in.size(), UINT32_MAX);
    bool moved = false;
    for (uint32_t i = 0; i < in.size(); ++i) {
        const DrawBatch& b = in[i];
        if (b.index_count == 0) continue;
        size_t target = out.size();
        for (size_t k = out.size(); k-- > 0 && out.size() - k <= REACH;) {
            if (can_share(out[k], b.texture, b.filter, b.clipped, b.clip)) {
                target = k;
                break;
            }
            if (overlap(out[k], b)) break;
        }
        into[i] = uint32_t(target);
        if (target == out.size()) {
            out.push_back(b);
            continue;
        }
        DrawBatch& t = out[target];
        if (target + 1 != out.size()) moved = true;
        if (!t.texture) {
            t.texture = b.texture;
            t.filter = b.filter;
        }
        t.x0 = std::min(t.x0, b.x0);
        t.y0 = std::min(t.y0, b.y0);
        t.x1 = std::max(t.x1, b.x1);
        t.y1 = std::max(t.y1, b.y1);
    }
    if (out.size() == in.size()) return; // nothing joined
    // Each merged batch spans its parts' vertices (those of other batches in between are not
    // indexed); indices count from its first vertex. Without moves the parts are consecutive and
    // their indices stay where they are; with moves they are laid out again in the new order.
    for (DrawBatch& o : out) {
        o.first_vertex = UINT32_MAX;
        o.vertex_count = 0;
        o.index_count = 0;
    }
    for (uint32_t i = 0; i < in.size(); ++i) {
        if (into[i] == UINT32_MAX) continue;
        DrawBatch& o = out[into[i]];
        const uint32_t end = std::max(o.first_vertex == UINT32_MAX ? 0 : o.first_vertex + o.vertex_count,
                                      in[i].first_vertex + in[i].vertex_count);
        o.first_vertex = std::min(o.first_vertex, in[i].first_vertex);
        o.vertex_count = end - o.first_vertex;
    }
    if (!moved) {
        for (uint32_t i = 0; i < in.size(); ++i) {
            if (into[i] == UINT32_MAX) continue;
            DrawBatch& o = out[into[i]];
            if (o.index_count == 0) o.first_index = in[i].first_index;
            const int shift = int(in[i].first_vertex - o.first_vertex);
            if (shift) shift_indices(list.indices.data() + in[i].first_index, in[i].index_count, shift);
            o.index_count += in[i].index_count;
        }
        scratch_batches.assign(out.begin(), out.end());
        in.swap(scratch_batches);
        return;
    }
    // The leading merged batches whose parts already lie one after another from the list's start
    // keep their indices where they are (a tile layer's batch comes early and holds most of
    // them); from the first that does not, the rest is laid out again after them.
    static thread_local std::vector<size_t> last_part; // for each merged batch, its last part in `in`
    last_part.assign(out.size(), 0);
    for (size_t i = 0; i < in.size(); ++i)
        if (into[i] != UINT32_MAX) last_part[into[i]] = i;
    size_t split = 0; // the parts before it stay in place
    uint32_t placed = 0, at = 0;
    while (placed < out.size()) {
        uint32_t end = at;
        size_t j = split;
        for (; j < in.size() && j <= last_part[placed]; ++j) {
            if (into[j] == UINT32_MAX) continue;
            if (into[j] != placed || in[j].first_index != end) break;
            end += in[j].index_count;
        }
        if (j <= last_part[placed]) break; // a part lies elsewhere, or another batch's in between
        DrawBatch& o = out[placed];
        o.first_index = at;
        for (size_t i = split; i < j; ++i) {
            if (into[i] == UINT32_MAX) continue;
            const int shift = int(in[i].first_vertex - o.first_vertex);
            if (shift) shift_indices(list.indices.data() + in[i].first_index, in[i].index_count, shift);
            o.index_count += in[i].index_count;
        }
        at = end;
        split = j;
        ++placed;
    }
    // Where each of the other merged batches' indices start in the new order, counted from `at`.
    static thread_local std::vector<uint32_t> sizes;
    sizes.assign(out.size(), 0);
    for (size_t i = split; i < in.size(); ++i)
        if (into[i] != UINT32_MAX) sizes[into[i]] += in[i].index_count;
    uint32_t rest = 0;
    for (size_t k = placed; k < out.size(); ++k) {
        out[k].first_index = rest;
        rest += sizes[k];
    }
    scratch_indices.clear();
    int* to = scratch_indices.grow(rest);
    for (size_t i = split; i < in.size(); ++i) {
        if (into[i] == UINT32_MAX) continue;
        DrawBatch& o = out[into[i]];
        const int shift = int(in[i].first_vertex - o.first_vertex);
        copy_shifted(list.indices.data() + in[i].first_index, to + o.first_index + o.index_count,
                     in[i].index_count, shift);
        o.index_count += in[i].index_count;
    }
    // Every part's indices are read before any is written over: the rest goes in after the
    // leading ones (the parts' ranges in the list never overlap, so it fits).
    for (size_t k = placed; k < out.size(); ++k)
        out[k].first_index += at;
    list.indices.resize(size_t(at) + rest);
    if (rest) std::memcpy(list.indices.data() + at, to, rest * sizeof(int));
    scratch_batches.assign(out.begin(), out.end());
    in.swap(scratch_batches);
}

Renderer::Renderer(std::unique_ptr<RenderBackend> backend)
    : _backend(std::move(backend))
    , _collector(std::make_unique<Collector>()) {
    // The interface scale setting reaches the viewport that the layers and controls use.
    window::set_content_scale_hook([](float scale) { viewport().set_content_scale(scale); });
}

Renderer::~Renderer() {
    window::set_content_scale_hook(nullptr);
    if (_backend && _backend->kind() == BackendKind::Window) window::set_present_hook(nullptr);
}

std::unique_ptr<Renderer> Renderer::create_window_backend(SDL_Window* win, bool vsync) {
    auto b = SdlBackend::for_window(win, vsync);
    if (!b) return nullptr;
    auto r = std::make_unique<Renderer>(std::move(b));
    Renderer* raw = r.get();
    window::set_present_hook([raw](window::PresentMode mode) { raw->set_vsync(window::vsync_for(mode)); });
    viewport().set_content_scale(window::content_scale());
    return r;
}

std::unique_ptr<Renderer> Renderer::create_headless(int w, int h) {
    auto b = SdlBackend::headless(w, h);
    if (!b) return nullptr;
    return std::make_unique<Renderer>(std::move(b));
}

std::unique_ptr<Renderer> Renderer::create_null(int w, int h) {
    return std::make_unique<Renderer>(
        std::make_unique<NullBackend>(std::clamp(w, 1, Image::MAX_SIDE), std::clamp(h, 1, Image::MAX_SIDE)));
}

BackendKind Renderer::kind() const { return _backend->kind(); }
Vec2 Renderer::output_size() const { return _backend->output_size(); }
void Renderer::resize(int w, int h) {
    _backend->resize(std::clamp(w, 1, Image::MAX_SIDE), std::clamp(h, 1, Image::MAX_SIDE));
}
void Renderer::set_vsync(bool on) { _backend->set_vsync(on); }
SDL_Renderer* Renderer::sdl_renderer() const { return _backend->sdl(); }

const DrawList& Renderer::build_frame(SceneTree& tree) {
    trim_glyph_atlas(); // between frames: nothing drawn refers to it now
    Collector& c = *_collector;
    const Vec2 out = output_size();
    if (out.x >= 1 && out.y >= 1) viewport().set_pixel_size(out);
    c.screen = Rect2({}, out);
    c.used = 0;
    c.clips.clear();
    c.culled = 0;

    const Transform2D world = CanvasItem::base_canvas_transform(&tree);
    size_t world_group = c.new_group(0);
    c.visit(&tree.root(), { world_group, world, Color::white(), 0, -1 });

    // Layers by number, the world before layers of the same number, then tree order.
    c.order.resize(c.used);
    for (size_t i = 0; i < c.used; ++i)
        c.order[i] = i;
    std::stable_sort(c.order.begin(), c.order.end(),
                     [&](size_t a, size_t b) { return c.groups[a].layer < c.groups[b].layer; });

    _list.clear();
    _list.clear_color = _clear;
    Canvas canvas(_list);
    canvas.set_screen_rect(c.screen);
    canvas.set_glyph_text(true);
    size_t items = 0;
    for (size_t gi : c.order) {
        Collector::Group& g = c.groups[gi];
        c.sort_by_z(g);
        for (size_t oi = 0; oi < g.order.size(); ++oi) {
            const Collector::Entry& e = g.entries[g.order[oi]];
            if (oi + 2 < g.order.size()) // as on the walk: ask for an item before it is drawn
                Collector::prefetch_node(g.entries[g.order[oi + 2]].item);
            canvas._clips.clear();
            canvas._xforms.clear();
            if (e.clip >= 0) canvas._clips.push_back(c.clips[size_t(e.clip)]);
            canvas.set_transform(e.xform);
            canvas.set_modulate(e.modulate);
            canvas.set_texture_filter(e.filter < 0 ? std::nullopt : std::optional(TextureFilter(e.filter)));
            e.item->draw(canvas);
            if (e.custom_draw) {
                canvas.set_transform(e.xform);
                canvas.set_modulate(e.modulate);
                e.item->on_draw(canvas);
            }
            ++items;
        }
    }
    _stats = {};
    _stats.items = items;
    _stats.culled = c.culled;
    _stats.commands = _list.commands;
    fit_to_page_sides(_list);
    fit_to_target(_list, c.screen);
    merge_batches(_list, _scratch_indices, _scratch_batches);
    _stats.batches = _list.batches.size();
    _stats.vertices = _list.vertices.size();
    _stats.indices = _list.indices.size();
    return _list;
}

namespace {

// A digest of everything a frame shows: its geometry, its batches (textures with the version of
// their pixels, filters, clips), the clear colour and the output size.
uint64_t digest(const DrawList& list, Vec2 size) {
    auto bytes = [](const void* p, size_t n) {
        return std::hash<std::string_view>()(std::string_view(static_cast<const char*>(p), n));
    };
    uint64_t h = bytes(list.vertices.data(), list.vertices.size() * sizeof(DrawVertex));
    auto mix = [&h](uint64_t v) { h = (h ^ v) * 1099511628211ull + 0x9E3779B97F4A7C15ull; };
    mix(bytes(list.indices.data(), list.indices.size() * sizeof(int)));
    for (const DrawBatch& b : list.batches) {
        mix(uint64_t(reinterpret_cast<uintptr_t>(b.texture)));
        mix(b.texture ? b.texture->version() : 0);
        mix(uint64_t(b.filter) | uint64_t(b.clipped) << 8);
        mix(uint64_t(uint32_t(b.clip.x)) << 32 | uint32_t(b.clip.y));
        mix(uint64_t(uint32_t(b.clip.w)) << 32 | uint32_t(b.clip.h));
        mix(uint64_t(b.first_vertex) << 32 | b.vertex_count);
        mix(uint64_t(b.first_index) << 32 | b.index_count);
    }
    mix(bytes(&list.clear_color, sizeof list.clear_color));
    mix(bytes(&size, sizeof size));
    return h;
}

} // namespace

void Renderer::draw_frame(SceneTree& tree) {
    build_frame(tree);
    if (_backend->kind() == BackendKind::Window && !_capture_next) {
        // Drawing the same picture again is the costly part of a still screen (on a software
        // GL above all): the window keeps showing it instead.
        const uint64_t d = digest(_list, output_size());
        if (d == _shown && !_redraw) {
            _stats.uploads = 0;
            _stats.presented = false;
            return;
        }
        _shown = d;
    }
    _redraw = false;
    _stats.presented = true;
    _stats.uploads = _backend->submit(_list);
    if (_capture_next) {
        _captured = _backend->read_pixels();
        _capture_next = false;
    } else if (!_captured.empty()) {
        _captured = {};
    }
    _backend->present();
}

Image Renderer::read_pixels() const {
    if (!_captured.empty()) return _captured;
    return _backend->read_pixels();
}

bool Renderer::save_png(const std::string& os_path) const {
    Image img = read_pixels();
    if (img.empty()) {
        log::warn("Renderer: no frame to save as " + os_path);
        return false;
    }
    return img.save_png(os_path);
}

} // namespace engine
