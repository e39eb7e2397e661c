/*
 * Measures and draws an icon and a text inside a themed box. get_minimum_size and draw_content
 * both size the icon with icon_draw_size, the first from the height it expects, the second from
 * the height it was given. draw_control picks the background by draw_mode, takes the content area
 * from the "normal" style and lets draw_content fill it.
 */
#include "engine/ui/button.hpp"

#include "engine/render/canvas.hpp"

#include <algorithm>

namespace engine {

void Button::set_text(std::string t) {
    if (t == _text) return;
    _text = std::move(t);
    update_minimum_size();
}

void Button::set_icon(TextureRef icon) {
    _icon = std::move(icon);
    update_minimum_size();
}

Vec2 Button::icon_draw_size(float content_height) const {
    if (!_icon) return {};
    Vec2 s = _icon->size();
    // A 64x32 icon in height 16 becomes 32x16; an icon_max_width of 24 then makes it 24x12. Height
    // 0 skips the first step, and a limit of 0 means none.
    if (_expand_icon && content_height > 0 && s.y > 0) s = { s.x * content_height / s.y, content_height };
    const float max_w = float(theme_constant("icon_max_width"));
    if (max_w > 0 && s.x > max_w && s.x > 0) s = { max_w, s.y * max_w / s.x };
    return s;
}

Vec2 Button::get_minimum_size() const {
    const Font& font = theme_font();
    Vec2 text = _text.empty() ? Vec2 {} : font.measure(_text);
    // Clipped text asks for no width; draw_content shortens it to what the layout gives.
    if (_clip_text) text.x = 0;
    const StyleBox* sb = theme_stylebox("normal");
    const Vec2 margins = sb ? sb->minimum_size() : Vec2 {};
    // An expanded icon takes the content's height: beside a text it keeps that room, so the
    // text is not cut short; alone it fits whatever size the button is given.
    Vec2 icon = icon_draw_size(0);
    if (_expand_icon)
        icon =
            _text.empty() ? Vec2 {} : icon_draw_size(std::max(text.y, custom_minimum_size().y - margins.y));
    // An expanded icon adds no height, since its height follows the button's.
    Vec2 m { text.x + icon.x, std::max(text.y, _expand_icon ? 0.0f : icon.y) };
    if (icon.x > 0 && !_text.empty()) m.x += float(theme_constant("h_separation"));
    m += margins;
    // Rounded up so that a fractional text width still fits.
    return { std::ceil(m.x), std::ceil(m.y) };
}

const StyleBox* Button::state_style() const {
    switch (draw_mode()) {
    case DrawMode::Disabled:
        return theme_stylebox(_flat ? "disabled_flat" : "disabled");
    case DrawMode::Pressed:
        return theme_stylebox("pressed");
    case DrawMode::HoverPressed:
        return theme_stylebox("hover_pressed");
    case DrawMode::Hover:
        return theme_stylebox("hover");
    case DrawMode::Normal:
        return _flat ? nullptr : theme_stylebox("normal");
    }
    return nullptr;
}

Color Button::state_font_color() const {
    switch (draw_mode()) {
    case DrawMode::Disabled:
        return theme_color("font_disabled_color");
    case DrawMode::Pressed:
        return theme_color("font_pressed_color");
    case DrawMode::HoverPressed:
        return theme_color("font_hover_pressed_color");
    case DrawMode::Hover:
        return theme_color("font_hover_color");
    case DrawMode::Normal:
        break;
    }
    // Focus colours the text only in the Normal state; the others returned above.
    return has_focus() ? theme_color("font_focus_color") : theme_color("font_color");
}

void Button::draw_content(Canvas& canvas, Rect2 area) {
    const Font& font = theme_font();
    Vec2 icon = icon_draw_size(area.size.y);
    const float sep = (icon.x > 0 && !_text.empty()) ? float(theme_constant("h_separation")) : 0;
    // Declared out here because text may point to it until the drawing at the end.
    std::string shown;
    const std::string* text = &_text;
    float text_w = _text.empty() ? 0 : font.measure(_text).x;
    // Width 100 with an icon of 16 and a separation of 4 leaves 80; a wider text is shortened and
    // measured again, so alignment uses what is really drawn.
    const float room = std::max(0.0f, area.size.x - icon.x - sep);
    if (text_w > room && !_text.empty()) {
        shown = font.ellipsize(_text, room);
        text = &shown;
        text_w = font.measure(shown).x;
    }
    const float total = icon.x + sep + text_w;
    float x = area.position.x;
    if (_align == HAlign::Center)
        x += std::floor((area.size.x - total) * 0.5f);
    else if (_align == HAlign::Right)
        x += area.size.x - total;
    const Color mod = disabled() ? _icon_modulate * Color { 1, 1, 1, 0.45f } : _icon_modulate;
    float icon_x = _icon_first ? x : x + text_w + sep;
    float text_x = _icon_first ? x + icon.x + sep : x;
    if (_icon) {
        float iy = area.position.y + std::floor((area.size.y - icon.y) * 0.5f);
        canvas.draw_texture_rect(_icon, { icon_x, iy, icon.x, icon.y }, false, mod);
    }
    if (!text->empty()) {
        float ty = area.position.y + std::floor((area.size.y - font.line_height()) * 0.5f);
        TextStyle ts;
        ts.outline_size = theme_constant("outline_size");
        ts.outline_color = theme_color("font_outline_color");
        canvas.draw_string(font, { text_x, ty }, *text, state_font_color(), ts);
    }
}

void Button::draw_control(Canvas& canvas) {
    Rect2 r { {}, size() };
    if (const StyleBox* sb = state_style()) sb->draw(canvas, r);
    // Content is laid out by the normal style in every state, so styles with other margins don't
    // make it jump; only the one pixel shift of the pressed look moves it.
    const StyleBox* layout = theme_stylebox("normal");
    Rect2 area = layout ? layout->content_rect(r) : r;
    if (draw_mode() == DrawMode::Pressed || draw_mode() == DrawMode::HoverPressed) area.position.y += 1;
    draw_content(canvas, area);
    if (has_focus() && !disabled())
        if (const StyleBox* f = theme_stylebox("focus")) f->draw(canvas, r);
}

} // namespace engine
