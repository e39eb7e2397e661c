#pragma once
// Control: the base of every interface element. Its rectangle comes from anchors (fractions of
// the parent's rectangle, or of the viewport for a top control) plus offsets in pixels; a
// container instead places its children itself. Drawing is in local coordinates, (0,0) to size().

#include "engine/core/signal.hpp"
#include "engine/render/canvas_item.hpp"
#include "engine/ui/theme.hpp"
#include "engine/ui/ui_types.hpp"

#include <any>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct InputEvent;
class GuiRoot;

class Control : public CanvasItem {
public:
    Control();
    explicit Control(std::string name);
    ~Control() override;

    // --- rectangle ---
    float anchor(Side s) const { return _anchor[size_t(s)]; }
    void set_anchor(Side s, float value, bool keep_offset = false);
    float offset(Side s) const { return _offset[size_t(s)]; }
    void set_offset(Side s, float value);
    void set_anchors_preset(LayoutPreset p, bool keep_offsets = false);
    // Anchors and offsets together: the control keeps its current (or minimum) size at the preset.
    void set_anchors_and_offsets_preset(LayoutPreset p, float margin = 0);
    void set_full_rect(float margin = 0) { set_anchors_and_offsets_preset(LayoutPreset::FullRect, margin); }
    GrowDirection grow_horizontal() const { return _grow_h; }
    void set_grow_horizontal(GrowDirection g) {
        _grow_h = g;
        queue_layout();
    }
    GrowDirection grow_vertical() const { return _grow_v; }
    void set_grow_vertical(GrowDirection g) {
        _grow_v = g;
        queue_layout();
    }

    // Position within the parent (before pivot and scale) and size.
    Vec2 position() const { return _rect_pos; }
    void set_position(Vec2 p);
    Vec2 size() const { return _size; }
    void set_size(Vec2 s);
    Rect2 rect() const { return { _rect_pos, _size }; }
    void set_rect(Rect2 r) {
        set_position(r.position);
        set_size(r.size);
    }
    // The rectangle in canvas coordinates (bounding box when rotated).
    Rect2 global_rect() const;
    void set_global_position(Vec2 p);
    // Keeps a top-level control inside the viewport.
    void clamp_to_viewport();

    Vec2 custom_minimum_size() const { return _custom_min; }
    void set_custom_minimum_size(Vec2 s);
    // Own content's minimum (text, style box); containers add their children.
    virtual Vec2 get_minimum_size() const { return {}; }
    // max(custom minimum, own minimum), cached until update_minimum_size().
    Vec2 combined_minimum_size() const;
    void update_minimum_size();

    int h_size_flags() const { return _h_flags; }
    void set_h_size_flags(int f);
    int v_size_flags() const { return _v_flags; }
    void set_v_size_flags(int f);
    float stretch_ratio() const { return _stretch_ratio; }
    void set_stretch_ratio(float r);

    // A top-level control ignores its parent's layout; it is placed in canvas coordinates.
    bool top_level() const { return _top_level; }
    void set_top_level(bool on);

    Vec2 pivot_offset() const { return _pivot; }
    void set_pivot_offset(Vec2 p) {
        _pivot = p;
        apply_transform();
    }
    void set_scale(Vec2 s) {
        CanvasItem::set_scale(s);
        apply_transform();
    }
    void set_rotation(float r) {
        CanvasItem::set_rotation(r);
        apply_transform();
    }

    bool clip_contents() const { return _clip_contents; }
    void set_clip_contents(bool on) { _clip_contents = on; }

