#pragma once
// HSlider and VSlider: a track with a grabber; drag it, click the track, turn the wheel or use the
// arrow keys. value_changed follows the grabber live; drag_ended comes when it is let go.
//
// A drag measures the pointer against the slider as it lay when pressed: a value that moves or
// rescales the slider itself (the interface scale, a window kept on screen) does not pull the
// grabber back under the pointer's new place in it.

#include "engine/ui/range.hpp"

namespace engine {

class Slider : public Range {
public:
    explicit Slider(bool vertical);

    bool vertical() const { return _vertical; }
    bool editable() const { return _editable; }
    void set_editable(bool on) { _editable = on; }
    // Steps for the wheel and the keys (0: one step, or 1/20 of the range without a step).
    double custom_step() const { return _custom_step; }
    void set_custom_step(double s) { _custom_step = s; }
    bool is_dragging() const { return _dragging; }

    Signal<bool> drag_ended; // true when the value changed during the drag

    Vec2 get_minimum_size() const override;

    bool keeps_pointer_drag() const override { return true; }

protected:
    std::string_view theme_type() const override { return _vertical ? "VSlider" : "HSlider"; }
    void gui_input(InputEvent& event) override;
    void draw_control(Canvas& canvas) override;
    void capture_lost() override { _dragging = false; }

private:
    double value_at(Vec2 local) const;
    double dragged_value(const InputEvent& e) const;
    double key_step() const;

    bool _vertical;
    bool _editable { true };
    bool _dragging { false };
    double _drag_start_value { 0 };
    Transform2D _drag_frame; // the slider's screen transform at the press
    double _custom_step { 0 };
};

class HSlider : public Slider {
public:
    HSlider()
        : Slider(false) {}
};

class VSlider : public Slider {
public:
    VSlider()
        : Slider(true) {}
};

} // namespace engine
