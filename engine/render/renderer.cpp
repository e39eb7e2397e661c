#include "engine/render/renderer.hpp"

#include "engine/core/log.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/platform/window.hpp"
#include "engine/render/backend.hpp"
#include "engine/render/camera_2d.hpp"
#include "engine/render/canvas.hpp"
#include "engine/render/canvas_item.hpp"
#include "engine/render/canvas_layer.hpp"
#include "engine/render/sdl_backend.hpp"
#include "engine/render/viewport.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

struct Renderer::Collector {
    struct Entry {
        int z;
        uint32_t order;
        CanvasItem* item;
        Transform2D xform;
        Color modulate;
        int clip; // index into clips, -1 for none
    };
    struct Group {
        int layer;
        uint32_t seq;
        std::vector<Entry> entries;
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
    Rect2 screen;
    uint32_t counter { 0 };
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
            groups[ctx.group].entries.push_back(
                { next.z, counter++, ci, next.xform, next.modulate, ctx.clip });
        }
        if (auto cr = ci->children_clip_rect()) next.clip = clip_for(ctx, next.xform, *cr);
        return true;
    }

    void visit(Node* n, const Ctx& ctx) {
        if (n->is_queued_for_deletion()) return;
        Ctx next = ctx;
        CanvasItem* ci = nullptr;
        if (auto* layer = dynamic_cast<CanvasLayer*>(n)) {
            if (!layer->visible()) return;
            next = { new_group(layer->layer()), layer->transform(), Color::white(), 0, -1 };
        } else if ((ci = dynamic_cast<CanvasItem*>(n))) {
            if (!enter_item(ci, ctx, next)) return;
        }
        if (ci && ci->y_sort_enabled()) {
            visit_y_sorted(n, next);
            return;
        }
        for (const auto& child : n->children())
            visit(child.get(), next);
    }

    // Gathers the children of a y-sorting node (and of y-sorting children in it), then visits
    // them by their y on the canvas.
    void gather_sorted(Node* n, const Ctx& ctx, std::vector<SortedChild>& out) {
        for (const auto& c : n->children()) {
            Node* child = c.get();
            if (child->is_queued_for_deletion()) continue;
            auto* ci = dynamic_cast<CanvasItem*>(child);
            if (ci && ci->y_sort_enabled() && !dynamic_cast<CanvasLayer*>(child)) {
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
    Collector& c = *_collector;
    const Vec2 out = output_size();
    if (out.x >= 1 && out.y >= 1) viewport().set_pixel_size(out);
    c.screen = Rect2({}, out);
    c.used = 0;
    c.clips.clear();
    c.counter = 0;
    c.culled = 0;

    Transform2D world;
    if (const Camera2D* cam = Camera2D::current(&tree)) world = cam->view_transform(out);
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
    size_t items = 0;
    for (size_t gi : c.order) {
        auto& entries = c.groups[gi].entries;
        std::stable_sort(entries.begin(), entries.end(),
                         [](const Collector::Entry& a, const Collector::Entry& b) { return a.z < b.z; });
        for (const auto& e : entries) {
            canvas._clips.clear();
            canvas._xforms.clear();
            if (e.clip >= 0) canvas._clips.push_back(c.clips[size_t(e.clip)]);
            canvas.set_transform(e.xform);
            canvas.set_modulate(e.modulate * e.item->self_modulate());
            canvas.set_texture_filter(e.item->texture_filter());
            e.item->draw(canvas);
            if (e.item->on_draw) {
                canvas.set_transform(e.xform);
                canvas.set_modulate(e.modulate * e.item->self_modulate());
                e.item->on_draw(canvas);
            }
            ++items;
        }
    }
    _stats = {};
    _stats.items = items;
    _stats.culled = c.culled;
    _stats.commands = _list.commands;
    _stats.batches = _list.batches.size();
    _stats.vertices = _list.vertices.size();
    _stats.indices = _list.indices.size();
    return _list;
}

void Renderer::draw_frame(SceneTree& tree) {
    build_frame(tree);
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
