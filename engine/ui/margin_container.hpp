#pragma once
// MarginContainer: its children fill it, less the margin_* constants on each side.

#include "engine/ui/container.hpp"

namespace engine {

class MarginContainer : public Container {
public:
    MarginContainer() { set_mouse_filter(MouseFilter::Pass); }

    void set_margins(int left, int top, int right, int bottom);
    void set_margin_all(int m) { set_margins(m, m, m, m); }

    Vec2 get_minimum_size() const override;

protected:
    std::string_view theme_type() const override { return "MarginContainer"; }
    void arrange() override;
};

} // namespace engine
