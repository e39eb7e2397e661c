/*
 * Extends Button with an indicator sized by check_size. Each get_minimum_size widens Button's
 * minimum by the indicator, and each draw_control takes that room off the content area before
 * passing the rest to draw_content, so the two must change together. Neither calls
 * Button::draw_control, so background and focus frame are drawn here.
 */
#include "engine/ui/check_box.hpp"

#include "engine/render/canvas.hpp"

namespace engine {

CheckBox::CheckBox() {
    set_toggle_mode(true);
    // Left alignment keeps the text next to the box instead of centred in the rest.
    set_alignment(HAlign::Left);
}

CheckBox::CheckBox(std::string text)
    : Button(std::move(text)) {
    set_toggle_mode(true);
    set_alignment(HAlign::Left);
}

Vec2 CheckBox::get_minimum_size() const {
    Vec2 m = Button::get_minimum_size();
    const float box = float(theme_constant("check_size"));
    m.x += box + (text().empty() ? 0 : float(theme_constant("h_separation")));
    const StyleBox* sb = theme_stylebox("normal");
    // Button's height already includes the margins, so the box needs them added: a box of 18 with
    // margins of 8 asks for at least 26.
    m.y = std::max(m.y, box + (sb ? sb->minimum_size().y : 0));
    return m;
}

void CheckBox::draw_control(Canvas& canvas) {
    Rect2 r { {}, size() };
    if (const StyleBox* sb = state_style()) sb->draw(canvas, r);
    const StyleBox* layout = theme_stylebox("normal");
    Rect2 area = layout ? layout->content_rect(r) : r;
    const float box = float(theme_constant("check_size"));
    Rect2 b { area.position.x, area.position.y + std::floor((area.size.y - box) * 0.5f), box, box };
    const bool radio = button_group() != nullptr;
    const Color border = disabled() ? theme_color("font_disabled_color") : theme_color("check_border");
    StyleBoxFlat frame;
    frame.bg_color = theme_color("check_fill");
    frame.border_color = (is_hovered() && !disabled()) ? theme_color("check_mark") : border;
    frame.set_border_width_all(1.5f);
    // Half the side makes the box a circle: 16 gives a radius of 8, with a dot of radius 4 when
    // pressed.
    frame.set_corner_radius_all(radio ? box * 0.5f : 3);
    frame.corner_detail = radio ? 8 : 3;
    frame.draw(canvas, b);
    if (is_pressed()) {
        const Color mark = disabled() ? theme_color("font_disabled_color") : theme_color("check_mark");
        if (radio) {
            canvas.draw_circle(b.center(), box * 0.25f, mark);
        } else {
            // Fractions of the side, so the tick scales: at 20 it runs from (4.4, 10.4) down to
            // (8.4, 14.4) and up to (15.6, 5.6).
            Vec2 pts[3] = { b.position + Vec2 { box * 0.22f, box * 0.52f },
                            b.position + Vec2 { box * 0.42f, box * 0.72f },
                            b.position + Vec2 { box * 0.78f, box * 0.28f } };
            canvas.draw_polyline(pts, mark, 2.2f);
        }
    }
    area.position.x += box + float(theme_constant("h_separation"));
    // Clamped because a narrow button can have less room than the box and gap take.
    area.size.x = std::max(0.0f, area.size.x - box - float(theme_constant("h_separation")));
    draw_content(canvas, area);
    if (has_focus() && !disabled())
        if (const StyleBox* f = theme_stylebox("focus")) f->draw(canvas, r);
}

CheckButton::CheckButton() {
    set_toggle_mode(true);
    set_alignment(HAlign::Left);
}

CheckButton::CheckButton(std::string text)
    : Button(std::move(text)) {
    set_toggle_mode(true);
    set_alignment(HAlign::Left);
}

Vec2 CheckButton::get_minimum_size() const {
    Vec2 m = Button::get_minimum_size();
    const float h = float(theme_constant("check_size"));
    m.x += h * 2 + float(theme_constant("h_separation"));
    const StyleBox* sb = theme_stylebox("normal");
    m.y = std::max(m.y, h + (sb ? sb->minimum_size().y : 0));
    return m;
}

void CheckButton::draw_control(Canvas& canvas) {
    Rect2 r { {}, size() };
    if (const StyleBox* sb = state_style()) sb->draw(canvas, r);
    const StyleBox* layout = theme_stylebox("normal");
    Rect2 area = layout ? layout->content_rect(r) : r;
    const float h = float(theme_constant("check_size")), w = h * 2;
    // The track is pinned to the right end, so the area keeps its left edge and only its width
    // shrinks below.
    Rect2 track { area.end().x - w, area.position.y + std::floor((area.size.y - h) * 0.5f), w, h };
    StyleBoxFlat t;
    t.bg_color = is_pressed() ? theme_color("switch_on") : theme_color("switch_off");
    if (disabled()) t.bg_color = t.bg_color.with_alpha(0.4f);
    t.set_corner_radius_all(h * 0.5f);
    t.corner_detail = 8;
    t.draw(canvas, track);
    // The knob's centre sits half a height from either end: a 40x20 track puts it at 10 or 30,
    // with radius 8.
    float kx = is_pressed() ? track.end().x - h * 0.5f : track.position.x + h * 0.5f;
    canvas.draw_circle({ kx, track.center().y }, h * 0.5f - 2, theme_color("switch_knob"));
    area.size.x = std::max(0.0f, area.size.x - w - float(theme_constant("h_separation")));
    draw_content(canvas, area);
    if (has_focus() && !disabled())
        if (const StyleBox* f = theme_stylebox("focus")) f->draw(canvas, r);
}

} // namespace engine
