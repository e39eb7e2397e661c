/*
 * Lays out, draws and drives a list whose rows share one height, so that hit-testing, scrolling
 * and drawing turn an index into a rectangle by multiplication. Input moves the scroll offset or
 * changes the selection flags on the items, then emits signals; select() and deselect() called
 * from code emit none. The row the keyboard moves from is kept apart from those flags, with -1 for
 * none. Row geometry is worked out from the theme and the control's size on each call, not stored.
 */
#include "engine/ui/item_list.hpp"

#include "engine/input/input_event.hpp"
#include "engine/render/canvas.hpp"

#include <SDL2/SDL_keycode.h>

namespace engine {

ItemList::ItemList() {
    set_focus_mode(FocusMode::All);
    set_clip_contents(false);
}

int ItemList::add_item(std::string text, TextureRef icon, bool selectable) {
    Item it;
    it.text = std::move(text);
    it.icon = std::move(icon);
    it.selectable = selectable;
    _items.push_back(std::move(it));
    update_minimum_size();
    return int(_items.size()) - 1;
}

// Indexes are plain positions, so the rows after the removed one move up by one and an index held
// elsewhere then names another row.
void ItemList::remove_item(int i) {
    if (i < 0 || i >= item_count()) return;
    _items.erase(_items.begin() + i);
    // Removing the last of three rows while _current is 2 gives 1; removing the only row gives -1,
    // which means none.
    if (_current >= item_count()) _current = item_count() - 1;
    // Another row may now lie under the pointer, so nothing is hovered until the next motion
    // event.
    _hover = -1;
    clamp_scroll();
    update_minimum_size();
}

void ItemList::clear() {
    _items.clear();
    _current = _hover = -1;
    _scroll = 0;
    update_minimum_size();
}

// An index out of range yields a shared empty string. Otherwise the reference points into _items,
// and adding or removing rows can invalidate it.
const std::string& ItemList::item_text(int i) const {
    static const std::string none;
    return i >= 0 && i < item_count() ? _items[size_t(i)].text : none;
}
void ItemList::set_item_text(int i, std::string t) {
    if (i >= 0 && i < item_count()) _items[size_t(i)].text = std::move(t);
}
void ItemList::set_item_icon(int i, TextureRef icon) {
    if (i >= 0 && i < item_count()) _items[size_t(i)].icon = std::move(icon);
}
void ItemList::set_item_disabled(int i, bool on) {
    if (i >= 0 && i < item_count()) _items[size_t(i)].disabled = on;
}
bool ItemList::is_item_disabled(int i) const {
    return i >= 0 && i < item_count() && _items[size_t(i)].disabled;
}
void ItemList::set_item_metadata(int i, std::any d) {
    if (i >= 0 && i < item_count()) _items[size_t(i)].meta = std::move(d);
}
const std::any& ItemList::item_metadata(int i) const {
    static const std::any none;
    return i >= 0 && i < item_count() ? _items[size_t(i)].meta : none;
}
// The separate flag lets every Color value count as a choice, a fully transparent one included. A
// disabled row still draws in the disabled colour.
void ItemList::set_item_custom_fg_color(int i, Color c) {
    if (i < 0 || i >= item_count()) return;
    _items[size_t(i)].color = c;
    _items[size_t(i)].has_color = true;
}
void ItemList::set_item_tooltip(int i, std::string t) {
    if (i >= 0 && i < item_count()) _items[size_t(i)].tooltip = std::move(t);
}

// Refuses rows that are not selectable but accepts disabled ones, which gui_input() tests for
// itself. In Single mode the other rows are cleared even when `single` is false.
void ItemList::select(int i, bool single) {
    if (i < 0 || i >= item_count() || !_items[size_t(i)].selectable) return;
    if (single || _mode == SelectMode::Single)
        for (auto& it : _items)
            it.selected = false;
    _items[size_t(i)].selected = true;
    _current = i;
}

// _current stays where it is, so the arrow keys go on from the deselected row.
void ItemList::deselect(int i) {
    if (i >= 0 && i < item_count()) _items[size_t(i)].selected = false;
}

void ItemList::deselect_all() {
    for (auto& it : _items)
        it.selected = false;
}

bool ItemList::is_selected(int i) const { return i >= 0 && i < item_count() && _items[size_t(i)].selected; }

std::vector<int> ItemList::selected_items() const {
    std::vector<int> out;
    for (int i = 0; i < item_count(); ++i)
        if (_items[size_t(i)].selected) out.push_back(i);
    return out;
}

// With a line height of 18, a tallest icon of 24 and a separation of 4, every row is 28 high.
// Without a fixed icon height each call scans all items, so one tall icon raises every row.
float ItemList::row_height() const {
    float h = theme_font().line_height();
    if (_icon_size.y > 0)
        h = std::max(h, _icon_size.y);
    else
        for (auto& it : _items)
            if (it.icon) h = std::max(h, it.icon->size().y);
    return std::ceil(h + float(theme_constant("v_separation")));
}

Rect2 ItemList::list_area() const {
    Rect2 r { {}, size() };
    if (auto* sb = theme_stylebox("panel")) r = sb->content_rect(r);
    return r;
}

float ItemList::content_height() const { return row_height() * float(item_count()); }

void ItemList::clamp_scroll() {
    // Ten rows of 28 in an area 200 high allow a scroll of 0 to 80. The inner max keeps the upper
    // bound at 0 when the rows fit, as std::clamp needs bounds in order.
    _scroll = std::clamp(_scroll, 0.0f, std::max(0.0f, content_height() - list_area().size.y));
}

// Does not check the index, and the rectangle may lie outside the list area. With the area's top
// at 4, rows of 28 and a scroll of 40, row 2 starts at 4 + 56 - 40 = 20.
Rect2 ItemList::item_rect(int i) const {
    Rect2 a = list_area();
    const float h = row_height();
    const bool bar = content_height() > a.size.y && !_auto_height;
    return { a.position.x, a.position.y + float(i) * h - _scroll,
             a.size.x - (bar ? float(theme_constant("scrollbar_width")) + 2 : 0), h };
}

int ItemList::item_at(Vec2 p) const {
    Rect2 a = list_area();
    if (!a.has_point(p)) return -1;
    const float h = row_height();
    if (h <= 0) return -1;
    // With the same numbers a point at y 50 gives (50 - 4 + 40) / 28 = 3.07, so row 3.
    int i = int(std::floor((p.y - a.position.y + _scroll) / h));
    // The rectangle test also turns away points over the scroll bar, which are inside the list
    // area but beside the row.
    return i >= 0 && i < item_count() && item_rect(i).has_point(p) ? i : -1;
}

void ItemList::ensure_current_is_visible() {
    if (_current < 0) return;
    Rect2 a = list_area();
    Rect2 r = item_rect(_current);
    // A row that starts 10 above the area lowers the scroll by 10; one that ends 16 below it
    // raises the scroll by 16.
    if (r.position.y < a.position.y) _scroll -= a.position.y - r.position.y;
    if (r.end().y > a.end().y) _scroll += r.end().y - a.end().y;
    clamp_scroll();
}

// Only the panel's margins count towards the width: long texts are cut when drawn and do not widen
// the list.
Vec2 ItemList::get_minimum_size() const {
    Vec2 m;
    if (auto* sb = theme_stylebox("panel")) m = sb->minimum_size();
    if (_auto_height) m.y += content_height();
    return m;
}

void ItemList::gui_input(InputEvent& e) {
    if (e.type == InputEvent::Type::MouseMotion) {
        _hover = item_at(e.position);
        return;
    }
    if (e.type == InputEvent::Type::MouseWheel && !_auto_height) {
        float before = _scroll;
        _scroll -= e.wheel.y * row_height() * 3;
        clamp_scroll();
        // At either end of the list the wheel stays unhandled, so a scrolling control around this
        // one can use it.
        if (_scroll != before) e.handled = true;
        return;
    }
    if ((e.type == InputEvent::Type::MouseButton || e.type == InputEvent::Type::Touch) && e.pressed) {
        // A press on the empty space below the rows is taken too, though it selects nothing.
        e.handled = true;
        int i = item_at(e.position);
        if (i < 0) return;
        MouseButton b = e.type == InputEvent::Type::Touch ? MouseButton::Left : e.button;
        // A handler of any signal below may free this list, so the reference is tested before
        // another signal is emitted.
        NodeRef<ItemList> self(this);
        if (!_items[size_t(i)].disabled && _items[size_t(i)].selectable && b == MouseButton::Left) {
            // Ctrl toggles this row alone and keeps the others; a plain press replaces the whole
            // selection, in Multi mode too.
            if (_mode == SelectMode::Multi && e.ctrl()) {
                bool on = !_items[size_t(i)].selected;
                _items[size_t(i)].selected = on;
                _current = i;
                multi_selected.emit(i, on);
            } else {
                select(i, true);
                item_selected.emit(i);
            }
            if (self && e.double_click) item_activated.emit(i);
        }
        // Comes last and also reports disabled rows and other mouse buttons, so a listener can
        // open a context menu from it.
        if (self) item_clicked.emit(i, b);
        return;
    }
    if (e.type == InputEvent::Type::Key && e.pressed && item_count() > 0) {
        // If no usable row lies in that direction, next stays equal to _current and nothing is
        // emitted. With _current at -1, Down starts at row 0 and Up finds none.
        int next = _current;
        auto usable = [&](int i) { return !_items[size_t(i)].disabled && _items[size_t(i)].selectable; };
        if (e.keycode == SDLK_DOWN) {
            for (int i = _current + 1; i < item_count(); ++i)
                if (usable(i)) {
                    next = i;
                    break;
                }
        } else if (e.keycode == SDLK_UP) {
            for (int i = _current - 1; i >= 0; --i)
                if (usable(i)) {
                    next = i;
                    break;
                }
        } else if (e.keycode == SDLK_RETURN || e.keycode == SDLK_KP_ENTER) {
            if (_current >= 0) item_activated.emit(_current);
            e.handled = true;
            return;
        } else
            return;
        e.handled = true;
        if (next != _current && next >= 0) {
            select(next, true);
            ensure_current_is_visible();
            // Emitted after the row is selected and scrolled into view, so a handler sees the
            // final state and no member is touched afterwards.
            item_selected.emit(next);
        }
    }
}

void ItemList::draw_control(Canvas& canvas) {
    Rect2 r { {}, size() };
    if (auto* sb = theme_stylebox("panel")) sb->draw(canvas, r);
    // The size or the theme may have changed since the last scroll, so the offset is brought back
    // in range before rows are placed.
    clamp_scroll();
    Rect2 a = list_area();
    const Font& font = theme_font();
    const float hs = float(theme_constant("h_separation"));
    canvas.push_clip_rect(a);
    for (int i = 0; i < item_count(); ++i) {
        Rect2 ir = item_rect(i);
        if (ir.end().y < a.position.y) continue;
        // Rows run from top to bottom, so the first one below the area ends the loop.
        if (ir.position.y > a.end().y) break;
        const Item& it = _items[size_t(i)];
        if (it.selected) {
            if (auto* s = theme_stylebox("selected")) s->draw(canvas, ir);
        } else if (i == _hover && !it.disabled) {
            if (auto* s = theme_stylebox("hovered")) s->draw(canvas, ir);
        }
        float x = ir.position.x + 4;
        if (it.icon) {
            Vec2 is = _icon_size.x > 0 ? _icon_size : it.icon->size();
            canvas.draw_texture_rect(it.icon,
                                     { x, ir.position.y + std::floor((ir.size.y - is.y) * 0.5f), is.x, is.y },
                                     false, it.disabled ? Color { 1, 1, 1, 0.4f } : Color::white());
            x += is.x + hs;
        }
        // The order sets the priority: disabled beats a custom colour, which beats the selected
        // colour.
        Color c = it.disabled    ? theme_color("font_disabled_color")
                  : it.has_color ? it.color
                  : it.selected  ? theme_color("font_selected_color")
                                 : theme_color("font_color");
        std::string t =
            font.measure(it.text).x > ir.end().x - x ? font.ellipsize(it.text, ir.end().x - x - 2) : it.text;
        canvas.draw_string(font, { x, ir.position.y + std::floor((ir.size.y - font.line_height()) * 0.5f) },
                           t, c);
    }
    canvas.pop_clip_rect();
    if (!_auto_height && content_height() > a.size.y && a.size.y > 0) {
        const float bw = float(theme_constant("scrollbar_width"));
        Rect2 track { a.end().x - bw, a.position.y, bw, a.size.y };
        if (auto* s = theme_stylebox("scroll")) s->draw(canvas, track);
        // The grabber covers the same share of the track as the visible share of the rows: 200 of
        // 800 gives 200 * 200 / 800 = 50, and never less than 12.
        float len = std::max(12.0f, a.size.y * a.size.y / content_height());
        float ms = content_height() - a.size.y;
        // With those numbers the scroll range is 600 and the grabber's travel 150, so a scroll of
        // 300 puts it at 75. The condition above keeps ms over zero.
        float gy = (a.size.y - len) * _scroll / ms;
        if (auto* g = theme_stylebox("grabber"))
            g->draw(canvas, { track.position.x, a.position.y + gy, bw, len });
    }
    if (has_focus())
        if (auto* f = theme_stylebox("focus")) f->draw(canvas, r);
}

} // namespace engine
