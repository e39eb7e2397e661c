/*
 * Turns presses and drags on a square control into one of eight whole-number directions. gui_input
 * decides which pointer counts, _update_stick keeps the knob within its circle and has
 * direction_for pick the sector, and _emit_dir passes on changes alone. A raised direction stands
 * until another replaces it, so the ways a gesture can end all come down to raising (0, 0). On a
 * change of scale the two discs are replaced, since their corner radius depends on their side.
 */
#include "client/scenes/ui/hud/mobile_joystick.hpp"

#include "client/services/events.hpp"
#include "client/services/game_settings.hpp"
#include "client/services/services.hpp"
#include "engine/input/input_event.hpp"
#include "engine/input/input_state.hpp"
#include "engine/ui/panel.hpp"
#include "engine/ui/style_box.hpp"

#include <cmath>
#include <numbers>

namespace vandor {

using engine::Color;
using engine::Vec2;
using engine::Vec2i;

namespace {

// A non-finite scale counts as 1, not as the nearest bound: infinity gives the base size, not the
// double.
double clamped(double scale) { return std::isfinite(scale) ? std::clamp(scale, 0.8, 2.0) : 1.0; }

engine::Panel* disc(engine::Node& parent, const char* name, float side, Color fill, Color border) {
    auto* p = parent.add<engine::Panel>(name);
    // A corner radius of half the side rounds the square panel into a circle.
    p->add_theme_stylebox_override("panel", engine::make_flat_style(fill, side * 0.5f, 2, border, 0));
    p->set_mouse_filter(engine::MouseFilter::Ignore);
    p->set_size({ side, side });
    return p;
}

} // namespace

MobileJoystick::MobileJoystick()
    : Control("Joystick") {
    set_mouse_filter(engine::MouseFilter::Stop);
}

int MobileJoystick::joy_size_for(double scale) { return int(std::lround(BASE_JOY_SIZE * clamped(scale))); }
int MobileJoystick::stick_size_for(double scale) {
    return int(std::lround(BASE_STICK_SIZE * clamped(scale)));
}

void MobileJoystick::set_sizes(double scale) {
    joy_size = joy_size_for(scale);
    stick_size = stick_size_for(scale);
    // The knob's top left corner when centred. At scale 1 it is (120 - 50) / 2 = 35 on both axes,
    // the same length as travel(), so a knob at full travel just touches the base's edge.
    _base_pos = Vec2 { 1, 1 } * (float(joy_size - stick_size) * 0.5f);
}

void MobileJoystick::enter_tree() {
    Control::enter_tree();
    if (!_base) {
        // The sizes come first: _build_visual reads both sides and the knob's resting position.
        set_sizes(engine::rec::f(settings().ui, "touch_ui_scale", 1.0));
        _build_visual();
    }
    events().touch_ui_scale_changed.connect(*this, [this](double s) { _on_scale_changed(s); });
    // The window lost focus: no lift will come for the finger or button that holds the knob.
    engine::input_state().released_all.connect(*this, [this] { _release(); });
}

void MobileJoystick::exit_tree() {
    events().touch_ui_scale_changed.disconnect(*this);
    engine::input_state().released_all.disconnect(*this);
    // Leaving the tree in mid-gesture still raises (0, 0); otherwise the last direction would
    // stand with no joystick left to end it.
    if (_active_touch_idx >= 0 || _last_dir != Vec2i { 0, 0 }) _release();
    Control::exit_tree();
}

void MobileJoystick::_build_visual() {
    const float joy = float(joy_size), stick = float(stick_size);
    _base = disc(*this, "Base", joy, { 0.1f, 0.1f, 0.13f, 0.55f }, { 0.55f, 0.55f, 0.65f, 0.7f });
    _knob = disc(*this, "Knob", stick, { 0.55f, 0.55f, 0.65f, 0.85f }, { 0.75f, 0.75f, 0.85f, 0.9f });
    _base->set_position({});
    _knob->set_position(_base_pos);
    set_custom_minimum_size({ joy, joy });
}

Vec2i MobileJoystick::direction_for(Vec2 offset, float travel) {
    const float len = offset.length();
    // Written as a negation so that a NaN travel is refused along with zero and negative ones,
    // before the division. With travel 35, offsets shorter than 10.5 give no direction.
    if (!(travel > 0) || len / travel < DEAD_ZONE) return { 0, 0 };
    // y grows downwards, so positive angles point down the screen. An offset of (20, 10) is about
    // 26.6°, which rounds to sector 1, (1, 1); (20, -5) is about -14°, sector 0, (1, 0).
    const double degrees = std::atan2(double(offset.y), double(offset.x)) * 180.0 / std::numbers::pi;
    // A ten-thousandth of a degree away from zero keeps an exact half (22.5°, 67.5°, ...) from
    // falling short in floating point: a half rounds away from zero.
    const int sector = int(std::round((degrees + std::copysign(1e-4, degrees)) / 45.0));
    switch (sector) {
    case 0:
        return { 1, 0 };
    case 1:
        return { 1, 1 };
    case 2:
        return { 0, 1 };
    case 3:
        return { -1, 1 };
    case -1:
        return { 1, -1 };
    case -2:
        return { 0, -1 };
    case -3:
        return { -1, -1 };
    default:
        return { -1, 0 }; // 4 and -4: pure left, whichever sign the angle has
    }
}

void MobileJoystick::_update_stick(Vec2 p) {
    const Vec2 centre { float(joy_size) * 0.5f, float(joy_size) * 0.5f };
    Vec2 off = p - centre;
    const float r = travel();
    const float len = off.length();
    // Scaling the whole vector keeps its angle, so a finger far outside the circle still steers:
    // (70, 0) with travel 35 becomes (35, 0).
    if (len > r && len > 0) off = off * (r / len);
    if (_knob) _knob->set_position(_base_pos + off);
    _emit_dir(direction_for(off, r));
}

void MobileJoystick::_release() {
    _active_touch_idx = -1;
    if (_knob) _knob->set_position(_base_pos);
    _emit_dir({ 0, 0 });
}

void MobileJoystick::_emit_dir(Vec2i dir) {
    if (dir == _last_dir) return;
    // Stored before the emit, so a handler that leads back here finds the new direction and does
    // not raise it twice.
    _last_dir = dir;
    events().mobile_move_dir.emit(dir);
}

void MobileJoystick::gui_input(engine::InputEvent& e) {
    using T = engine::InputEvent::Type;
    switch (e.type) {
    case T::Touch:
        // The first finger down holds the knob. Another finger's press or lift changes nothing,
        // though it is still marked handled.
        if (e.pressed && _active_touch_idx < 0) {
            _active_touch_idx = e.finger;
            _update_stick(e.position);
        } else if (!e.pressed && e.finger == _active_touch_idx) {
            _release();
        }
        e.handled = true;
        return;
    case T::TouchDrag:
        if (e.finger == _active_touch_idx) {
            _update_stick(e.position);
            e.handled = true;
        }
        return;
    case T::MouseButton:
        if (e.button != engine::MouseButton::Left) return;
        if (e.pressed) {
            // The mouse borrows index 0; any index from 0 up means the knob is held, which is what
            // the motion case below tests.
            _active_touch_idx = 0;
            _update_stick(e.position);
        } else {
            _release();
        }
        e.handled = true;
        return;
    case T::MouseMotion:
        if (_active_touch_idx >= 0) {
            _update_stick(e.position);
            e.handled = true;
        }
        return;
    default:
        return;
    }
}

void MobileJoystick::visibility_changed_in_tree() {
    if (!is_visible_in_tree() && (_active_touch_idx >= 0 || _last_dir != Vec2i { 0, 0 })) _release();
}

// A finger scrolling something else or a modal window took the gesture away: no lift will come.
void MobileJoystick::capture_lost() {
    if (_active_touch_idx >= 0) _release();
}

void MobileJoystick::_on_scale_changed(double scale) {
    // The gesture ends here instead of carrying over to the new size: the finger must press again
    // before the knob follows it.
    if (_last_dir != Vec2i { 0, 0 }) _emit_dir({ 0, 0 });
    _active_touch_idx = -1;
    set_sizes(scale);
    if (_base) _base->queue_free();
    if (_knob) _knob->queue_free();
    // The old discs are only queued for freeing, so the pointers are cleared at once and then set
    // to the new pair.
    _base = _knob = nullptr;
    _build_visual();
}

} // namespace vandor
