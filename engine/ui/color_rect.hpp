/*
 * A Control whose added state is a single colour, white by default; changing it just stores the
 * value and queues no layout, as size is unaffected.
 */
#pragma once
// ColorRect: a rectangle of one colour.

#include "engine/ui/control.hpp"

namespace engine {

class ColorRect : public Control {
public:
    ColorRect() = default;
    explicit ColorRect(Color c)
        : _color(c) {}

    Color color() const { return _color; }
    void set_color(Color c) { _color = c; }

protected:
    std::string_view theme_type() const override { return "ColorRect"; }
    void draw_control(Canvas& canvas) override;

private:
    Color _color { Color::white() };
};

} // namespace engine
