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
        Color modulate;      // inherited, times the item's own self_modulate
        int z;
        int clip;            // index into clips, -1 for none
        int8_t filter;       // -1: each texture's own
        bool custom_draw;    // has on_draw
    };
    struct Group {
        int layer;
        uint32_t seq;
        std::vector<Entry> entries; // tree order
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
                last = size_t(std::lower_bound(z_counts.begin(), z_counts.end(), std::make_pair(z, 0u),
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

} // namespace

void merge_batches(DrawList& list, DrawBuffer<int>& scratch_indices, std::vector<DrawBatch>& scratch_batches) {
    // A batch moves back onto the nearest earlier batch it can share, when nothing drawn between
    // them overlaps it: those are then drawn after it instead of before, which changes no pixel
    // because they do not touch. Looked for a few batches back, which is where interleaved
    // textures (names between sprites, different sheets side by side) leave them.
    constexpr size_t REACH = 24;
    auto& in = list.batches;
    if (in.size() < 2) return;
    static thread_local std::vector<DrawBatch> out;  // the merged batches (bounds and texture)
    static thread_local std::vector<uint32_t> into;  // for each batch of `in`, its batch in `out`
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
            if (shift)
                for (uint32_t k = 0; k < in[i].index_count; ++k)
                    list.indices[in[i].first_index + k] += shift;
            o.index_count += in[i].index_count;
        }
        scratch_batches.assign(out.begin(), out.end());
        in.swap(scratch_batches);
        return;
    }
    // Where each merged batch's indices start in the new order.
    std::vector<uint32_t> sizes(out.size(), 0);
    for (uint32_t i = 0; i < in.size(); ++i)
        if (into[i] != UINT32_MAX) sizes[into[i]] += in[i].index_count;
    uint32_t at = 0;
    for (size_t k = 0; k < out.size(); ++k) {
        out[k].first_index = at;
        at += sizes[k];
    }
    scratch_indices.clear();
    int* to = scratch_indices.grow(at);
    for (uint32_t i = 0; i < in.size(); ++i) {
        if (into[i] == UINT32_MAX) continue;
        DrawBatch& o = out[into[i]];
        const int shift = int(in[i].first_vertex - o.first_vertex);
        const int* from = list.indices.data() + in[i].first_index;
        int* dst = to + o.first_index + o.index_count;
        for (uint32_t k = 0; k < in[i].index_count; ++k)
            dst[k] = from[k] + shift;
        o.index_count += in[i].index_count;
    }
    list.indices.swap(scratch_indices);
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