    // --- input and focus ---
    MouseFilter mouse_filter() const { return _mouse_filter; }
    void set_mouse_filter(MouseFilter f) { _mouse_filter = f; }
    FocusMode focus_mode() const { return _focus_mode; }
    void set_focus_mode(FocusMode m);
    void grab_focus();
    void release_focus();
    bool has_focus() const;
    bool is_hovered() const;
    CursorShape default_cursor_shape() const { return _cursor; }
    void set_default_cursor_shape(CursorShape c) { _cursor = c; }
    // Where the pointer is, in local coordinates.
    Vec2 local_mouse_position() const;
    // Whether a canvas point is inside; controls with odd shapes override.
    virtual bool has_point(Vec2 local) const { return Rect2 { {}, _size }.has_point(local); }
    // The pointer's shape over a local point (buttons: a hand; edges of a window: resize).
    virtual CursorShape cursor_shape_at(Vec2 /*local*/) const { return _cursor; }
    // Controls that use a pointer drag themselves (sliders, text selection, window moves) keep it;
    // from the others a touch drag passes to the scroll container around them.
    virtual bool keeps_pointer_drag() const { return false; }
    // Text events go to the focused control only when it asks for them (text fields).
    virtual bool wants_text_input() const { return false; }
    // Where a local point is in window pixels, and back.
    Transform2D screen_transform() const { return canvas_transform() * global_transform(); }

    // Plain text; '\n' makes several lines.
    const std::string& tooltip_text() const { return _tooltip; }
    void set_tooltip_text(std::string t) { _tooltip = std::move(t); }

    // --- theme ---
    const ThemeRef& theme() const { return _theme; }
    void set_theme(ThemeRef t);
    const std::string& theme_type_variation() const { return _variation; }
    void set_theme_type_variation(std::string v);
    void add_theme_color_override(std::string_view name, Color c);
    void add_theme_constant_override(std::string_view name, int v);
    void add_theme_font_size_override(std::string_view name, int v);
    void add_theme_font_override(std::string_view name, FontStyle s);
    void add_theme_stylebox_override(std::string_view name, StyleBoxRef s);
    void remove_theme_overrides();

    Color theme_color(std::string_view name) const;
    int theme_constant(std::string_view name) const;
    int theme_font_size(std::string_view name = "font_size") const;
    FontStyle theme_font_style(std::string_view name = "font") const;
    // The font of `style_name` at the size of `size_name`.
    Font& theme_font(std::string_view style_name = "font", std::string_view size_name = "font_size") const;
    const StyleBox* theme_stylebox(std::string_view name) const;

    // --- drag and drop ---
    // A control that can be dragged from gives data (an empty std::any: nothing to drag).
    std::function<std::any(Vec2 at)> on_get_drag_data;
    std::function<bool(Vec2 at, const std::any& data)> on_can_drop_data;
    std::function<void(Vec2 at, const std::any& data)> on_drop_data;
    virtual std::any get_drag_data(Vec2 at) { return on_get_drag_data ? on_get_drag_data(at) : std::any {}; }
    virtual bool can_drop_data(Vec2 at, const std::any& d) {
        return on_can_drop_data && on_can_drop_data(at, d);
    }
    virtual void drop_data(Vec2 at, const std::any& d) {
        if (on_drop_data) on_drop_data(at, d);
    }
    // Called from get_drag_data: what follows the pointer during the drag (its position is the
    // offset from the pointer).
    void set_drag_preview(std::unique_ptr<Control> preview);
    void force_drag(std::any data, std::unique_ptr<Control> preview = nullptr);
    bool is_drag_in_progress() const;

    // --- signals ---
    Signal<> resized;
    Signal<> minimum_size_changed;
    Signal<> mouse_entered;
    Signal<> mouse_exited;
    Signal<> focus_entered;
    Signal<> focus_exited;
    // Every event the control receives, before its own handling; mark it handled to keep it.
    Signal<InputEvent&> gui_input_event;

    // Draws (called by the renderer); subclasses draw in draw_control().
    void draw(Canvas& canvas) final;
    std::optional<Rect2> local_bounds() const override;
    // The renderer clips the children of a control with clip_contents to its rectangle.
    std::optional<Rect2> children_clip_rect() const override {
        return _clip_contents ? std::optional<Rect2>(Rect2 { {}, _size }) : std::nullopt;
    }

