#pragma once
// Panel: a plain control that draws the "panel" style box (children keep their anchors).

#include "engine/ui/control.hpp"

namespace engine {

class Panel : public Control {
public:
    Panel() = default;
    explicit Panel(std::string name)
        : Control(std::move(name)) {}

protected:
    std::string_view theme_type() const override { return "Panel"; }
    void draw_control(Canvas& canvas) override {
        if (auto* sb = theme_stylebox("panel")) sb->draw(canvas, { {}, size() });
    }
};

} // namespace engine
