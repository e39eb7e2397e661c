/*
 * Scrolls children by shifting them inside a clipped box. arrange() decides which bars show, works
 * out the content's extent, clamps the offset and places the children at its negative. Wheel,
 * drags and setters end in set_scroll(), which clamps against that extent and moves the children
 * without measuring them again. The bar rectangles are computed from the same values on demand, so
 * hit tests and drawing agree. The extent and the bar flags are those of the last arrange(), so
 * new content counts only after the next one.
 */
#include "engine/ui/scroll_container.hpp"

#include "engine/input/input_event.hpp"
#include "engine/render/canvas.hpp"

namespace engine {

namespace {
// ShowNever counts as enabled: the axis scrolls but shows no bar.
bool enabled(ScrollMode m) { return m != ScrollMode::Disabled; }
bool shows(ScrollMode m, bool needed) {
    return m == ScrollMode::AlwaysShow || (m == ScrollMode::Auto && needed);
}
} // namespace

ScrollContainer::ScrollContainer() { set_clip_contents(true); }

Vec2 ScrollContainer::content_size() const { return largest_child_minimum_size(); }

Vec2 ScrollContainer::get_minimum_size() const {
    Vec2 c = content_size();
    Vec2 m;
    const float bw = float(theme_constant("scrollbar_width"));
    // An axis that cannot scroll must be given the whole content; one that can asks for none of
    // it. A bar reserves room here only under AlwaysShow, and on the other axis: a vertical bar
    // takes width.
    if (!enabled(_h_mode)) m.x = c.x;
    if (!enabled(_v_mode)) m.y = c.y;
    if (_v_mode == ScrollMode::AlwaysShow) m.x += bw;
    if (_h_mode == ScrollMode::AlwaysShow) m.y += bw;
    if (auto* sb = theme_stylebox("panel")) m += sb->minimum_size();
    return m;
}

Vec2 ScrollContainer::view_size() const {
    const float bw = float(theme_constant("scrollbar_width"));
    return { size().x - (_v_bar ? bw : 0), size().y - (_h_bar ? bw : 0) };
}

Vec2 ScrollContainer::max_scroll() const {
    Vec2 v = view_size();
    return { enabled(_h_mode) ? std::max(0.0f, _content.x - v.x) : 0,
             enabled(_v_mode) ? std::max(0.0f, _content.y - v.y) : 0 };
}

void ScrollContainer::arrange() {
    const float bw = float(theme_constant("scrollbar_width"));
    Vec2 c = content_size();
    // Whether a bar shows depends on the room the other leaves.
    _v_bar = shows(_v_mode, c.y > size().y);
    // With a 100 by 100 box, bars 10 wide and content of 95 by 120, the vertical bar shows, leaves
    // 90, and so brings in the horizontal one.
    _h_bar = shows(_h_mode, c.x > size().x - (_v_bar ? bw : 0));
    // The reverse case: content of 105 by 95 needs no vertical bar until the horizontal one takes
    // 10 of the height.
    if (!_v_bar) _v_bar = shows(_v_mode, c.y > size().y - (_h_bar ? bw : 0));
    Vec2 view = view_size();
    // At least as large as the view, so a FILL child covers it; a disabled axis takes exactly the
    // view and leaves nothing to scroll.
    _content = { enabled(_h_mode) ? std::max(view.x, c.x) : view.x,
                 enabled(_v_mode) ? std::max(view.y, c.y) : view.y };
    Vec2 ms = max_scroll();
    const Vec2 before = _scroll;
    _scroll = { std::clamp(_scroll.x, 0.0f, ms.x), std::clamp(_scroll.y, 0.0f, ms.y) };
    for (Control* ch : layout_children_list()) {
        Vec2 cm = ch->combined_minimum_size();
        Vec2 s { (ch->h_size_flags() & SizeFlags::FILL) ? _content.x : cm.x,
                 (ch->v_size_flags() & SizeFlags::FILL) ? _content.y : cm.y };
        fit_child_in_rect(ch, { -_scroll, s });
    }
    // Content that shrank pulls the scroll back: that is a scroll too.
    if (_scroll != before) scrolled.emit(_scroll);
}

void ScrollContainer::set_scroll(Vec2 s) {
    Vec2 ms = max_scroll();
    s = { std::clamp(s.x, 0.0f, ms.x), std::clamp(s.y, 0.0f, ms.y) };
    if (s == _scroll) return;
    _scroll = s;
    for (Control* ch : layout_children_list())
        fit_child_in_rect(ch, { -_scroll, ch->size() });
    scrolled.emit(_scroll);
}

void ScrollContainer::set_scroll_vertical(float v) { set_scroll({ _scroll.x, v }); }
void ScrollContainer::set_scroll_horizontal(float v) { set_scroll({ v, _scroll.y }); }

void ScrollContainer::ensure_control_visible(const Control* c) {
    if (!c || !is_ancestor_of(c)) return;
    // The mapping includes the present scroll, so an overhang can be added to it: in a view 100
    // high, a child from 80 to 130 scrolls down by 30, one from -20 to 10 scrolls up by 20.
    Transform2D to_me = global_transform().affine_inverse() * c->global_transform();
    Vec2 a = to_me.xform({}), b = to_me.xform(c->size());
    Vec2 view = view_size();
    Vec2 s = _scroll;
    if (b.y > view.y) s.y += b.y - view.y;
    if (a.y < 0) s.y += a.y;
    if (b.x > view.x) s.x += b.x - view.x;
    if (a.x < 0) s.x += a.x;
    set_scroll(s);
}

Rect2 ScrollContainer::v_bar_rect() const {
    const float bw = float(theme_constant("scrollbar_width"));
    return { size().x - bw, 0, bw, view_size().y };
}
Rect2 ScrollContainer::h_bar_rect() const {
    const float bw = float(theme_constant("scrollbar_width"));
    return { 0, size().y - bw, view_size().x, bw };
}
Rect2 ScrollContainer::v_grabber_rect() const {
    Rect2 bar = v_bar_rect();
    if (_content.y <= 0) return bar;
    // A view of 200 over content of 800 gives a grabber of 50, which travels 150; scroll 300 of
    // 600 puts it at 75. The floor of 16 keeps it large enough to grab in very long content.
    float len = std::max(16.0f, bar.size.y * view_size().y / _content.y);
    float ms = max_scroll().y;
    float y = ms > 0 ? (bar.size.y - len) * _scroll.y / ms : 0;
    return { bar.position.x, y, bar.size.x, len };
}
Rect2 ScrollContainer::h_grabber_rect() const {
    Rect2 bar = h_bar_rect();
    if (_content.x <= 0) return bar;
    float len = std::max(16.0f, bar.size.x * view_size().x / _content.x);
    float ms = max_scroll().x;
    float x = ms > 0 ? (bar.size.x - len) * _scroll.x / ms : 0;
    return { x, bar.position.y, len, bar.size.y };
}

void ScrollContainer::gui_input(InputEvent& e) {
    if (e.type == InputEvent::Type::MouseWheel) {
        Vec2 ms = max_scroll();
        Vec2 before = _scroll;
        // A wheel with only an x part is sideways too. Where just the horizontal axis can scroll,
        // the plain wheel drives it.
        const bool sideways = e.shift() || (e.wheel.x != 0 && e.wheel.y == 0);
        if (sideways && ms.x > 0)
            set_scroll_horizontal(_scroll.x - (e.wheel.x != 0 ? -e.wheel.x : e.wheel.y) * _wheel_step);
        else if (!sideways && ms.y > 0)
            set_scroll_vertical(_scroll.y - e.wheel.y * _wheel_step);
        else if (ms.y == 0 && ms.x > 0)
            set_scroll_horizontal(_scroll.x - e.wheel.y * _wheel_step);
        // A container at its end lets the wheel go on to an outer one.
        if (_scroll != before) e.handled = true;
        return;
    }
    const bool primary = (e.type == InputEvent::Type::MouseButton && e.button == MouseButton::Left) ||
                         e.type == InputEvent::Type::Touch;
    if (primary && e.pressed) {
        e.handled = true;
        // A drag is measured from the position and scroll at the press, not from step to step, so
        // clamping at an end adds up no error.
        _drag_from = e.position;
        _drag_scroll = _scroll;
        _drag_moved = false;
        if (_v_bar && v_bar_rect().has_point(e.position)) {
            Rect2 g = v_grabber_rect();
            if (!g.has_point(e.position)) // a press on the track pages toward it
                set_scroll_vertical(_scroll.y +
                                    (e.position.y < g.position.y ? -view_size().y : view_size().y));
            // Taken again after paging, or the first motion would jump back to the scroll before
            // the press.
            _drag_scroll = _scroll;
            _drag = Drag::VBar;
        } else if (_h_bar && h_bar_rect().has_point(e.position)) {
            Rect2 g = h_grabber_rect();
            if (!g.has_point(e.position))
                set_scroll_horizontal(_scroll.x +
                                      (e.position.x < g.position.x ? -view_size().x : view_size().x));
            _drag_scroll = _scroll;
            _drag = Drag::HBar;
        } else {
            _drag = Drag::Content;
        }
        return;
    }
    if (primary && !e.pressed) {
        if (_drag != Drag::None) e.handled = true;
        if (_drag_moved) scroll_ended.emit();
        _drag = Drag::None;
        return;
    }
    if ((e.type == InputEvent::Type::MouseMotion || e.type == InputEvent::Type::TouchDrag) &&
        _drag != Drag::None) {
        e.handled = true;
        Vec2 d = e.position - _drag_from;
        // The threshold of 4 only decides when the signals count this as a scroll; the position
        // follows from the first motion.
        if (!_drag_moved && d.length() >= 4) {
            _drag_moved = true;
            scroll_started.emit();
        }
        if (_drag == Drag::Content)
            set_scroll(_drag_scroll - d);
        else if (_drag == Drag::VBar) {
            float track = v_bar_rect().size.y - v_grabber_rect().size.y;
            // Pointer pixels are scaled from the grabber's travel to the scroll range: with 150 of
            // travel and 600 of scroll, 10 pixels move the content by 40.
            if (track > 0) set_scroll_vertical(_drag_scroll.y + d.y * max_scroll().y / track);
        } else {
            float track = h_bar_rect().size.x - h_grabber_rect().size.x;
            if (track > 0) set_scroll_horizontal(_drag_scroll.x + d.x * max_scroll().x / track);
        }
    }
}

void ScrollContainer::draw_control(Canvas& canvas) {
    if (auto* sb = theme_stylebox("panel")) sb->draw(canvas, { {}, size() });
    auto bar = [&](Rect2 track, Rect2 grab, Drag which) {
        if (auto* s = theme_stylebox("scroll")) s->draw(canvas, track);
        const char* name =
            _drag == which ? "grabber_pressed" : (is_hovered() ? "grabber_highlight" : "grabber");
        if (auto* g = theme_stylebox(name))
            g->draw(canvas, { grab.position + Vec2 { 1, 1 }, grab.size - Vec2 { 2, 2 } });
    };
    if (_v_bar) bar(v_bar_rect(), v_grabber_rect(), Drag::VBar);
    if (_h_bar) bar(h_bar_rect(), h_grabber_rect(), Drag::HBar);
}

} // namespace engine
