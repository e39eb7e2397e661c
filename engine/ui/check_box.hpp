#pragma once
// CheckBox: a toggle button drawn as a box with a tick before its text (round when it belongs to
// a group, as a radio choice). CheckButton: the same with a switch after the text.

#include "engine/ui/button.hpp"

namespace engine {

class CheckBox : public Button {
public:
    CheckBox();
    explicit CheckBox(std::string text);

    Vec2 get_minimum_size() const override;

protected:
    std::string_view theme_type() const override { return "CheckBox"; }
    void draw_control(Canvas& canvas) override;
};

class CheckButton : public Button {
public:
    CheckButton();
    explicit CheckButton(std::string text);

    Vec2 get_minimum_size() const override;

protected:
    std::string_view theme_type() const override { return "CheckButton"; }
    void draw_control(Canvas& canvas) override;
};

} // namespace engine
