#pragma once
// A rectangular grid of tile ids, row-major: what the map files, the floor files and the packed
// maps read into. Reads outside the grid answer a caller-chosen value (void by default), so
// nothing ever reads past a row's end.

#include "common/tile_rules.hpp"

#include <span>
#include <vector>

namespace vandor {

// Neither side of a grid read from a file or a message may exceed this many tiles.
constexpr int MAX_GRID_SIDE = 8192;

struct TileGrid {
    int w { 0 };
    int h { 0 };
    std::vector<int> ids; // w * h ids, row after row

    TileGrid() = default;
    // A w by h grid filled with one id; a side outside 0..MAX_GRID_SIDE gives an empty grid.
    TileGrid(int width, int height, int fill);

    bool empty() const { return w <= 0 || h <= 0; }
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h; }
    // The id at (x, y); `outside` for a cell beyond the grid.
    int at(int x, int y, int outside = T_VOID) const {
        return contains(x, y) ? ids[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)]
                              : outside;
    }
    // Writes one cell; a cell beyond the grid is left alone.
    void set(int x, int y, int id) {
        if (contains(x, y))
            ids[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] = id;
    }
    std::span<const int> row(int y) const;

    bool operator==(const TileGrid&) const = default;
};

// Collects the rows of a file into a grid: the first row sets the width, a shorter row is padded
// with `fill`, a longer one is cut. More than MAX_GRID_SIDE rows or columns fails the grid.
class TileGridBuilder {
public:
    explicit TileGridBuilder(int fill)
        : _fill(fill) {}
    // Starts a new row; false once the grid has failed.
    bool begin_row();
    void push(int id);
    // The grid, or an empty one if it failed or has no columns.
    TileGrid finish();
    bool failed() const { return _failed; }

private:
    void end_row();

    int _fill;
    int _w { -1 };
    int _h { 0 };
    int _col { 0 };
    bool _open { false };
    bool _failed { false };
    std::vector<int> _ids;
};

} // namespace vandor
