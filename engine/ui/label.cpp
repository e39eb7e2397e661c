/*
 * Breaks a text into lines, reports the room they need and draws them in the theme's style. The
 * lines are cached: setters that affect them mark the cache stale, and lines() rebuilds it when
 * measuring or drawing next asks. With wrapping on, the width decides the number of lines and so
 * the minimum height, which is why a resize feeds back into the minimum size.
 */
#include "engine/ui/label.hpp"

#include "engine/core/utf8.hpp"
#include "engine/render/canvas.hpp"

#include <cctype>

namespace engine {

// The pointer passes through to what lies under the text, such as a button that holds the label.
Label::Label() { set_mouse_filter(MouseFilter::Ignore); }

Label::Label(std::string text)
    : Label() {
    _text = std::move(text);
}

void Label::invalidate() {
    // Cleared before the size update, so that a size measured during it uses fresh lines.
    _lines_valid = false;
    update_minimum_size();
}

void Label::set_text(std::string text) {
    // Setting the same text every frame costs one comparison and no new layout.
    if (text == _text) return;
    _text = std::move(text);
    invalidate();
}

void Label::set_autowrap(bool on) {
    _autowrap = on;
    invalidate();
}

void Label::set_text_overrun(TextOverrun o) {
    _overrun = o;
    invalidate();
}

void Label::set_uppercase(bool on) {
    _uppercase = on;
    invalidate();
}

void Label::set_max_lines_visible(int n) {
    _max_lines = std::max(0, n);
    invalidate();
}

std::string Label::shown_text() const {
    if (!_uppercase) return _text;
    std::string s = _text;
    // Changes only ASCII letters. Bytes from 0x80 up belong to multi-byte UTF-8 characters and
    // would break if changed one by one, so "é" stays as it is.
    for (auto& ch : s)
        if (static_cast<unsigned char>(ch) < 0x80) ch = char(std::toupper(static_cast<unsigned char>(ch)));
    return s;
}

const std::vector<std::string>& Label::lines() const {
    const Font& font = theme_font();
    const float width = size().x;
    // Without wrapping a new width leaves the lines valid; a different font always rebuilds them.
    if (_lines_valid && _lines_font == &font && (!_autowrap || width == _lines_width)) return _lines;
    _lines_font = &font;
    _lines_width = width;
    _lines_valid = true;
    std::string text = shown_text();
    // A width of 0, as before the first layout, takes the same path as unwrapped text.
    if (_autowrap && width > 0)
        _lines = font.wrap(text, width);
    else
        _lines = font.wrap(text, 0);
    if (_max_lines > 0 && int(_lines.size()) > _max_lines) _lines.resize(size_t(_max_lines));
    return _lines;
}

void Label::size_changed() {
    if (!_autowrap) return;
    // The height a wrapped text needs depends on the width it was given.
    const float before = combined_minimum_size().y;
    _lines_valid = false;
    update_minimum_size();
    if (combined_minimum_size().y == before) return;
}

Vec2 Label::get_minimum_size() const {
    const Font& font = theme_font();
    const float lh = font.line_height() + float(theme_constant("line_spacing"));
    const auto& ls = lines();
    // An empty text still takes the height of one line, so the layout does not jump when text
    // arrives.
    const float h = lh * float(std::max<size_t>(1, ls.size()));
    Vec2 pad;
    if (auto* sb = theme_stylebox("normal")) pad = sb->minimum_size();
    // These labels adapt to the width they get, so they ask for almost none; otherwise a container
    // could not make them narrower than their text.
    if (_autowrap || _overrun != TextOverrun::None) return Vec2 { 1, h } + pad;
    float w = 0;
    for (auto& l : ls)
        w = std::max(w, font.measure(l).x);
    return Vec2 { std::ceil(w), h } + pad;
}

void Label::draw_control(Canvas& canvas) {
    Rect2 area { {}, size() };
    if (auto* sb = theme_stylebox("normal")) {
        sb->draw(canvas, area);
        area = sb->content_rect(area);
    }
    const auto& ls = lines();
    if (ls.empty()) return;
    const Font& font = theme_font();
    const float lh = font.line_height() + float(theme_constant("line_spacing"));
    const float total = lh * float(ls.size());
    // A block 40 high in an area of 100 starts at 0, 30 or 60 for top, center and bottom. A
    // centered block taller than the area sticks out evenly at both ends.
    float y = area.position.y;
    if (_v_align == VAlign::Center)
        y += std::floor((area.size.y - total) * 0.5f);
    else if (_v_align == VAlign::Bottom)
        y += area.size.y - total;

    TextStyle ts;
    ts.outline_size = theme_constant("outline_size");
    ts.outline_color = theme_color("font_outline_color");
    ts.shadow_color = theme_color("font_shadow_color");
    ts.shadow_offset = { float(theme_constant("shadow_offset_x")), float(theme_constant("shadow_offset_y")) };
    const Color color = theme_color("font_color");

    const bool clip = _overrun != TextOverrun::None;
    if (clip) canvas.push_clip_rect(area);
    for (const auto& line : ls) {
        std::string shown;
        // Points at the cached line unless it must be cut, which avoids a copy for each line that
        // fits.
        const std::string* text = &line;
        if (_overrun == TextOverrun::Ellipsis && font.measure(line).x > area.size.x) {
            shown = font.ellipsize(line, area.size.x);
            text = &shown;
        }
        // Measured after the cut, so center and right alignment use the text as drawn.
        const float w = font.measure(*text).x;
        float x = area.position.x;
        if (_h_align == HAlign::Center)
            x += std::floor((area.size.x - w) * 0.5f);
        else if (_h_align == HAlign::Right)
            x += area.size.x - w;
        canvas.draw_string(font, { x, y }, *text, color, ts);
        y += lh;
    }
    if (clip) canvas.pop_clip_rect();
}

} // namespace engine
