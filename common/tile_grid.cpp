/*
 * Builds rectangular tile grids, either filled with one id or collected row by row. A builder
 * takes begin_row, then a push per cell, and lastly finish; starting a row or finishing closes the
 * row still open. Failure is sticky: later calls add nothing and finish returns an empty grid.
 */
#include "common/tile_grid.hpp"

namespace vandor {

TileGrid::TileGrid(int width, int height, int fill) {
    if (width <= 0 || height <= 0 || width > MAX_GRID_SIDE || height > MAX_GRID_SIDE) return;
    w = width;
    h = height;
    ids.assign(static_cast<size_t>(w) * static_cast<size_t>(h), fill);
}

std::span<const int> TileGrid::row(int y) const {
    if (y < 0 || y >= h) return {};
    return std::span<const int>(ids).subspan(static_cast<size_t>(y) * static_cast<size_t>(w),
                                             static_cast<size_t>(w));
}

bool TileGridBuilder::begin_row() {
    if (_open) end_row();
    if (_failed) return false;
    if (_h >= MAX_GRID_SIDE) {
        _failed = true;
        return false;
    }
    _open = true;
    _col = 0;
    return true;
}

void TileGridBuilder::push(int id) {
    if (!_open || _failed) return;
    if (_w < 0) {
        // The first row: its length becomes the width.
        if (_col >= MAX_GRID_SIDE) {
            _failed = true;
            return;
        }
        _ids.push_back(id);
    } else if (_col < _w) {
        _ids.push_back(id);
    }
    // Counts cut cells too. With a width of 3, a row of 5 stores 3 ids and ends with _col at 5, so
    // end_row pads nothing; a row of 1 gets 2 fills.
    ++_col;
}

void TileGridBuilder::end_row() {
    _open = false;
    if (_failed) return;
    if (_w < 0) {
        _w = _col;
        if (_w == 0) _failed = true; // a grid whose first row is empty has no cells
    } else {
        for (int x = _col; x < _w; ++x)
            _ids.push_back(_fill);
    }
    ++_h;
}

TileGrid TileGridBuilder::finish() {
    if (_open) end_row();
    TileGrid g;
    if (_failed || _w <= 0 || _h <= 0) return g;
    g.w = _w;
    g.h = _h;
    g.ids = std::move(_ids);
    return g;
}

} // namespace vandor
