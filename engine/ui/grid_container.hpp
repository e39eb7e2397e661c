#pragma once
// GridContainer: children row by row in `columns` columns, h_separation and v_separation apart.
// A column (row) whose children expand takes a share of the spare room.

#include "engine/ui/container.hpp"

namespace engine {

class GridContainer : public Container {
public:
    GridContainer() { set_mouse_filter(MouseFilter::Pass); }

    int columns() const { return _columns; }
    void set_columns(int n) {
        _columns = std::max(1, n);
        update_minimum_size();
    }
    void set_separation(int h, int v) {
        add_theme_constant_override("h_separation", h);
        add_theme_constant_override("v_separation", v);
    }

    Vec2 get_minimum_size() const override;

protected:
    std::string_view theme_type() const override { return "GridContainer"; }
    void arrange() override;

private:
    struct Metrics;
    Metrics measure() const;

    int _columns { 1 };
};

} // namespace engine
