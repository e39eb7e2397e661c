/*
 * Holds a list of items, separators and check items, and turns pointer or key input into a choice.
 * Pointer motion and the arrow keys both move _hover, the one highlighted index; a release or
 * Enter leads to activate_item, which toggles, hides and then emits. Drawing and hit testing share
 * item_rect, so what is seen is what is hit. Heights are summed from the top each time, with
 * nothing cached.
 */
#include "engine/ui/popup_menu.hpp"

#include "engine/input/input_event.hpp"
#include "engine/render/canvas.hpp"

#include <SDL2/SDL_keycode.h>

namespace engine {

namespace {
// Extra width for the check box column, given to all rows as soon as one item is checkable so that
// their texts line up.
constexpr float CHECK_W = 22;
}

PopupMenu::PopupMenu() {
    set_focus_mode(FocusMode::Click);
    set_default_cursor_shape(CursorShape::PointingHand);
}

void PopupMenu::add_item(std::string text, int id) {
    // A negative id is replaced by the item's index, separators counted.
    _items.push_back({ std::move(text), id < 0 ? int(_items.size()) : id });
    update_minimum_size();
}

void PopupMenu::add_check_item(std::string text, int id) {
    add_item(std::move(text), id);
    _items.back().checkable = true;
}

void PopupMenu::add_separator(std::string label) {
    Item it;
    it.text = std::move(label);
    it.id = -1;
    it.separator = true;
    _items.push_back(std::move(it));
    update_minimum_size();
}

void PopupMenu::clear() {
    _items.clear();
    // The old index would point into a list that no longer exists.
    _hover = -1;
    update_minimum_size();
}

int PopupMenu::item_id(int i) const { return i >= 0 && i < item_count() ? _items[size_t(i)].id : -1; }

int PopupMenu::item_index(int id) const {
    for (int i = 0; i < item_count(); ++i)
        if (!_items[size_t(i)].separator && _items[size_t(i)].id == id) return i;
    return -1;
}

const std::string& PopupMenu::item_text(int i) const {
    static const std::string none;
    return i >= 0 && i < item_count() ? _items[size_t(i)].text : none;
}

void PopupMenu::set_item_text(int i, std::string t) {
    if (i < 0 || i >= item_count()) return;
    _items[size_t(i)].text = std::move(t);
    update_minimum_size();
}

bool PopupMenu::is_item_disabled(int i) const {
    return i >= 0 && i < item_count() && _items[size_t(i)].disabled;
}
void PopupMenu::set_item_disabled(int i, bool on) {
    if (i >= 0 && i < item_count()) _items[size_t(i)].disabled = on;
}
bool PopupMenu::is_item_checked(int i) const {
    return i >= 0 && i < item_count() && _items[size_t(i)].checked;
}
void PopupMenu::set_item_checked(int i, bool on) {
    if (i >= 0 && i < item_count()) _items[size_t(i)].checked = on;
}
bool PopupMenu::is_separator(int i) const {
    return i >= 0 && i < item_count() && _items[size_t(i)].separator;
}
// The one test for hovering, stepping and activating; it also refuses -1, so callers can pass
// _hover or item_at() unchecked.
bool PopupMenu::selectable(int i) const {
    return i >= 0 && i < item_count() && !_items[size_t(i)].separator && !_items[size_t(i)].disabled;
}

bool PopupMenu::any_checkable() const {
    for (auto& it : _items)
        if (it.checkable) return true;
    return false;
}

float PopupMenu::item_height(int i) const {
    const Font& font = theme_font();
    // A separator without a label needs room only for its line; a labelled one is as tall as an
    // item.
    if (_items[size_t(i)].separator && _items[size_t(i)].text.empty()) return 9;
    return std::ceil(font.line_height() + float(theme_constant("v_separation")));
}

// Rows start at the panel's content offset. With offset 4 and heights 24, 9 and 24, row 2 starts
// at 4 + 24 + 9 = 37. A bad index gives an empty rectangle.
Rect2 PopupMenu::item_rect(int index) const {
    if (index < 0 || index >= item_count()) return {};
    const StyleBox* sb = theme_stylebox("panel");
    Vec2 o = sb ? sb->content_offset() : Vec2 {};
    float w = size().x - (sb ? sb->minimum_size().x : 0);
    float y = o.y;
    for (int i = 0; i < index; ++i)
        y += item_height(i);
    return { o.x, y, w, item_height(index) };
}

int PopupMenu::item_at(Vec2 p) const {
    for (int i = 0; i < item_count(); ++i)
        if (item_rect(i).has_point(p)) return i;
    return -1;
}

Vec2 PopupMenu::get_minimum_size() const {
    const Font& font = theme_font();
    float w = 0, h = 0;
    for (int i = 0; i < item_count(); ++i) {
        w = std::max(w, font.measure(_items[size_t(i)].text).x);
        h += item_height(i);
    }
    w += float(theme_constant("item_start_padding") + theme_constant("item_end_padding"));
    if (any_checkable()) w += CHECK_W;
    // The 80 pixel floor applies to the content, before the panel's own space is added.
    Vec2 m { std::max(w, 80.0f), h };
    if (auto* sb = theme_stylebox("panel")) m += sb->minimum_size();
    // popup_below() stores the anchor's width as custom minimum width, so the menu comes out at
    // least as wide as its opener.
    return { std::ceil(std::max(m.x, custom_minimum_size().x)), std::ceil(m.y) };
}

void PopupMenu::activate_item(int index) {
    if (!selectable(index)) return;
    Item& it = _items[size_t(index)];
    if (it.checkable) it.checked = !it.checked;
    // Copied now because handlers run by hide() or the signals may clear the items, leaving the
    // reference dangling.
    const int id = it.id;
    // Handlers may also free the menu. The reference is tested after each step that can run them,
    // before this object is touched again.
    NodeRef<PopupMenu> self(this);
    if (_hide_on_select) hide();
    if (!self) return;
    id_pressed.emit(id);
    if (!self) return;
    index_pressed.emit(index);
}

void PopupMenu::gui_input(InputEvent& e) {
    if (e.type == InputEvent::Type::MouseMotion || e.type == InputEvent::Type::TouchDrag) {
        int i = item_at(e.position);
        // Over a separator, a disabled item or the padding, the highlight is removed.
        _hover = selectable(i) ? i : -1;
        e.handled = true;
        return;
    }
    const bool primary = (e.type == InputEvent::Type::MouseButton && e.button == MouseButton::Left) ||
                         e.type == InputEvent::Type::Touch;
    if (e.type == InputEvent::Type::MouseButton || e.type == InputEvent::Type::Touch) {
        e.handled = true;
        // Other mouse buttons are consumed but choose nothing.
        if (!primary) return;
        if (e.pressed) {
            _pressed_inside = true;
            return;
        }
        // Only a press that began in the menu chooses on release.
        if (!_pressed_inside) return;
        _pressed_inside = false;
        int i = item_at(e.position);
        if (selectable(i)) activate_item(i);
        return;
    }
    if (e.type == InputEvent::Type::Key && e.pressed) {
        auto step = [&](int dir) {
            // Tries each index at most once, so a menu with nothing selectable ends the loop with
            // _hover unchanged. Adding item_count() keeps the remainder from going negative: with
            // 4 items, up from 0 gives (0 - 1 + 4) % 4 = 3.
            for (int n = 0, i = _hover; n < item_count(); ++n) {
                i = (i + dir + item_count()) % item_count();
                if (selectable(i)) {
                    _hover = i;
                    return;
                }
            }
        };
        if (e.keycode == SDLK_DOWN)
            step(1);
        else if (e.keycode == SDLK_UP)
            step(-1);
        else if (e.keycode == SDLK_RETURN || e.keycode == SDLK_KP_ENTER || e.keycode == SDLK_SPACE)
            activate_item(_hover);
        else
            return;
        e.handled = true;
    }
}

void PopupMenu::draw_control(Canvas& canvas) {
    Popup::draw_control(canvas);
    const Font& font = theme_font();
    const float pad = float(theme_constant("item_start_padding"));
    const float check = any_checkable() ? CHECK_W : 0;
    for (int i = 0; i < item_count(); ++i) {
        const Item& it = _items[size_t(i)];
        Rect2 r = item_rect(i);
        if (it.separator) {
            const Color sc = theme_color("separator_color");
            float y = std::floor(r.center().y);
            if (it.text.empty()) {
                canvas.draw_rect({ r.position.x + 4, y, r.size.x - 8, 1 }, sc);
            } else {
                float tw = font.measure(it.text).x;
                float tx = r.position.x + std::floor((r.size.x - tw) * 0.5f);
                // The lines stop 6 pixels short of the label and 4 short of the row's ends. A row
                // at x 4, 180 wide, with a 60 wide label has tx 64, so the lines run from 8 to 58
                // and from 130 to 180.
                canvas.draw_rect({ r.position.x + 4, y, tx - r.position.x - 10, 1 }, sc);
                canvas.draw_rect({ tx + tw + 6, y, r.end().x - tx - tw - 10, 1 }, sc);
                canvas.draw_string(font,
                                   { tx, r.position.y + std::floor((r.size.y - font.line_height()) * 0.5f) },
                                   it.text, theme_color("font_separator_color"));
            }
            continue;
        }
        if (i == _hover)
            if (auto* h = theme_stylebox("hover")) h->draw(canvas, r);
        const Color fc = it.disabled
                             ? theme_color("font_disabled_color")
                             : (i == _hover ? theme_color("font_hover_color") : theme_color("font_color"));
        if (it.checkable) {
            // A 12 pixel box centred on the row's height; the mark is a 6 pixel square set 3 in on
            // each side.
            Rect2 b { r.position.x + pad, r.center().y - 6, 12, 12 };
            canvas.draw_rect(b, fc, false, 1);
            if (it.checked)
                canvas.draw_rect({ b.position + Vec2 { 3, 3 }, { 6, 6 } }, theme_color("check_color"));
        }
        canvas.draw_string(
            font,
            { r.position.x + pad + check, r.position.y + std::floor((r.size.y - font.line_height()) * 0.5f) },
            it.text, fc);
    }
}

} // namespace engine
