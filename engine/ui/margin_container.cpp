/*
 * Reads four theme constants and uses them twice: added around the largest child when measuring,
 * taken off the container's size when arranging. Children are stacked in one shared cell, not side
 * by side.
 */
#include "engine/ui/margin_container.hpp"

namespace engine {

void MarginContainer::set_margins(int l, int t, int r, int b) {
    add_theme_constant_override("margin_left", l);
    add_theme_constant_override("margin_top", t);
    add_theme_constant_override("margin_right", r);
    add_theme_constant_override("margin_bottom", b);
}

// Width and height are maximised separately, so they may come from different children. Children of
// 100x20 and 60x30 with all margins 8 give 116x46; with no children the margins alone remain.
Vec2 MarginContainer::get_minimum_size() const {
    Vec2 m;
    for (Control* c : layout_children_list()) {
        Vec2 cm = c->combined_minimum_size();
        m.x = std::max(m.x, cm.x);
        m.y = std::max(m.y, cm.y);
    }
    return m + Vec2 { float(theme_constant("margin_left") + theme_constant("margin_right")),
                      float(theme_constant("margin_top") + theme_constant("margin_bottom")) };
}

void MarginContainer::arrange() {
    float l = float(theme_constant("margin_left")), t = float(theme_constant("margin_top"));
    float r = float(theme_constant("margin_right")), b = float(theme_constant("margin_bottom"));
    Rect2 cell { l, t, size().x - l - r, size().y - t - b };
    for (Control* c : layout_children_list())
        fit_child_in_rect(c, cell);
}

} // namespace engine
