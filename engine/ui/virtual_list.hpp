#pragma once
// VirtualList: a long column of rows of one height inside a ScrollContainer, of which only the
// rows in the container's view (and `overscan` more on each side) exist as nodes. Its minimum
// height is the whole column's, so the scroll bar measures every row. The row maker builds a row
// when it comes near the view and a row that leaves is freed; rows that stay are kept while the
// list scrolls or the view resizes. `set_count` builds the rows again (the data behind them
// changed). Built rows are children in index order. Outside a ScrollContainer every row is built.
//
// Rows are placed `row_height` tall and `separation` apart: a row whose own minimum is taller
// overlaps the next, so give rows that height.

#include "engine/ui/container.hpp"

#include <functional>
#include <memory>
#include <vector>

namespace engine {

class ScrollContainer;

class VirtualList : public Container {
public:
    using RowMaker = std::function<std::unique_ptr<Control>(int index)>;

    VirtualList();

    // Makes the row of an index (nullptr: an empty row); it may not change the list itself.
    void set_row_maker(RowMaker make) { _make = std::move(make); }
    float row_height() const { return _row_height; }
    void set_row_height(float px);
    float separation() const { return _separation; }
    void set_separation(float px);
    int overscan() const { return _overscan; }
    void set_overscan(int rows);

    int count() const { return _count; }
    // The number of rows; every built row is freed and those in view are built again.
    void set_count(int n);

    // The row built for an index, or nullptr while it is out of view.
    Control* row(int index) const;
    // The built rows are the indices [first_built(), end_built()).
    int first_built() const { return _first; }
    int end_built() const { return _first + int(_rows.size()); }
    float row_top(int index) const { return float(index) * (_row_height + _separation); }
    // Scrolls the enclosing ScrollContainer the least so that the row is wholly in view.
    void scroll_to_row(int index);

    Vec2 get_minimum_size() const override;

protected:
    void arrange() override;
    void enter_tree() override;
    void exit_tree() override;

private:
    // Builds the rows that came into view, frees those that left and places them all.
    void update_rows();
    void free_rows();
    void link_scroll(ScrollContainer* s);

    RowMaker _make;
    float _row_height { 32 };
    float _separation { 0 };
    int _overscan { 4 };
    int _count { 0 };
    int _first { 0 };
    std::vector<Control*> _rows; // the children, for indices _first ...
    mutable float _widest { 0 }; // the widest row built since set_count: the width stays as it scrolls
    bool _updating { false };
    NodeRef<ScrollContainer> _scroll;
};

} // namespace engine
