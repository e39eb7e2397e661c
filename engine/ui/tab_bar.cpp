/*
 * Lays tabs out left to right, draws them by state, and turns clicks and arrow keys into a change
 * of the current tab. Positions are not stored: tab_rect adds up the widths on each call, and both
 * hit testing and drawing go through it, so they agree. Input ends in set_current_tab, which emits
 * tab_changed; adding, removing and clearing tabs write the index directly, without a signal. The
 * index is -1 while there are no tabs.
 */
#include "engine/ui/tab_bar.hpp"

#include "engine/input/input_event.hpp"
#include "engine/render/canvas.hpp"

#include <SDL2/SDL_keycode.h>

namespace engine {

TabBar::TabBar() {
    set_focus_mode(FocusMode::All);
    set_default_cursor_shape(CursorShape::PointingHand);
}

void TabBar::add_tab(std::string title) {
    _tabs.push_back({ std::move(title), false });
    // The first tab added becomes current; later ones leave the selection alone.
    if (_current < 0) _current = 0;
    update_minimum_size();
}

void TabBar::remove_tab(int index) {
    if (index < 0 || index >= tab_count()) return;
    _tabs.erase(_tabs.begin() + index);
    // With three tabs and the last one current, a removal gives index 1; removing the only tab
    // gives -1.
    if (_current >= tab_count()) _current = tab_count() - 1;
    update_minimum_size();
}

void TabBar::clear_tabs() {
    _tabs.clear();
    _current = -1;
    update_minimum_size();
}

const std::string& TabBar::tab_title(int index) const {
    // Static, so the reference returned for a bad index outlives the call.
    static const std::string none;
    return index >= 0 && index < tab_count() ? _tabs[size_t(index)].title : none;
}

void TabBar::set_tab_title(int index, std::string title) {
    if (index < 0 || index >= tab_count()) return;
    _tabs[size_t(index)].title = std::move(title);
    update_minimum_size();
}

bool TabBar::is_tab_disabled(int index) const {
    return index >= 0 && index < tab_count() && _tabs[size_t(index)].disabled;
}

void TabBar::set_tab_disabled(int index, bool on) {
    if (index >= 0 && index < tab_count()) _tabs[size_t(index)].disabled = on;
}

void TabBar::set_current_tab(int index) {
    // Selecting the current tab again emits nothing, so a listener that sets the same index back
    // does not loop.
    if (index < 0 || index >= tab_count() || index == _current) return;
    _current = index;
    tab_changed.emit(index);
}

float TabBar::tab_width(int index) const {
    // The unselected style is measured whatever the tab's state, so hovering or selecting a tab
    // does not shift its neighbours. The caller must pass a valid index.
    const StyleBox* sb = theme_stylebox("tab_unselected");
    float w = theme_font().measure(_tabs[size_t(index)].title).x;
    return std::ceil(w + (sb ? sb->minimum_size().x : 0));
}

Rect2 TabBar::tab_rect(int index) const {
    if (index < 0 || index >= tab_count()) return {};
    const float sep = float(theme_constant("h_separation"));
    // With widths 50 and 60 and a separation of 4, tab 2 starts at 118.
    float x = 0;
    for (int i = 0; i < index; ++i)
        x += tab_width(i) + sep;
    return { x, 0, tab_width(index), size().y };
}

int TabBar::tab_at(Vec2 p) const {
    for (int i = 0; i < tab_count(); ++i)
        if (tab_rect(i).has_point(p)) return i;
    return -1;
}

Vec2 TabBar::get_minimum_size() const {
    const StyleBox* sb = theme_stylebox("tab_selected");
    float h = theme_font().line_height() + (sb ? sb->minimum_size().y : 0);
    float w = 0;
    const float sep = float(theme_constant("h_separation"));
    for (int i = 0; i < tab_count(); ++i)
        w += tab_width(i) + (i ? sep : 0);
    return { w, std::ceil(h) };
}

void TabBar::gui_input(InputEvent& e) {
    if (e.type == InputEvent::Type::MouseMotion) {
        _hover = tab_at(e.position);
        return;
    }
    const bool primary = (e.type == InputEvent::Type::MouseButton && e.button == MouseButton::Left) ||
                         e.type == InputEvent::Type::Touch;
    if (primary && e.pressed) {
        int i = tab_at(e.position);
        if (i < 0) return;
        e.handled = true;
        if (is_tab_disabled(i)) return;
        // A tab_clicked handler may destroy this bar; the reference then tests false and no member
        // is touched. If the handler only removed tabs, set_current_tab checks the index again.
        NodeRef<TabBar> self(this);
        tab_clicked.emit(i);
        if (self) set_current_tab(i);
        return;
    }
    if (e.type == InputEvent::Type::Key && e.pressed && (e.keycode == SDLK_LEFT || e.keycode == SDLK_RIGHT)) {
        const int dir = e.keycode == SDLK_LEFT ? -1 : 1;
        // Steps over disabled tabs and stops at the ends without wrapping: from tab 1 with tab 2
        // disabled, Right selects tab 3. The key counts as handled even when nothing moved.
        for (int i = _current + dir; i >= 0 && i < tab_count(); i += dir)
            if (!is_tab_disabled(i)) {
                set_current_tab(i);
                break;
            }
        e.handled = true;
    }
}

void TabBar::draw_control(Canvas& canvas) {
    const Font& font = theme_font();
    for (int i = 0; i < tab_count(); ++i) {
        Rect2 r = tab_rect(i);
        // Disabled wins over selected, and selected over hovered, in both the style and the text
        // colour.
        const bool sel = i == _current, dis = is_tab_disabled(i), hov = i == _hover && !sel && !dis;
        const char* style = dis   ? "tab_disabled"
                            : sel ? "tab_selected"
                            : hov ? "tab_hovered"
                                  : "tab_unselected";
        const char* color = dis   ? "font_disabled_color"
                            : sel ? "font_selected_color"
                            : hov ? "font_hovered_color"
                                  : "font_unselected_color";
        const StyleBox* sb = theme_stylebox(style);
        if (sb) sb->draw(canvas, r);
        Rect2 c = sb ? sb->content_rect(r) : r;
        float tw = font.measure(_tabs[size_t(i)].title).x;
        canvas.draw_string(font,
                           { c.position.x + std::floor((c.size.x - tw) * 0.5f),
                             c.position.y + std::floor((c.size.y - font.line_height()) * 0.5f) },
                           _tabs[size_t(i)].title, theme_color(color));
    }
    if (has_focus() && _current >= 0)
        if (auto* f = theme_stylebox("focus")) f->draw(canvas, tab_rect(_current));
}

} // namespace engine
