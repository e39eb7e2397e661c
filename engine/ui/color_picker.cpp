/*
 * Edits a colour as hue, saturation and value. gui_input notes in _drag which area was pressed,
 * pick turns positions into _h, _s and _v and derives _color, and draw_control places the markers
 * from the same three. set_color goes the other way and emits nothing. The three are kept beside
 * _color because grey and black don't determine them.
 */
#include "engine/ui/color_picker.hpp"

#include "engine/input/input_event.hpp"
#include "engine/render/canvas.hpp"

#include <cmath>

namespace engine {

ColorPicker::ColorPicker() { set_default_cursor_shape(CursorShape::PointingHand); }

Color ColorPicker::from_hsv(float h, float s, float v) {
    // Wraps the hue into one turn. At 0.25 with s and v at 1, h * 6 is 1.5, so i is 1, f 0.5 and q
    // 0.5, giving (0.5, 1, 0).
    h = h - std::floor(h);
    float i = std::floor(h * 6), f = h * 6 - i;
    float p = v * (1 - s), q = v * (1 - f * s), t = v * (1 - (1 - f) * s);
    switch (int(i) % 6) {
    case 0:
        return { v, t, p, 1 };
    case 1:
        return { q, v, p, 1 };
    case 2:
        return { p, v, t, 1 };
    case 3:
        return { p, q, v, 1 };
    case 4:
        return { t, p, v, 1 };
    default:
        return { v, p, q, 1 };
    }
}

void ColorPicker::to_hsv(Color c, float& h, float& s, float& v) {
    float mx = std::max({ c.r, c.g, c.b }), mn = std::min({ c.r, c.g, c.b }), d = mx - mn;
    v = mx;
    s = mx > 0 ? d / mx : 0;
    if (d <= 0)
        h = 0;
    else if (mx == c.r)
        h = std::fmod((c.g - c.b) / d + 6, 6.0f) / 6;
    else if (mx == c.g)
        h = ((c.b - c.r) / d + 2) / 6;
    else
        h = ((c.r - c.g) / d + 4) / 6;
}

void ColorPicker::set_color(Color c) {
    // NaN and infinities become 0; clamp alone would let NaN through.
    auto fix = [](float x) { return std::isfinite(x) ? std::clamp(x, 0.0f, 1.0f) : 0.0f; };
    _color = { fix(c.r), fix(c.g), fix(c.b), 1 };
    float h;
    to_hsv(_color, h, _s, _v);
    if (_s > 0) _h = h; // grey keeps the hue the bar shows
}

void ColorPicker::pick(Vec2 p) {
    if (_drag == 1) {
        _s = std::clamp(p.x / SQUARE, 0.0f, 1.0f);
        _v = 1 - std::clamp(p.y / SQUARE, 0.0f, 1.0f);
    } else if (_drag == 2) {
        // Stops short of 1, which from_hsv would wrap to 0.
        _h = std::clamp(p.y / SQUARE, 0.0f, 0.9999f);
    }
    Color c = from_hsv(_h, _s, _v);
    // At zero saturation the hue can move without changing the colour, and then nothing is
    // emitted.
    if (c == _color) return;
    _color = c;
    color_changed.emit(_color);
}

void ColorPicker::gui_input(InputEvent& e) {
    const bool primary = (e.type == InputEvent::Type::MouseButton && e.button == MouseButton::Left) ||
                         e.type == InputEvent::Type::Touch;
    if (primary && e.pressed) {
        e.handled = true;
        // Chosen once at the press, so a drag that leaves the area keeps editing it, clamped at
        // the edge.
        _drag = square_rect().has_point(e.position) ? 1 : hue_rect().has_point(e.position) ? 2 : 0;
        pick(e.position);
    } else if (primary) {
        e.handled = true;
        _drag = 0;
    } else if ((e.type == InputEvent::Type::MouseMotion || e.type == InputEvent::Type::TouchDrag) && _drag) {
        e.handled = true;
        pick(e.position);
    }
}

void ColorPicker::draw_control(Canvas& canvas) {
    Rect2 sq = square_rect();
    const Color pure = from_hsv(_h, 1, 1);
    Vec2 q[4] = { sq.position, { sq.end().x, sq.position.y }, sq.end(), { sq.position.x, sq.end().y } };
    // White to the pure hue across, then clear to black downwards; corners run clockwise from the
    // top left in all three arrays.
    Color horiz[4] = { Color::white(), pure, pure, Color::white() };
    canvas.draw_polygon(q, horiz);
    Color vert[4] = { Color::transparent(), Color::transparent(), Color::black(), Color::black() };
    canvas.draw_polygon(q, vert);
    canvas.draw_rect(sq, { 0.3f, 0.32f, 0.38f, 1 }, false, 1);
    Vec2 knob { sq.position.x + _s * SQUARE, sq.position.y + (1 - _v) * SQUARE };
    canvas.draw_ring(knob, 6, Color::black(), 2);
    canvas.draw_ring(knob, 5, Color::white(), 1.5f);

    Rect2 hb = hue_rect();
    // Within a sixth of the hue range only one channel changes, so blending the two end colours
    // shows the hues between.
    for (int i = 0; i < 6; ++i) {
        float y0 = hb.position.y + hb.size.y * float(i) / 6,
              y1 = hb.position.y + hb.size.y * float(i + 1) / 6;
        Color a = from_hsv(float(i) / 6, 1, 1), b = from_hsv(float(i + 1) / 6 - 0.0001f, 1, 1);
        Vec2 p[4] = { { hb.position.x, y0 }, { hb.end().x, y0 }, { hb.end().x, y1 }, { hb.position.x, y1 } };
        Color c[4] = { a, a, b, b };
        canvas.draw_polygon(p, c);
    }
    float hy = hb.position.y + _h * hb.size.y;
    canvas.draw_rect({ hb.position.x - 2, hy - 2, hb.size.x + 4, 4 }, Color::white(), false, 1.5f);
}

} // namespace engine
