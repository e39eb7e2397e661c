/*
 * Lays children along one axis, x or y by _vertical: minimums and separations add up along it, and
 * the largest minimum counts across it. arrange first gathers a Slot for each child, then settles
 * the final lengths, then places the children in order. Both methods read the same child list and
 * minimums, so the size asked for is the size arrange needs.
 */
#include "engine/ui/box_container.hpp"

namespace engine {

Vec2 BoxContainer::get_minimum_size() const {
    const float sep = float(separation());
    Vec2 out;
    bool first = true;
    for (Control* c : layout_children_list()) {
        Vec2 m = c->combined_minimum_size();
        if (_vertical) {
            out.x = std::max(out.x, m.x);
            // Separation goes only between children: three heights of 10 with 4 between them ask
            // for 38.
            out.y += m.y + (first ? 0 : sep);
        } else {
            out.y = std::max(out.y, m.y);
            out.x += m.x + (first ? 0 : sep);
        }
        first = false;
    }
    return out;
}

void BoxContainer::arrange() {
    auto kids = layout_children_list();
    if (kids.empty()) return;
    const float sep = float(separation());
    const float avail = (_vertical ? size().y : size().x) - sep * float(kids.size() - 1);
    struct Slot {
        float min;
        float final;
        bool expand;
        float ratio;
    };
    std::vector<Slot> slots;
    slots.reserve(kids.size());
    float min_total = 0, ratio_total = 0;
    for (Control* c : kids) {
        Vec2 m = c->combined_minimum_size();
        float mn = _vertical ? m.y : m.x;
        int flags = _vertical ? c->v_size_flags() : c->h_size_flags();
        bool exp = (flags & SizeFlags::EXPAND) != 0;
        slots.push_back({ mn, mn, exp, c->stretch_ratio() });
        min_total += mn;
        if (exp) ratio_total += c->stretch_ratio();
    }
    // Negative when the children don't fit; they then keep their minimums and run past the end.
    float extra = avail - min_total;
    if (extra > 0 && ratio_total > 0) {
        // Share the room among expanding children; one whose minimum is above its share keeps
        // its minimum and leaves the share to the others (repeat until stable).
        std::vector<bool> fixed(slots.size(), false);
        float room = avail;
        for (size_t i = 0; i < slots.size(); ++i)
            if (!slots[i].expand) room -= slots[i].min;
        // With room 100, equal ratios and minimums 70 and 10, the first pass offers 50 each and
        // fixes the first child at 70; the second pass gives the other the remaining 30. Each
        // further pass needs a newly fixed child, so the loop ends.
        for (bool changed = true; changed;) {
            changed = false;
            float ratio = 0, free_room = room;
            for (size_t i = 0; i < slots.size(); ++i)
                if (slots[i].expand) {
                    if (fixed[i])
                        free_room -= slots[i].min;
                    else
                        ratio += slots[i].ratio;
                }
            if (ratio <= 0) break;
            for (size_t i = 0; i < slots.size(); ++i) {
                if (!slots[i].expand || fixed[i]) continue;
                float share = free_room * slots[i].ratio / ratio;
                if (share < slots[i].min) {
                    fixed[i] = true;
                    changed = true;
                }
                slots[i].final = std::max(share, slots[i].min);
            }
        }
        // The expanding children took it all, so alignment has nothing to move.
        extra = 0;
    }
    float pos = 0;
    if (extra > 0) {
        if (_alignment == BoxAlignment::Center)
            pos = std::floor(extra * 0.5f);
        else if (_alignment == BoxAlignment::End)
            pos = extra;
    }
    // Rounded edges so that neighbours meet without gaps or overlaps.
    for (size_t i = 0; i < kids.size(); ++i) {
        // Three lengths of 33.33 without separation give edges 0, 33, 67 and 100, so widths 33, 34
        // and 33. pos itself stays unrounded so that errors don't add up.
        float start = std::round(pos);
        float end = std::round(pos + slots[i].final);
        if (_vertical)
            fit_child_in_rect(kids[i], { 0, start, size().x, end - start });
        else
            fit_child_in_rect(kids[i], { start, 0, end - start, size().y });
        pos += slots[i].final + sep;
    }
}

} // namespace engine
