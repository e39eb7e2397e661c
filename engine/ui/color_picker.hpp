#pragma once
// ColorPicker: a saturation/value square and a hue bar (no alpha). color_changed follows the
// pointer while dragging.

#include "engine/core/signal.hpp"
#include "engine/ui/control.hpp"

namespace engine {

class ColorPicker : public Control {
public:
    ColorPicker();

    Color color() const { return _color; }
    // Sets the colour without emitting (alpha is kept at 1).
    void set_color(Color c);
    float hue() const { return _h; }

    Signal<Color> color_changed;

    Vec2 get_minimum_size() const override { return { SQUARE + GAP + BAR, SQUARE }; }
    Rect2 square_rect() const { return { 0, 0, SQUARE, SQUARE }; }
    Rect2 hue_rect() const { return { SQUARE + GAP, 0, BAR, SQUARE }; }

    static Color from_hsv(float h, float s, float v);
    static void to_hsv(Color c, float& h, float& s, float& v);

    bool keeps_pointer_drag() const override { return true; }

protected:
    std::string_view theme_type() const override { return "ColorPicker"; }
    void gui_input(InputEvent& event) override;
    void draw_control(Canvas& canvas) override;
    void capture_lost() override { _drag = 0; }

private:
    static constexpr float SQUARE = 150;
    static constexpr float BAR = 18;
    static constexpr float GAP = 8;
    void pick(Vec2 p);

    Color _color { 1, 1, 1, 1 };
    float _h { 0 }, _s { 0 }, _v { 1 };
    int _drag { 0 }; // 1 square, 2 hue
};

} // namespace engine
