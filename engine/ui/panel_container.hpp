#pragma once
// PanelContainer: draws the "panel" style box; children fill its content rectangle.

#include "engine/ui/container.hpp"

namespace engine {

class PanelContainer : public Container {
public:
    PanelContainer() = default;
    explicit PanelContainer(std::string name)
        : Container(std::move(name)) {}

    Vec2 get_minimum_size() const override;

protected:
    std::string_view theme_type() const override { return "PanelContainer"; }
    void arrange() override;
    void draw_control(Canvas& canvas) override;
};

} // namespace engine