    // The manager of this control's tree (nullptr outside a tree).
    GuiRoot* gui() const;
    Control* parent_control() const;
    // The rectangle the anchors refer to.
    Rect2 parent_anchor_rect() const;

    // The intersection of the clipping ancestors' rectangles, in local coordinates (nullopt: none),
    // as the renderer clips this control; the pointer only reaches what is drawn.
    std::optional<Rect2> inherited_clip() const;
    // Lays out this control from its anchors and then its children (the manager calls it).
    void layout_now();
    // Recomputes the transform the renderer uses from rect, pivot and scale.
    void apply_transform();

protected:
    friend class GuiRoot;
    friend class Container;

    virtual std::string_view theme_type() const { return "Control"; }
    virtual void gui_input(InputEvent& /*event*/) {}
    virtual void draw_control(Canvas& /*canvas*/) {}
    // After the size changed (before resized is emitted).
    virtual void size_changed() {}
    // Lays out the children; the default places them by their anchors.
    virtual void layout_children();
    virtual void focus_changed(bool /*focused*/) {}
    virtual void hover_changed(bool /*hovered*/) {}
    // The pointer capture ended without a release reaching this control (a drag began, a modal opened).
    virtual void capture_lost() {}
    virtual void visibility_changed_in_tree() {}
    // A theme or override changed.
    virtual void theme_changed() {}
    void enter_tree() override;
    void exit_tree() override;

    // Marks the layout dirty; the manager lays it out before the next event or draw.
    void queue_layout();
    // Sets the rectangle from outside (containers); lays out children when the size changes.
    void place(Rect2 r);

private:
    template <class T>
    const T* lookup(std::string_view name, const std::map<std::string, T, std::less<>>& over,
                    const T* (Theme::*get)(std::string_view, std::string_view) const) const;
    const StyleBox* find_stylebox(std::string_view name) const;
    // This control's cached theme look-ups are stale (its overrides changed, or it moved under
    // other themes); a change to a theme itself moves the process-wide generation instead.
    void forget_theme_lookups();
    void compute_rect_from_anchors();
    void on_visibility();

    std::array<float, 4> _anchor { 0, 0, 0, 0 };
    std::array<float, 4> _offset { 0, 0, 0, 0 };
    GrowDirection _grow_h { GrowDirection::End };
    GrowDirection _grow_v { GrowDirection::End };
    Vec2 _rect_pos;
    Vec2 _size;
    Vec2 _custom_min;
    mutable Vec2 _min_cache;
    mutable bool _min_valid { false };
    int _h_flags { SizeFlags::FILL };
    int _v_flags { SizeFlags::FILL };
    float _stretch_ratio { 1 };
    bool _top_level { false };
    Vec2 _pivot;
    bool _clip_contents { false };
    MouseFilter _mouse_filter { MouseFilter::Stop };
    FocusMode _focus_mode { FocusMode::None };
    CursorShape _cursor { CursorShape::Arrow };
    std::string _tooltip;
    ThemeRef _theme;
    std::string _variation;
    std::map<std::string, Color, std::less<>> _color_over;
    std::map<std::string, int, std::less<>> _const_over;
    std::map<std::string, int, std::less<>> _size_over;
    std::map<std::string, FontStyle, std::less<>> _font_over;
    std::map<std::string, StyleBoxRef, std::less<>> _style_over;
    bool _layout_queued { false };
    bool _last_visible { true };
    struct CacheEntry {
        std::string name;
        uint8_t kind;
        const void* value;
    };
    template <class T, class F> const T* cached(std::string_view name, uint8_t kind, F&& compute) const;
    mutable std::vector<CacheEntry> _cache;
    mutable uint64_t _cache_gen { 0 };
    Control* _parent_ctrl { nullptr }; // while in the tree
};

} // namespace engine
