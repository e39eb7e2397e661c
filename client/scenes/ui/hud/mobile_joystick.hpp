#pragma once
// MobileJoystick: the touch joystick at the bottom left. The finger (or, with the touch layer
// forced on at a desk, the left mouse button) that presses it drags its knob; the knob's offset
// from the centre gives one of eight directions, or none inside the dead zone, raised as
// mobile_move_dir only when it changes. The character walks while a direction stands, so the
// joystick lets go, raising (0, 0), whenever its finger lifts (anywhere on the screen), when it is
// hidden (the chat opens), when the window loses focus and when the touch scale changes.

#include "engine/core/math.hpp"
#include "engine/ui/control.hpp"

namespace engine {
class Panel;
}

namespace vandor {

class MobileJoystick : public engine::Control {
public:
    static constexpr float BASE_JOY_SIZE = 120;
    static constexpr float BASE_STICK_SIZE = 50;
    static constexpr float DEAD_ZONE = 0.3f;

    MobileJoystick();

    // Sides at a touch scale (used clamped to 0.8..2.0), each rounded half away from zero.
    static int joy_size_for(double scale);
    static int stick_size_for(double scale);
    // The direction for a knob offset from the centre, with travel R: none inside the dead zone,
    // else the 45° sector of its angle (a half rounds away from zero: 22.5° is the diagonal).
    static engine::Vec2i direction_for(engine::Vec2 offset, float travel);

    int joy_size { 120 };
    int stick_size { 50 };
    float travel() const { return float(joy_size - stick_size) * 0.5f; }
    engine::Panel* knob() const { return _knob; }
    engine::Panel* base() const { return _base; }

protected:
    void enter_tree() override;
    void exit_tree() override;
    void gui_input(engine::InputEvent& event) override;
    void visibility_changed_in_tree() override;
    void capture_lost() override;

private:
    friend struct MobileJoystickProbe;

    void _update_stick(engine::Vec2 local);
    void _release();
    void _emit_dir(engine::Vec2i dir);
    void _on_scale_changed(double scale);
    void _build_visual();
    void set_sizes(double scale);

    engine::Vec2 _base_pos;
    int _active_touch_idx { -1 };
    engine::Vec2i _last_dir { 0, 0 };

    engine::Panel* _base { nullptr };
    engine::Panel* _knob { nullptr };
};

} // namespace vandor
