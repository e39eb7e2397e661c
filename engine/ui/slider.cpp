/*
 * Turns pointer positions, wheel notches and keys into values and draws the result. The grabber's
 * centre travels between points half a grabber in from each end; value_at() and draw_control()
 * both use that inset, so the knob lands under the pointer. A press stores the value and the
 * screen transform, motion is read against that stored transform, and the release reports whether
 * the value differs from the stored one.
 */
#include "engine/ui/slider.hpp"

#include "engine/input/input_event.hpp"
#include "engine/render/canvas.hpp"

#include <SDL2/SDL_keycode.h>

namespace engine {

Slider::Slider(bool vertical)
    : _vertical(vertical) {
    set_focus_mode(FocusMode::All);
    set_default_cursor_shape(CursorShape::PointingHand);
}

Vec2 Slider::get_minimum_size() const {
    const float g = float(theme_constant("grabber_size"));
    return _vertical ? Vec2 { g, g * 4 } : Vec2 { g * 4, g };
}

double Slider::key_step() const {
    if (_custom_step > 0) return _custom_step;
    if (step() > 0) return step();
    return (max_value() - min_value()) / 20;
}

double Slider::value_at(Vec2 p) const {
    const float g = float(theme_constant("grabber_size"));
    // With a length of 120 and a grabber of 20, the centre travels 100: x = 35 gives t = 0.25, or
    // 25 in a range from 0 to 100. Without room to travel the value stays.
    const float len = (_vertical ? size().y : size().x) - g;
    if (len <= 0) return value();
    float t = ((_vertical ? p.y : p.x) - g * 0.5f) / len;
    t = std::clamp(t, 0.0f, 1.0f);
    if (_vertical) t = 1 - t; // up is more
    return min_value() + (max_value() - min_value()) * double(t);
}

// If the slider shifts 10 to the right during a drag while the pointer rests, e.position drops by
// 10. Going out through the present transform and in through the stored one cancels this, so the
// value holds still.
double Slider::dragged_value(const InputEvent& e) const {
    // Back to window pixels through today's transform, then into the slider as it was pressed.
    const Vec2 window_pos = screen_transform().xform(e.position);
    return value_at(_drag_frame.affine_inverse().xform(window_pos));
}

void Slider::gui_input(InputEvent& e) {
    if (!_editable) return;
    const bool primary = (e.type == InputEvent::Type::MouseButton && e.button == MouseButton::Left) ||
                         e.type == InputEvent::Type::Touch;
    if (primary) {
        e.handled = true;
        if (e.pressed) {
            _dragging = true;
            // Read before the jump to the pressed point, so a plain click on the track also counts
            // as a change.
            _drag_start_value = value();
            _drag_frame = screen_transform();
            set_value(value_at(e.position));
        } else if (_dragging) {
            // Cleared first, so a handler of drag_ended sees is_dragging() false.
            _dragging = false;
            drag_ended.emit(value() != _drag_start_value);
        }
        return;
    }
    if ((e.type == InputEvent::Type::MouseMotion || e.type == InputEvent::Type::TouchDrag) && _dragging) {
        e.handled = true;
        set_value(dragged_value(e));
        return;
    }
    if (e.type == InputEvent::Type::MouseWheel && e.wheel.y != 0) {
        e.handled = true;
        set_value(value() + (e.wheel.y > 0 ? key_step() : -key_step()));
        return;
    }
    if (e.type == InputEvent::Type::Key && e.pressed) {
        const int32_t up = _vertical ? SDLK_UP : SDLK_RIGHT, down = _vertical ? SDLK_DOWN : SDLK_LEFT;
        if (e.keycode == up)
            set_value(value() + key_step());
        else if (e.keycode == down)
            set_value(value() - key_step());
        else if (e.keycode == SDLK_HOME)
            set_value(min_value());
        else if (e.keycode == SDLK_END)
            set_value(max_value());
        else
            return;
        // Other keys have returned above and stay unhandled.
        e.handled = true;
    }
}

void Slider::draw_control(Canvas& canvas) {
    const float g = float(theme_constant("grabber_size"));
    const float th = float(std::max(2, theme_constant("track_thickness")));
    const float k = float(ratio());
    Rect2 track, filled;
    Vec2 knob;
    if (_vertical) {
        float x = std::floor((size().x - th) * 0.5f);
        track = { x, g * 0.5f, th, size().y - g };
        float y = track.position.y + track.size.y * (1 - k);
        filled = { x, y, th, track.end().y - y };
        knob = { size().x * 0.5f, y };
    } else {
        float y = std::floor((size().y - th) * 0.5f);
        track = { g * 0.5f, y, size().x - g, th };
        float x = track.position.x + track.size.x * k;
        filled = { track.position.x, y, x - track.position.x, th };
        knob = { x, size().y * 0.5f };
    }
    if (auto* s = theme_stylebox("slider")) s->draw(canvas, track);
    const bool hot = is_hovered() || _dragging || has_focus();
    if (auto* s = theme_stylebox(hot ? "grabber_area_highlight" : "grabber_area")) s->draw(canvas, filled);
    // The larger circle goes first and leaves a ring 1 wide around the knob.
    canvas.draw_circle(knob, g * 0.5f + 1, theme_color("grabber_border"));
    canvas.draw_circle(knob, g * 0.5f, theme_color(hot ? "grabber_hover_color" : "grabber_color"));
}

} // namespace engine
