/*
 * Adds the "panel" style box's own space to the largest child when measuring, and gives every
 * child the same content rectangle when arranging. Without a style box, children get the full
 * size.
 */
#include "engine/ui/panel_container.hpp"

namespace engine {

Vec2 PanelContainer::get_minimum_size() const {
    Vec2 m = largest_child_minimum_size();
    if (auto* sb = theme_stylebox("panel")) m += sb->minimum_size();
    return m;
}

void PanelContainer::arrange() {
    Rect2 cell { {}, size() };
    if (auto* sb = theme_stylebox("panel")) cell = sb->content_rect(cell);
    for (Control* c : layout_children_list())
        fit_child_in_rect(c, cell);
}

void PanelContainer::draw_control(Canvas& canvas) {
    if (auto* sb = theme_stylebox("panel")) sb->draw(canvas, { {}, size() });
}

} // namespace engine
