/*
 * Implements a floating window with a title bar, close button, edge resizing and optional modal
 * behaviour. A press in gui_input() picks a mode (close, resize or move), motion events act on
 * that mode, and the release ends it. Geometry comes from a few helpers shared by input, layout
 * and drawing, so what is drawn and what reacts stay aligned. Showing, hiding and entering the
 * tree all pass through update_modal(), which keeps the GuiRoot's modal list in step with the
 * window.
 */
#include "engine/ui/window.hpp"

#include "engine/input/input_event.hpp"
#include "engine/render/canvas.hpp"
#include "engine/render/viewport.hpp"
#include "engine/ui/gui_root.hpp"

#include <SDL2/SDL_keycode.h>
#include <algorithm>

namespace engine {

Window::Window() {
    set_top_level(true);
    set_mouse_filter(MouseFilter::Stop);
    set_clip_contents(false);
}

Window::Window(std::string title)
    : Window() {
    _title = std::move(title);
}

Window::~Window() = default;

void Window::set_exclusive(bool on) {
    _exclusive = on;
    update_modal();
}

// Derives the modal state from the exclusive flag and the visibility, so it can be called after
// any change to either.
void Window::update_modal() {
    GuiRoot* g = gui();
    // Outside the tree there is no GuiRoot; enter_tree() calls this again, so a flag set earlier
    // still takes effect.
    if (!g) return;
    if (_exclusive && is_visible_in_tree()) {
        // Modal windows draw above everything else of their canvas.
        set_z_as_relative(false);
        set_z_index(500);
        g->push_modal(this);
    } else {
        g->remove_modal(this);
    }
}

void Window::enter_tree() {
    Container::enter_tree();
    update_modal();
    // The screen's logical size shrinks when the window is resized or the interface scale grows:
    // the window moves to stay whole on it.
    viewport().size_changed.connect(*this, [this] { fit_to_screen(); });
}

void Window::exit_tree() {
    // Both steps come before the base class call, while the viewport and the GuiRoot can still be
    // reached.
    viewport().size_changed.disconnect(*this);
    if (auto* g = gui()) g->remove_modal(this);
    Container::exit_tree();
}

void Window::visibility_changed_in_tree() { update_modal(); }

void Window::raise() {
    if (Node* p = parent(); p && p->child_count() > 0) p->move_child(this, p->child_count() - 1);
}

void Window::fit_to_screen() {
    const Vec2 vs = viewport().size(), s = size();
    float k = 1;
    // Only ever shrinks: a 1000 by 500 window on an 800 by 600 viewport gets min(1, 0.8, 1.2) =
    // 0.8. An empty window keeps scale 1, which also avoids dividing by zero.
    if (s.x > 0 && s.y > 0) k = std::min({ 1.0f, vs.x / s.x, vs.y / s.y });
    if (scale() != Vec2 { k, k }) {
        // Scaling about the top left corner keeps position() equal to the visible corner, which
        // the drag and resize sums below depend on.
        set_pivot_offset({});
        set_scale({ k, k });
    }
    clamp_to_viewport();
}

void Window::move_to_center() {
    // Fits first, because the centring uses the scaled size. The max() below keeps the top left
    // corner, and so the title bar, on screen.
    fit_to_screen();
    Vec2 vs = viewport().size();
    Vec2 s = size() * scale();
    Vec2 at { std::floor((vs.x - s.x) * 0.5f), std::floor((vs.y - s.y) * 0.5f) };
    set_global_position({ std::max(0.0f, at.x), std::max(0.0f, at.y) });
}

void Window::popup_centered(Vec2 want) {
    Vec2 mn = combined_minimum_size();
    Vec2 s { std::max(want.x, mn.x), std::max(want.y, mn.y) };
    about_to_popup.emit();
    // Shown and sized before it is centred, since move_to_center() reads the current size.
    show();
    set_size(s);
    move_to_center();
    raise();
    update_modal();
    popped_up();
}

// Uses the given rectangle as it is, without centring.
void Window::popup(Rect2 r) {
    about_to_popup.emit();
    show();
    set_size(r.size);
    set_global_position(r.position);
    raise();
    update_modal();
    popped_up();
}

void Window::request_close() {
    // A listener may destroy the window while the signal runs. The reference then tests false, and
    // hide() is not called on a dead object.
    NodeRef<Window> self(this);
    close_requested.emit();
    if (self && _hide_on_close) hide();
}

Rect2 Window::title_rect() const { return { 0, 0, size().x, float(theme_constant("title_height")) }; }

Rect2 Window::close_button_rect() const {
    const float h = float(theme_constant("title_height"));
    // With a title height of 30 the button is 22 square, 6 from the right edge and 4 from the top.
    const float s = std::min(h - 8, 22.0f);
    return { size().x - s - 6, std::floor((h - s) * 0.5f), s, s };
}

Rect2 Window::content_rect() const {
    Rect2 r { {}, size() };
    if (auto* sb = theme_stylebox("panel")) r = sb->content_rect(r);
    const float th = float(theme_constant("title_height"));
    // Panel margins first, then the title. In a 400 by 300 window with the default theme, the
    // content is at (8, 34) and 384 by 258 in size.
    r.position.y += th;
    r.size.y = std::max(0.0f, r.size.y - th);
    return r;
}

// The reverse of content_rect(): the largest child plus panel margins plus title bar. The two must
// count the same parts, or children would get less room than they asked for. The 60 added to the
// title width leaves space for the close button and the gaps.
Vec2 Window::get_minimum_size() const {
    Vec2 m = largest_child_minimum_size();
    if (auto* sb = theme_stylebox("panel")) m += sb->minimum_size();
    m.y += float(theme_constant("title_height"));
    const float title_w = theme_font("title_font", "title_font_size").measure(_title).x + 60;
    m.x = std::max({ m.x, title_w, _min_size.x });
    m.y = std::max(m.y, _min_size.y);
    return m;
}

void Window::arrange() {
    // All children get the same rectangle, so several of them overlap; use a container child to
    // arrange more than one.
    Rect2 cell = content_rect();
    for (Control* c : layout_children_list())
        fit_child_in_rect(c, cell);
}

// Returns a bit set: 1 left, 2 top, 4 right, 8 bottom, and 0 when nothing is hit or resizing is
// off. A corner gives two bits, for example 12 at the bottom right.
int Window::resize_edges(Vec2 p) const {
    if (!_resizable) return 0;
    const float m = float(std::max(2, theme_constant("resize_margin")));
    int e = 0;
    if (p.x < m) e |= 1;
    if (p.y < m) e |= 2;
    if (p.x >= size().x - m) e |= 4;
    if (p.y >= size().y - m) e |= 8;
    return e;
}

CursorShape Window::cursor_shape_at(Vec2 local) const {
    int e = resize_edges(local);
    // During a resize the grabbed edges count, so the cursor holds its shape when the pointer
    // leaves the strip.
    if (_mode == Mode::Resize) e = _edges;
    // 5 masks left and right, 10 masks top and bottom; a hit in both is a corner.
    if ((e & 5) && (e & 10)) return CursorShape::ResizeDiag;
    if (e & 5) return CursorShape::ResizeH;
    if (e & 10) return CursorShape::ResizeV;
    if (_close_visible && close_button_rect().has_point(local)) return CursorShape::PointingHand;
    return CursorShape::Arrow;
}

void Window::gui_input(InputEvent& e) {
    const bool press = (e.type == InputEvent::Type::MouseButton && e.button == MouseButton::Left) ||
                       e.type == InputEvent::Type::Touch;
    if (press && e.pressed) {
        e.handled = true;
        raise();
        // Tested before the edges, because the button grown by 2 overlaps the resize strip at the
        // top right. The press only arms the button; the release decides.
        if (_close_visible && close_button_rect().grow(2).has_point(e.position)) {
            _mode = Mode::Close;
            return;
        }
        _edges = resize_edges(e.position);
        if (_edges) {
            _mode = Mode::Resize;
            // Kept in global coordinates: dragging the left or top edge moves the window, and a
            // local point would shift with it. Move mode stores a local point instead.
            _grab = global_transform().xform(e.position);
            _grab_rect = rect();
            return;
        }
        if (title_rect().has_point(e.position)) {
            _mode = Mode::Move;
            _grab = e.position;
        }
        return;
    }
    if (press && !e.pressed) {
        e.handled = true;
        // Releasing elsewhere cancels the close. The mode is reset before request_close(), since a
        // listener may destroy the window, and nothing touches it afterwards.
        if (_mode == Mode::Close && close_button_rect().grow(2).has_point(e.position)) {
            _mode = Mode::None;
            request_close();
            return;
        }
        _mode = Mode::None;
        return;
    }
    if (e.type == InputEvent::Type::MouseMotion || e.type == InputEvent::Type::TouchDrag) {
        _close_hover = _close_visible && close_button_rect().has_point(e.position);
        if (_mode == Mode::Move) {
            // The window follows the pointer, which brings the local point back to _grab, so each
            // event adds only the new movement. The scale turns local units into the parent's.
            Vec2 p = position() + (e.position - _grab) * scale();
            // The title bar stays reachable.
            Vec2 vs = viewport().size();
            // At least 40 units stay visible at either side: a 400 wide window on an 800 wide
            // viewport can go from -360 to 760.
            p.x = std::clamp(p.x, 40 - size().x * scale().x, vs.x - 40);
            p.y = std::clamp(p.y, 0.0f, std::max(0.0f, vs.y - float(theme_constant("title_height"))));
            set_position(p);
            e.handled = true;
        } else if (_mode == Mode::Resize) {
            Vec2 now = global_transform().xform(e.position);
            Vec2 d = (now - _grab) / scale(); // in the window's own units
            Rect2 r = _grab_rect;
            Vec2 mn = combined_minimum_size();
            // Sizes are worked out from the rectangle at the press, not from the last event, so
            // rounding and the minimum cannot build up an error.
            if (_edges & 4) r.size.x = std::max(mn.x, _grab_rect.size.x + d.x);
            if (_edges & 8) r.size.y = std::max(mn.y, _grab_rect.size.y + d.y);
            // The far edge stays put; the position is the parent's, the size the window's own.
            if (_edges & 1) {
                // The width is limited first and the position follows from it. From x 100 and
                // width 300, dragging 50 right gives width 250 and x 150; with a minimum of 280 it
                // stops at x 120. The right edge stays at 400 in both cases.
                float w = std::max(mn.x, _grab_rect.size.x - d.x);
                r.position.x = _grab_rect.position.x + (_grab_rect.size.x - w) * scale().x;
                r.size.x = w;
            }
            if (_edges & 2) {
                float h = std::max(mn.y, _grab_rect.size.y - d.y);
                r.position.y = _grab_rect.position.y + (_grab_rect.size.y - h) * scale().y;
                r.size.y = h;
            }
            set_position(r.position);
            set_size(r.size);
            e.handled = true;
        }
        return;
    }
    // Escape works only while the close button is shown, and key repeats are ignored, so holding
    // the key does not close one window after another.
    if (e.type == InputEvent::Type::Key && e.pressed && !e.echo && e.keycode == SDLK_ESCAPE &&
        _close_visible) {
        e.handled = true;
        request_close();
    }
}

void Window::draw_control(Canvas& canvas) {
    Rect2 r { {}, size() };
    if (auto* sb = theme_stylebox("panel")) sb->draw(canvas, r);
    const float th = float(theme_constant("title_height"));
    if (auto* tb = theme_stylebox("title_bar")) tb->draw(canvas, { 0, 0, r.size.x, th });
    const Font& font = theme_font("title_font", "title_font_size");
    float tw = font.measure(_title).x;
    float tx = std::floor((r.size.x - tw) * 0.5f);
    // The title is centred, then pushed left to stay 8 clear of the close button, but never past
    // 10 from the left edge. A title too long for both runs under the button.
    if (_close_visible) tx = std::min(tx, close_button_rect().position.x - tw - 8);
    tx = std::max(tx, 10.0f);
    TextStyle ts;
    ts.outline_size = theme_constant("title_outline_size");
    ts.outline_color = theme_color("title_outline_modulate");
    canvas.draw_string(font, { tx, std::floor((th - font.line_height()) * 0.5f) }, _title,
                       theme_color("title_color"), ts);
    if (_close_visible) {
        Rect2 cb = close_button_rect();
        // The background stays lit while the button is held, even if the pointer has slid off it.
        if (_close_hover || _mode == Mode::Close)
            if (auto* h = theme_stylebox("close_hover")) h->draw(canvas, cb);
        const Color xc = theme_color(_close_hover ? "close_hover_color" : "close_color");
        const float in = std::floor(cb.size.x * 0.3f);
        canvas.draw_line(cb.position + Vec2 { in, in }, cb.end() - Vec2 { in, in }, xc, 2);
        canvas.draw_line({ cb.end().x - in, cb.position.y + in }, { cb.position.x + in, cb.end().y - in }, xc,
                         2);
    }
    if (_resizable) {
        const Color gc = theme_color("resize_grip_color");
        for (int i = 1; i <= 3; ++i) {
            // Three diagonal strokes in the lower right corner, each 4 units longer than the one
            // before.
            float o = float(i) * 4;
            canvas.draw_line({ r.size.x - o - 2, r.size.y - 3 }, { r.size.x - 3, r.size.y - o - 2 }, gc, 1);
        }
    }
}

} // namespace engine
