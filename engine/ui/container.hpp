#pragma once
// Container: a control that places its children itself (their anchors are ignored) and whose
// minimum size follows theirs.

#include "engine/ui/control.hpp"

#include <vector>

namespace engine {

class Container : public Control {
public:
    using Control::Control;

    // Places a child in a cell, by its size flags (fill, or shrink to begin, centre or end).
    static void fit_child_in_rect(Control* child, Rect2 cell);
    // The visible, non-top-level Control children, in order.
    std::vector<Control*> layout_children_list() const;
    // The largest minimum size among the laid-out children, per axis.
    Vec2 largest_child_minimum_size() const;

    Signal<> sort_children;

protected:
    std::string_view theme_type() const override { return "Container"; }
    void layout_children() override;
    // Places the children; called when the container's size or a child's minimum changes.
    virtual void arrange() {}
    void children_changed() override { update_minimum_size(); }
};

} // namespace engine
