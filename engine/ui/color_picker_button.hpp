#pragma once
// ColorPickerButton: a button showing a colour; pressing it opens a picker (no alpha) whose
// changes are reported live through color_changed.

#include "engine/ui/button.hpp"

namespace engine {

class ColorPicker;
class Popup;

class ColorPickerButton : public Button {
public:
    ColorPickerButton();
    explicit ColorPickerButton(Color c);

    Color color() const { return _color; }
    void set_color(Color c);
    ColorPicker* picker() const { return _picker; }
    Popup* popup() const { return _popup; }

    Signal<Color> color_changed;
    Signal<> popup_closed;

    Vec2 get_minimum_size() const override;

protected:
    std::string_view theme_type() const override { return "ColorPickerButton"; }
    void pressed_action() override;
    void draw_control(Canvas& canvas) override;

private:
    Color _color { 1, 1, 1, 1 };
    Popup* _popup { nullptr };
    ColorPicker* _picker { nullptr };
};

} // namespace engine
