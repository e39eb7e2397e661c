/*
 * Turns the size flags and minimum sizes of child controls into rectangles, and drives a
 * container's layout pass. In that pass arrange() places the children, then sort_children tells
 * listeners, and last the visible top-level children, which the list of laid-out children leaves
 * out, are laid out from their own anchors.
 */
#include "engine/ui/container.hpp"

namespace engine {

// FILL wins over the shrink flags. Otherwise a child of minimum width 41 in a cell of 100 with
// SHRINK_CENTER starts at floor(59 * 0.5) = 29 from the cell's edge.
void Container::fit_child_in_rect(Control* c, Rect2 cell) {
    Vec2 mn = c->combined_minimum_size();
    Rect2 r = cell;
    auto axis = [](int flags, float min, float pos, float size, float& out_pos, float& out_size) {
        if (flags & SizeFlags::FILL) {
            out_pos = pos;
            out_size = size;
            return;
        }
        out_size = std::min(min, size);
        if (flags & SizeFlags::SHRINK_CENTER)
            out_pos = pos + std::floor((size - out_size) * 0.5f);
        else if (flags & SizeFlags::SHRINK_END)
            out_pos = pos + size - out_size;
        else
            out_pos = pos;
    };
    axis(c->h_size_flags(), mn.x, cell.position.x, cell.size.x, r.position.x, r.size.x);
    axis(c->v_size_flags(), mn.y, cell.position.y, cell.size.y, r.position.y, r.size.y);
    // A child whose minimum exceeds the cell keeps that minimum and sticks out past the cell's
    // end.
    r.size.x = std::max(r.size.x, mn.x);
    r.size.y = std::max(r.size.y, mn.y);
    c->place(r);
}

Vec2 Container::largest_child_minimum_size() const {
    Vec2 m;
    for (Control* c : layout_children_list()) {
        Vec2 cm = c->combined_minimum_size();
        m.x = std::max(m.x, cm.x);
        m.y = std::max(m.y, cm.y);
    }
    return m;
}

std::vector<Control*> Container::layout_children_list() const {
    std::vector<Control*> out;
    for (auto& ch : children()) {
        Node* n = ch.get();
        if (n->node_kind() != NodeKind::Control) continue;
        auto* c = static_cast<Control*>(n);
        if (c->visible() && !c->top_level()) out.push_back(c);
    }
    return out;
}

void Container::layout_children() {
    arrange();
    sort_children.emit();
    // Children whose size did not change still lay out their own children (anchored ones
    // inside them may be waiting); top-level children go by their anchors.
    for (auto& ch : children())
        if (ch->node_kind() == NodeKind::Control) {
            auto* c = static_cast<Control*>(ch.get());
            if (c->top_level() && c->visible()) c->layout_now(); // hidden ones when they show
        }
}

} // namespace engine
