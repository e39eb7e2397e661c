/*
 * Computes where a control sits, how small it may get and how it looks, and passes focus, hover
 * and drag requests to the tree's GuiRoot. A change marks the cached minimum size or the layout
 * stale and queues the control; later layout_now() turns anchors and offsets into a rectangle,
 * place() stores it, and a new size carries the layout down to the children. Minimum sizes travel
 * the other way, up through the enclosing containers. Theme values are searched from the control's
 * overrides through its ancestors' themes to the default theme, then cached until an override, the
 * tree position or the theme generation changes.
 */
#include "engine/ui/control.hpp"

#include "engine/core/scene_tree.hpp"
#include "engine/render/canvas.hpp"
#include "engine/render/canvas_layer.hpp"
#include "engine/render/viewport.hpp"
#include "engine/ui/container.hpp"
#include "engine/ui/gui_root.hpp"

namespace engine {

// The node kind must be set in both constructors: as_control() and the container code rely on it
// to cast a Node to a Control without a dynamic_cast.
Control::Control() {
    set_node_kind(NodeKind::Control);
    visibility_changed.connect(*this, [this] { on_visibility(); });
}

Control::Control(std::string name)
    : CanvasItem(std::move(name)) {
    set_node_kind(NodeKind::Control);
    visibility_changed.connect(*this, [this] { on_visibility(); });
}

Control::~Control() = default;

GuiRoot* Control::gui() const { return tree() ? GuiRoot::find(tree()) : nullptr; }

namespace {
Control* as_control(Node* n) {
    return n && n->node_kind() == NodeKind::Control ? static_cast<Control*>(n) : nullptr;
}
} // namespace

// Inside the tree this is the pointer stored by enter_tree(), so walks up the ancestors need no
// check of the node kind at each step.
Control* Control::parent_control() const { return is_inside_tree() ? _parent_ctrl : as_control(parent()); }

void Control::enter_tree() {
    // Stored first, because parent_control() reads it further down.
    _parent_ctrl = as_control(parent());
    if (tree()) GuiRoot::of(*tree());
    forget_theme_lookups(); // the ancestors' themes may differ here
    // A flag left set from an earlier stay in a tree would make queue_layout() return without
    // queuing anything.
    _layout_queued = false;
    queue_layout();
    if (auto* p = parent_control(); p && !_top_level) p->update_minimum_size();
}

void Control::exit_tree() {
    if (auto* g = gui()) g->control_exited(this);
    // Runs before the pointer is cleared, as parent_control() may still need it. A parent that is
    // itself out of the tree is not told.
    if (auto* p = parent_control(); p && !_top_level && p->is_inside_tree()) p->update_minimum_size();
    _parent_ctrl = nullptr;
}

void Control::on_visibility() {
    if (!is_inside_tree()) return;
    // A container leaves hidden children out of its list, so showing or hiding one can change both
    // its minimum size and its arrangement.
    if (auto* p = parent_control(); p && !_top_level) p->update_minimum_size();
    if (!visible()) {
        if (auto* g = gui()) g->control_hidden(this);
    } else if (auto* g = gui()) {
        // Nothing under it was laid out while it was hidden: all of it is, before it is drawn.
        g->queue_layout_subtree(this);
    }
    visibility_changed_in_tree();
}

// --- rectangle ---

Rect2 Control::parent_anchor_rect() const {
    if (!_top_level)
        if (auto* p = parent_control()) return { {}, p->size() };
    return { {}, viewport().size() };
}

// An edge lies at anchor * span + offset. With a span of 200, anchor 0 and offset 50, moving the
// anchor to 1 without keep_offset adds (0 - 1) * 200, giving offset -150, and the edge is still at
// 200 - 150 = 50. With keep_offset the offset stays 50 and the edge moves to 250.
void Control::set_anchor(Side s, float value, bool keep_offset) {
    const size_t i = size_t(s);
    Rect2 pr = parent_anchor_rect();
    const float span = (i == 0 || i == 2) ? pr.size.x : pr.size.y;
    if (!keep_offset) _offset[i] += (_anchor[i] - value) * span; // the edge stays where it is
    _anchor[i] = value;
    queue_layout();
}

void Control::set_offset(Side s, float value) {
    _offset[size_t(s)] = value;
    queue_layout();
}

namespace {
struct PresetAnchors {
    float l, t, r, b;
};
PresetAnchors preset_anchors(LayoutPreset p) {
    switch (p) {
    case LayoutPreset::TopLeft:
        return { 0, 0, 0, 0 };
    case LayoutPreset::TopRight:
        return { 1, 0, 1, 0 };
    case LayoutPreset::BottomLeft:
        return { 0, 1, 0, 1 };
    case LayoutPreset::BottomRight:
        return { 1, 1, 1, 1 };
    case LayoutPreset::CenterLeft:
        return { 0, 0.5f, 0, 0.5f };
    case LayoutPreset::CenterTop:
        return { 0.5f, 0, 0.5f, 0 };
    case LayoutPreset::CenterRight:
        return { 1, 0.5f, 1, 0.5f };
    case LayoutPreset::CenterBottom:
        return { 0.5f, 1, 0.5f, 1 };
    case LayoutPreset::Center:
        return { 0.5f, 0.5f, 0.5f, 0.5f };
    case LayoutPreset::LeftWide:
        return { 0, 0, 0, 1 };
    case LayoutPreset::TopWide:
        return { 0, 0, 1, 0 };
    case LayoutPreset::RightWide:
        return { 1, 0, 1, 1 };
    case LayoutPreset::BottomWide:
        return { 0, 1, 1, 1 };
    case LayoutPreset::VCenterWide:
        return { 0.5f, 0, 0.5f, 1 };
    case LayoutPreset::HCenterWide:
        return { 0, 0.5f, 1, 0.5f };
    case LayoutPreset::FullRect:
        return { 0, 0, 1, 1 };
    }
    return { 0, 0, 0, 0 };
}
} // namespace

void Control::set_anchors_preset(LayoutPreset p, bool keep_offsets) {
    auto a = preset_anchors(p);
    set_anchor(Side::Left, a.l, keep_offsets);
    set_anchor(Side::Top, a.t, keep_offsets);
    set_anchor(Side::Right, a.r, keep_offsets);
    set_anchor(Side::Bottom, a.b, keep_offsets);
}

// Anchors are written directly rather than through set_anchor(), because the offsets are replaced
// as a whole and must not be compensated first. The size used is the current one, raised to the
// minimum.
void Control::set_anchors_and_offsets_preset(LayoutPreset p, float m) {
    auto a = preset_anchors(p);
    _anchor = { a.l, a.t, a.r, a.b };
    Vec2 s = _size;
    Vec2 mn = combined_minimum_size();
    s.x = std::max(s.x, mn.x);
    s.y = std::max(s.y, mn.y);
    // Horizontal: stretched between anchors, or the size placed at the anchor.
    auto axis = [&](float a0, float a1, float size, float& o0, float& o1, GrowDirection& grow) {
        if (a0 != a1) {
            o0 = m;
            o1 = -m;
            grow = GrowDirection::Both;
        } else if (a0 == 0) {
            o0 = m;
            o1 = m + size;
            grow = GrowDirection::End;
        } else if (a0 == 1) {
            o0 = -m - size;
            o1 = -m;
            grow = GrowDirection::Begin;
        } else {
            o0 = -size * 0.5f;
            o1 = size * 0.5f;
            grow = GrowDirection::Both;
        }
    };
    axis(a.l, a.r, s.x, _offset[0], _offset[2], _grow_h);
    axis(a.t, a.b, s.y, _offset[1], _offset[3], _grow_v);
    queue_layout();
}

// In a parent 400 wide, anchors of 0.5 with offsets -50 and 50 give 150 to 250. If the minimum
// width is 120, the missing 20 are added by grow direction: End gives 150 to 270, Begin 130 to
// 250, Both 140 to 260. The offsets stay untouched, so the control returns to its anchored size
// once the minimum drops.
void Control::compute_rect_from_anchors() {
    Rect2 pr = parent_anchor_rect();
    float l = pr.position.x + _anchor[0] * pr.size.x + _offset[0];
    float t = pr.position.y + _anchor[1] * pr.size.y + _offset[1];
    float r = pr.position.x + _anchor[2] * pr.size.x + _offset[2];
    float b = pr.position.y + _anchor[3] * pr.size.y + _offset[3];
    Vec2 mn = combined_minimum_size();
    auto grow = [](float& a, float& z, float min, GrowDirection g) {
        float w = z - a;
        if (w >= min) return;
        float d = min - w;
        if (g == GrowDirection::End)
            z += d;
        else if (g == GrowDirection::Begin)
            a -= d;
        else {
            a -= d * 0.5f;
            z += d * 0.5f;
        }
    };
    grow(l, r, mn.x, _grow_h);
    grow(t, b, mn.y, _grow_v);
    place({ { l, t }, { r - l, b - t } });
}

// Rewrites the four offsets so that the anchors yield this position at the current size; otherwise
// the next layout would move the control back. The transform is updated at once, without waiting
// for that layout.
void Control::set_position(Vec2 p) {
    Rect2 pr = parent_anchor_rect();
    Vec2 s = _size;
    _offset[0] = p.x - _anchor[0] * pr.size.x;
    _offset[1] = p.y - _anchor[1] * pr.size.y;
    _offset[2] = p.x + s.x - _anchor[2] * pr.size.x;
    _offset[3] = p.y + s.y - _anchor[3] * pr.size.y;
    _rect_pos = p;
    apply_transform();
    queue_layout();
}

// The offsets record the requested size while the rectangle gets at least the minimum: asking for
// 30 with a minimum of 50 places 50 but remembers 30. The left and top offsets are not changed.
void Control::set_size(Vec2 s) {
    Rect2 pr = parent_anchor_rect();
    _offset[2] = _rect_pos.x + s.x - _anchor[2] * pr.size.x;
    _offset[3] = _rect_pos.y + s.y - _anchor[3] * pr.size.y;
    Vec2 mn = combined_minimum_size();
    place({ _rect_pos, { std::max(s.x, mn.x), std::max(s.y, mn.y) } });
    queue_layout();
}

void Control::set_global_position(Vec2 p) {
    // The transform's origin includes the pivot shift; the rectangle's position does not.
    Vec2 local = p;
    if (auto* pi = parent_item()) local = pi->to_local(p);
    set_position(local);
}

Rect2 Control::global_rect() const {
    Transform2D t = global_transform();
    // Undo the pivot shift: the rectangle's origin is where local (0,0) lands.
    Vec2 a = t.xform({}), b = t.xform({ _size.x, 0 }), c = t.xform(_size), d = t.xform({ 0, _size.y });
    Vec2 lo { std::min({ a.x, b.x, c.x, d.x }), std::min({ a.y, b.y, c.y, d.y }) };
    Vec2 hi { std::max({ a.x, b.x, c.x, d.x }), std::max({ a.y, b.y, c.y, d.y }) };
    return { lo, hi - lo };
}

void Control::clamp_to_viewport() {
    Rect2 g = global_rect();
    Vec2 vs = viewport().size();
    Vec2 p = g.position;
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires; a control wider than the viewport ends up at 0. In a viewport 800 wide, a control
    // 300 wide at 700 moves to 500.
    p.x = std::clamp(p.x, 0.0f, std::max(0.0f, vs.x - g.size.x));
    p.y = std::clamp(p.y, 0.0f, std::max(0.0f, vs.y - g.size.y));
    // The added difference leads from the corner of the bounding box to where local (0,0) lands;
    // the two differ when the control is rotated.
    if (p != g.position) set_global_position(p + (global_transform().xform({}) - g.position));
}

// The common end of anchor layout, set_size() and container placement. A mere move updates the
// transform and leaves the children alone, as their positions are relative to this control. On a
// resize _size is stored before the hook, the signal and the children's layout, since they may
// read it.
void Control::place(Rect2 r) {
    r.size.x = std::max(0.0f, r.size.x);
    r.size.y = std::max(0.0f, r.size.y);
    const bool moved = r.position != _rect_pos;
    const bool resized_now = r.size != _size;
    _rect_pos = r.position;
    if (moved || resized_now) apply_transform();
    if (resized_now) {
        _size = r.size;
        size_changed();
        resized.emit();
        layout_children();
    }
}

// Solves origin + basis * pivot = rect position + pivot. With position 100, pivot 50 and scale 2
// the origin is 100 + 50 - 100 = 50, and the pivot lands at 50 + 2 * 50 = 150, as it does
// unscaled. The base class's set_position() is named explicitly because Control's own rewrites the
// offsets and calls back here.
void Control::apply_transform() {
    // Scale and rotation turn around the pivot, which sits at rect position + pivot offset.
    Transform2D m = Transform2D::make({}, rotation(), scale());
    Vec2 origin = _rect_pos + _pivot - m.basis_xform(_pivot);
    CanvasItem::set_position(origin);
}

void Control::layout_now() {
    // Cleared first, so that a change made during this layout can queue the control again.
    _layout_queued = false;
    // A container has already set this rectangle, and applying the anchors would overwrite it;
    // here the children alone are laid out.
    const bool by_parent = !_top_level && dynamic_cast<Container*>(parent()) != nullptr;
    if (!by_parent) {
        Vec2 old = _size;
        compute_rect_from_anchors();
        if (old != _size) return; // place() laid out the children already
    }
    layout_children();
}

void Control::layout_children() {
    // Hidden children are laid out when they show (showing queues their layout).
    for (auto& ch : children())
        if (Control* c = as_control(ch.get()); c && c->visible()) c->layout_now();
}

// Outside a tree there is no manager and the flag stays clear; enter_tree() queues the layout
// then.
void Control::queue_layout() {
    if (_layout_queued) return;
    if (auto* g = gui()) {
        _layout_queued = true;
        g->queue_layout(this);
    }
}

void Control::set_custom_minimum_size(Vec2 s) {
    _custom_min = s;
    update_minimum_size();
}

// The cache is filled on demand from a const method. A subclass whose get_minimum_size() result
// changes must call update_minimum_size(), or the old value stays.
Vec2 Control::combined_minimum_size() const {
    if (!_min_valid) {
        Vec2 own = get_minimum_size();
        _min_cache = { std::max(_custom_min.x, own.x), std::max(_custom_min.y, own.y) };
        _min_valid = true;
    }
    return _min_cache;
}

void Control::update_minimum_size() {
    // A stale minimum together with a queued layout means an earlier call has already told the
    // ancestors, so a burst of changes climbs the tree once.
    if (!_min_valid && _layout_queued) return; // already on its way up
    _min_valid = false;
    queue_layout();
    minimum_size_changed.emit();
    if (_top_level) return;
    // The climb stops at a parent that is not a Container, or at a top-level control, because
    // neither derives its size from this one.
    if (auto* p = dynamic_cast<Container*>(parent())) p->update_minimum_size();
}

void Control::set_h_size_flags(int f) {
    _h_flags = f;
    update_minimum_size();
}
void Control::set_v_size_flags(int f) {
    _v_flags = f;
    update_minimum_size();
}
void Control::set_stretch_ratio(float r) {
    _stretch_ratio = std::max(0.0f, r);
    update_minimum_size();
}

void Control::set_top_level(bool on) {
    if (on == _top_level) return;
    // The flag decides whether a container counts this child, so the parent is marked stale
    // whichever way it changes.
    if (auto* p = parent_control()) p->update_minimum_size();
    _top_level = on;
    queue_layout();
}

std::optional<Rect2> Control::inherited_clip() const {
    std::optional<Rect2> out;
    Transform2D inv;
    bool have_inv = false;
    for (const Control* a = parent_control(); a; a = a->parent_control()) {
        if (a->_clip_contents) {
            // The inverse is computed once, at the first clipping ancestor, and not at all when
            // there is none.
            if (!have_inv) {
                inv = global_transform().affine_inverse();
                have_inv = true;
            }
            Transform2D to_me = inv * a->global_transform();
            Vec2 p0 = to_me.xform({}), p1 = to_me.xform(a->size());
            Rect2 r { { std::min(p0.x, p1.x), std::min(p0.y, p1.y) },
                      { std::abs(p1.x - p0.x), std::abs(p1.y - p0.y) } };
            out = out ? out->intersection(r) : r;
        }
    }
    return out;
}

void Control::draw(Canvas& canvas) { draw_control(canvas); }

std::optional<Rect2> Control::local_bounds() const {
    // Room for focus rings and glows that reach beyond the rectangle.
    return Rect2 { {}, _size }.grow(32);
}

// --- focus and pointer ---

void Control::set_focus_mode(FocusMode m) {
    _focus_mode = m;
    // A control that can't take focus must not keep it. release_focus() does nothing unless this
    // control is the owner.
    if (m == FocusMode::None) release_focus();
}

void Control::grab_focus() {
    if (_focus_mode == FocusMode::None) return;
    if (auto* g = gui()) g->set_focus(this);
}

void Control::release_focus() {
    if (auto* g = gui(); g && g->focus_owner() == this) g->set_focus(nullptr);
}

bool Control::has_focus() const {
    auto* g = gui();
    return g && g->focus_owner() == this;
}

bool Control::is_hovered() const {
    auto* g = gui();
    return g && g->hovered() == this;
}

Vec2 Control::local_mouse_position() const {
    auto* g = gui();
    Vec2 win = g ? g->mouse_position() : viewport().mouse_position();
    // The product maps local points to window pixels, so its inverse brings the pointer back into
    // local coordinates.
    return (canvas_transform() * global_transform()).affine_inverse().xform(win);
}

// --- theme ---

void Control::set_theme(ThemeRef t) {
    _theme = std::move(t);
    // Descendants may have cached values found through the old theme. Moving the generation makes
    // their caches stale without visiting them.
    Theme::touch();
    theme_changed();
    update_minimum_size();
}

void Control::set_theme_type_variation(std::string v) {
    _variation = std::move(v);
    forget_theme_lookups();
    theme_changed();
    update_minimum_size();
}

void Control::add_theme_color_override(std::string_view name, Color c) {
    _color_over[std::string(name)] = c;
    // Dropping the cache is enough for the next theme_color() to find the new value; no size is
    // measured again for a colour.
    forget_theme_lookups();
}
void Control::add_theme_constant_override(std::string_view name, int v) {
    _const_over[std::string(name)] = v;
    forget_theme_lookups();
    theme_changed();
    update_minimum_size();
}
void Control::add_theme_font_size_override(std::string_view name, int v) {
    _size_over[std::string(name)] = v;
    forget_theme_lookups();
    theme_changed();
    update_minimum_size();
}
void Control::add_theme_font_override(std::string_view name, FontStyle s) {
    _font_over[std::string(name)] = s;
    forget_theme_lookups();
    theme_changed();
    update_minimum_size();
}
void Control::add_theme_stylebox_override(std::string_view name, StyleBoxRef s) {
    _style_over[std::string(name)] = std::move(s);
    forget_theme_lookups();
    theme_changed();
    update_minimum_size();
}
void Control::remove_theme_overrides() {
    _color_over.clear();
    _const_over.clear();
    _size_over.clear();
    _font_over.clear();
    _style_over.clear();
    forget_theme_lookups();
    theme_changed();
    update_minimum_size();
}

// The nearest theme wins: a match for the plain type in a close ancestor's theme beats a match for
// the variation further up. Within one theme the variation is tried first. The type is this
// control's own, not that of the ancestor holding the theme. The result is null if the default
// theme has no entry either.
template <class T>
const T* Control::lookup(std::string_view name, const std::map<std::string, T, std::less<>>& over,
                         const T* (Theme::*get)(std::string_view, std::string_view) const) const {
    if (!over.empty())
        if (auto it = over.find(name); it != over.end()) return &it->second;
    const std::string_view type = theme_type();
    for (const Node* n = this; n; n = n->parent()) {
        auto* c = dynamic_cast<const Control*>(n);
        if (!c || !c->_theme) continue;
        if (!_variation.empty())
            if (auto* v = ((*c->_theme).*get)(_variation, name)) return v;
        if (auto* v = ((*c->_theme).*get)(type, name)) return v;
    }
    const Theme& d = Theme::default_theme();
    if (!_variation.empty())
        if (auto* v = (d.*get)(_variation, name)) return v;
    return (d.*get)(type, name);
}

void Control::forget_theme_lookups() {
    _cache.clear();
    _cache_gen = Theme::generation();
}

// Misses are cached too, as null, so a name absent from the themes isn't searched again. The
// entries point into themes and override maps, which is why a change to either must empty the
// cache before the next read. The kind separates equal names of different types and must match T,
// because the stored pointer is untyped.
template <class T, class F> const T* Control::cached(std::string_view name, uint8_t kind, F&& compute) const {
    const uint64_t gen = Theme::generation();
    if (_cache_gen != gen) {
        _cache.clear();
        _cache_gen = gen;
    }
    for (auto& e : _cache)
        if (e.kind == kind && e.name == name) return static_cast<const T*>(e.value);
    const T* v = compute();
    _cache.push_back({ std::string(name), kind, v });
    return v;
}

Color Control::theme_color(std::string_view name) const {
    auto* v = cached<Color>(name, 0, [&] { return lookup(name, _color_over, &Theme::color); });
    return v ? *v : Color::white();
}

int Control::theme_constant(std::string_view name) const {
    auto* v = cached<int>(name, 1, [&] { return lookup(name, _const_over, &Theme::constant); });
    return v ? *v : 0;
}

int Control::theme_font_size(std::string_view name) const {
    auto* v = cached<int>(name, 2, [&] { return lookup(name, _size_over, &Theme::font_size); });
    return v ? *v : Theme::default_theme().default_font_size();
}

FontStyle Control::theme_font_style(std::string_view name) const {
    auto* v = cached<FontStyle>(name, 3, [&] { return lookup(name, _font_over, &Theme::font_style); });
    return v ? *v : FontStyle::Regular;
}

Font& Control::theme_font(std::string_view style_name, std::string_view size_name) const {
    return Font::get(theme_font_size(size_name), theme_font_style(style_name));
}

const StyleBox* Control::theme_stylebox(std::string_view name) const {
    return cached<StyleBox>(name, 4, [&] { return find_stylebox(name); });
}

// Same order as lookup(), written apart because overrides hold a StyleBoxRef while callers get a
// plain pointer. An override holding null ends the search with null, which hides the themes' box.
const StyleBox* Control::find_stylebox(std::string_view name) const {
    if (!_style_over.empty())
        if (auto it = _style_over.find(name); it != _style_over.end()) return it->second.get();
    const std::string_view type = theme_type();
    for (const Node* n = this; n; n = n->parent()) {
        auto* c = dynamic_cast<const Control*>(n);
        if (!c || !c->_theme) continue;
        if (!_variation.empty())
            if (auto* v = c->_theme->stylebox(_variation, name)) return v;
        if (auto* v = c->_theme->stylebox(type, name)) return v;
    }
    const Theme& d = Theme::default_theme();
    if (!_variation.empty())
        if (auto* v = d.stylebox(_variation, name)) return v;
    return d.stylebox(type, name);
}

// --- drag and drop ---

void Control::set_drag_preview(std::unique_ptr<Control> preview) {
    if (auto* g = gui()) g->set_drag_preview(std::move(preview));
}

// Outside a tree no drag starts, and the preview is destroyed with the parameter that owns it.
void Control::force_drag(std::any data, std::unique_ptr<Control> preview) {
    if (auto* g = gui()) g->start_drag(std::move(data), std::move(preview));
}

bool Control::is_drag_in_progress() const {
    auto* g = gui();
    return g && g->is_drag_in_progress();
}

} // namespace engine
