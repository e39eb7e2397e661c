/*
 * Lays out a text block lazily and draws it line by line around the node's position. Setters that
 * change the wrapping or glyph sizes mark the layout dirty, and the next reader rebuilds lines,
 * widths and size together. Alignment and colours are applied outside that cache, so changing them
 * costs no new layout.
 */
#include "engine/render/label_2d.hpp"

#include "engine/render/canvas.hpp"

namespace engine {

void Label2D::set_text(std::string t) {
    if (t == _text) return;
    _text = std::move(t);
    _dirty = true;
}

void Label2D::set_font_size(int s) {
    s = std::clamp(s, 1, 256);
    if (s == _font_size) return;
    _font_size = s;
    _dirty = true;
}

void Label2D::set_font_style(FontStyle s) {
    if (s == _font_style) return;
    _font_style = s;
    _dirty = true;
}

void Label2D::set_wrap_width(float w) {
    // NaN and infinity become 0, which means no wrapping. A stored NaN would never equal itself
    // and would defeat the check below.
    w = std::isfinite(w) ? std::max(w, 0.0f) : 0.0f;
    if (w == _wrap_width) return;
    _wrap_width = w;
    _dirty = true;
}

void Label2D::relayout() const {
    if (!_dirty) return;
    const Font& f = font();
    _lines = f.wrap(_text, _wrap_width);
    _widths.clear();
    float w = 0;
    for (auto& l : _lines) {
        _widths.push_back(f.measure(l).x);
        w = std::max(w, _widths.back());
    }
    _size = { w, f.line_height() * float(_lines.size()) };
    _dirty = false;
}

const std::vector<std::string>& Label2D::lines() const {
    relayout();
    return _lines;
}

Vec2 Label2D::text_size() const {
    relayout();
    return _size;
}

Rect2 Label2D::get_rect() const {
    relayout();
    Vec2 p;
    if (_h_align == HAlign::Center) p.x = -_size.x * 0.5f;
    if (_h_align == HAlign::Right) p.x = -_size.x;
    if (_v_align == VAlign::Center) p.y = -_size.y * 0.5f;
    if (_v_align == VAlign::Bottom) p.y = -_size.y;
    return { p, _size };
}

void Label2D::draw(Canvas& canvas) {
    if (_text.empty()) return;
    // get_rect() also refreshes _lines and _widths, so it must run before the loop reads them.
    const Rect2 r = get_rect();
    const Font& f = font();
    const float lh = f.line_height();
    for (size_t i = 0; i < _lines.size(); ++i) {
        float x = r.position.x;
        if (_h_align == HAlign::Center) x += (r.size.x - _widths[i]) * 0.5f;
        if (_h_align == HAlign::Right) x += r.size.x - _widths[i];
        canvas.draw_string(f, { x, r.position.y + lh * float(i) }, _lines[i], _color, _style);
    }
}

} // namespace engine
