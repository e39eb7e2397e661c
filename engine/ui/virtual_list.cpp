/*
 * Keeps a moving window of row controls over a long list and recycles none: rows that leave are
 * destroyed, new ones come from the row maker. Scrolling calls update_rows() directly, while a
 * container resize goes through queue_layout() and arrange() to the same function. It works out
 * the wanted index range, keeps the overlap and places the result. _first and _rows describe that
 * range together, so they must change together.
 */
#include "engine/ui/virtual_list.hpp"

#include "engine/ui/gui_root.hpp"
#include "engine/ui/scroll_container.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

VirtualList::VirtualList() { set_mouse_filter(MouseFilter::Pass); }

void VirtualList::set_row_height(float px) {
    // At least 1, so the stride that update_rows() divides by is never zero.
    _row_height = std::max(1.0f, px);
    update_minimum_size();
}

void VirtualList::set_separation(float px) {
    _separation = std::max(0.0f, px);
    update_minimum_size();
}

void VirtualList::set_overscan(int rows) {
    _overscan = std::max(0, rows);
    queue_layout();
}

void VirtualList::set_count(int n) {
    // The old rows go before _widest is cleared; otherwise the next measurement would take in
    // their widths again. update_rows() then runs at once, without waiting for a layout.
    free_rows();
    _count = std::max(0, n);
    _first = 0;
    _widest = 0;
    update_minimum_size();
    update_rows();
}

Control* VirtualList::row(int index) const {
    if (index < _first || index >= end_built()) return nullptr;
    return _rows[size_t(index - _first)];
}

Vec2 VirtualList::get_minimum_size() const {
    for (const Control* r : _rows)
        _widest = std::max(_widest, r->combined_minimum_size().x);
    // One gap fewer than rows: 10 rows of 32 with a separation of 4 need 320 + 36 = 356.
    const float h = _count > 0 ? float(_count) * _row_height + float(_count - 1) * _separation : 0.0f;
    return { _widest, h };
}

void VirtualList::arrange() { update_rows(); }

void VirtualList::enter_tree() {
    Control::enter_tree();
    ScrollContainer* found = nullptr;
    for (Control* c = parent_control(); c && !found; c = c->parent_control())
        found = dynamic_cast<ScrollContainer*>(c);
    link_scroll(found);
}

void VirtualList::exit_tree() {
    // Unlinks while still in the tree, so no scroll signal reaches a list that has left it.
    link_scroll(nullptr);
    Control::exit_tree();
}

void VirtualList::link_scroll(ScrollContainer* s) {
    if (_scroll.get() == s) return;
    if (ScrollContainer* old = _scroll.get()) {
        old->scrolled.disconnect(*this);
        old->resized.disconnect(*this);
    }
    _scroll.reset(s);
    if (!s) return;
    // A scroll has placed the content already; a resize lays it out after its signal, so the
    // rows follow in the same layout pass.
    s->scrolled.connect(*this, [this](Vec2) { update_rows(); });
    s->resized.connect(*this, [this] { queue_layout(); });
}

void VirtualList::free_rows() {
    for (Control* r : _rows)
        std::unique_ptr<Node> gone = remove_child(r);
    _rows.clear();
}

void VirtualList::update_rows() {
    // Adding, removing or placing children can lead back here; the nested call would see _rows
    // half changed.
    if (_updating) return;
    _updating = true;
    const float stride = _row_height + _separation;
    int first = 0, end = _count;
    if (ScrollContainer* s = _scroll.get(); s && _count > 0) {
        // The container's view in this list's own coordinates.
        const Transform2D to_me = global_transform().affine_inverse() * s->global_transform();
        float top = to_me.xform(Vec2 {}).y, bottom = to_me.xform(Vec2 { 0, s->size().y }).y;
        // A zero scale on the way has no usable inverse; the range then starts from the top row.
        if (!std::isfinite(top + bottom)) top = bottom = 0;
        const auto row_at = [&](float y) {
            // Clamped as a float first, because converting an out-of-range float to int is
            // undefined.
            return int(std::clamp(std::floor(y / stride), -1.0f, float(_count)));
        };
        first = std::clamp(row_at(top) - _overscan, 0, _count);
        // With a stride of 32, a view from 640 to 960, an overscan of 4 and 1000 rows, the range
        // is [16, 35).
        end = std::clamp(row_at(bottom) + 1 + _overscan, first, _count);
    }
    if (!_make) end = first;

    std::vector<Control*> next(size_t(end - first), nullptr);
    for (size_t k = 0; k < _rows.size(); ++k) {
        const int index = _first + int(k);
        if (index >= first && index < end)
            next[size_t(index - first)] = _rows[k];
        else
            std::unique_ptr<Node> gone = remove_child(_rows[k]);
    }
    for (size_t k = 0; k < next.size(); ++k) {
        if (next[k]) continue;
        std::unique_ptr<Control> made = _make(first + int(k));
        if (!made) {
            made = std::make_unique<Control>();
            made->set_mouse_filter(MouseFilter::Ignore);
        }
        next[k] = static_cast<Control*>(add_child(std::move(made)));
        move_child(next[k], k); // the rows before it are all in place: children stay in index order
    }
    _rows = std::move(next);
    _first = first;
    for (size_t k = 0; k < _rows.size(); ++k)
        fit_child_in_rect(_rows[k], { 0, row_top(_first + int(k)), size().x, _row_height });
    _updating = false;
}

void VirtualList::scroll_to_row(int index) {
    ScrollContainer* s = _scroll.get();
    if (!s || _count == 0) return;
    if (GuiRoot* g = gui()) g->update_layout(); // the container's range must know the current count
    index = std::clamp(index, 0, _count - 1);
    const Transform2D to_scroll = s->global_transform().affine_inverse() * global_transform();
    // Measured from the container's top, so the current scroll is already included and only the
    // difference is added. A row at 330 to 362 in a view of 320 scrolls by 42.
    const float top = to_scroll.xform(Vec2 { 0, row_top(index) }).y;
    const float bottom = top + _row_height;
    const float view =
        s->size().y - (s->h_bar_visible() ? float(s->theme_constant("scrollbar_width")) : 0.0f);
    float delta = 0;
    if (top < 0)
        delta = top;
    else if (bottom > view)
        delta = bottom - view;
    s->set_scroll_vertical(s->scroll_vertical() + delta);
}

} // namespace engine
