#pragma once
// CenterContainer: children at their minimum size, centred.

#include "engine/ui/container.hpp"

namespace engine {

class CenterContainer : public Container {
public:
    CenterContainer() { set_mouse_filter(MouseFilter::Pass); }

    // When on, the container's minimum is its children's (otherwise zero, it centres in any room).
    bool use_top_left() const { return _top_left; }
    void set_use_top_left(bool on) {
        _top_left = on;
        queue_layout();
    }

    Vec2 get_minimum_size() const override;

protected:
    std::string_view theme_type() const override { return "CenterContainer"; }
    void arrange() override;

private:
    bool _top_left { false };
};

} // namespace engine
