/*
 * Asks for the largest child's minimum, then gives each child its own minimum size, centred on
 * whole pixels or put at the top left.
 */
#include "engine/ui/center_container.hpp"

namespace engine {

Vec2 CenterContainer::get_minimum_size() const { return largest_child_minimum_size(); }

void CenterContainer::arrange() {
    for (Control* c : layout_children_list()) {
        Vec2 m = c->combined_minimum_size();
        Vec2 p = _top_left
                     ? Vec2 {}
                     : Vec2 { std::floor((size().x - m.x) * 0.5f), std::floor((size().y - m.y) * 0.5f) };
        fit_child_in_rect(c, { p, m });
    }
}

} // namespace engine
