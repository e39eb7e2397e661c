/*
 * One class serves both directions: a flag fixed at construction picks the theme type, the minimum
 * size and the way the line runs.
 */
#pragma once
// HSeparator and VSeparator: a thin line across a box.

#include "engine/ui/control.hpp"

namespace engine {

class Separator : public Control {
public:
    explicit Separator(bool vertical)
        : _vertical(vertical) {
        set_mouse_filter(MouseFilter::Ignore);
    }
    Vec2 get_minimum_size() const override {
        float s = float(theme_constant("separation"));
        // Room is asked for only across the line; its length is 0 here, so the layout decides it.
        return _vertical ? Vec2 { s, 0 } : Vec2 { 0, s };
    }

protected:
    std::string_view theme_type() const override { return _vertical ? "VSeparator" : "HSeparator"; }
    void draw_control(Canvas& canvas) override;

private:
    bool _vertical;
};

class HSeparator : public Separator {
public:
    HSeparator()
        : Separator(false) {}
};

class VSeparator : public Separator {
public:
    VSeparator()
        : Separator(true) {}
};

} // namespace engine
