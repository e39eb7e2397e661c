#pragma once
// BoxContainer: children in a row or a column, `separation` pixels apart. Children that expand
// share the room left over by their stretch ratios; alignment places the rest.

#include "engine/ui/container.hpp"

namespace engine {

enum class BoxAlignment : uint8_t { Begin, Center, End };

class BoxContainer : public Container {
public:
    explicit BoxContainer(bool vertical)
        : _vertical(vertical) {
        set_mouse_filter(MouseFilter::Pass);
    }

    bool vertical() const { return _vertical; }
    BoxAlignment alignment() const { return _alignment; }
    void set_alignment(BoxAlignment a) {
        _alignment = a;
        queue_layout();
    }
    // Shortcut for the "separation" constant override.
    void set_separation(int px) { add_theme_constant_override("separation", px); }
    int separation() const { return theme_constant("separation"); }

    Vec2 get_minimum_size() const override;

protected:
    std::string_view theme_type() const override { return _vertical ? "VBoxContainer" : "HBoxContainer"; }
    void arrange() override;

private:
    bool _vertical;
    BoxAlignment _alignment { BoxAlignment::Begin };
};

class VBoxContainer : public BoxContainer {
public:
    VBoxContainer()
        : BoxContainer(true) {}
};

class HBoxContainer : public BoxContainer {
public:
    HBoxContainer()
        : BoxContainer(false) {}
};

} // namespace engine
