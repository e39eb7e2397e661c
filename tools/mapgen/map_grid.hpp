#pragma once
// The grid the generator paints: the tile ids and, beside them, the decoration grid that holds
// the ground drawn under a marker (a tree, a rock, a stair), so that no marker stands on a hole.

#include "common/tile_grid.hpp"

#include <functional>
#include <vector>

namespace mapgen {

using vandor::TileGrid;

// A half-open rectangle of cells: x <= cx < x + w, y <= cy < y + h.
struct Rect {
    int x { 0 }, y { 0 }, w { 0 }, h { 0 };
    bool contains(int cx, int cy) const { return cx >= x && cy >= y && cx < x + w && cy < y + h; }
    int right() const { return x + w; }
    int bottom() const { return y + h; }
    int cx() const { return x + w / 2; }
    int cy() const { return y + h / 2; }
    Rect inset(int d) const { return { x + d, y + d, w - 2 * d, h - 2 * d }; }
    bool overlaps(const Rect& o) const {
        return x < o.right() && o.x < right() && y < o.bottom() && o.y < bottom();
    }
};

struct Cell {
    int x { 0 }, y { 0 };
    bool operator==(const Cell&) const = default;
    auto operator<=>(const Cell&) const = default;
};

class MapGrid {
public:
    MapGrid(int w, int h, int fill)
        : tiles(w, h, fill)
        , deco(w, h, 0) {}

    int w() const { return tiles.w; }
    int h() const { return tiles.h; }
    bool inside(int x, int y) const { return tiles.contains(x, y); }
    int at(int x, int y) const { return tiles.at(x, y); }
    // Sets a ground tile and clears what was drawn under a former marker.
    void set(int x, int y, int id);
    // A marker (tree, rock, stair, fountain, well) standing on the ground tile `ground`.
    void set_marker(int x, int y, int marker, int ground);
    // The ground of a cell: the tile, or for a marker the ground drawn under it.
    int ground(int x, int y) const;

    void fill(const Rect& r, int id);
    void frame(const Rect& r, int id);
    bool passable(int x, int y) const;
    // Whether every cell of r lies inside the grid.
    bool holds(const Rect& r) const { return r.x >= 0 && r.y >= 0 && r.right() <= w() && r.bottom() <= h(); }

    TileGrid tiles;
    TileGrid deco;
};

// Cells reachable from the seeds over passable cells (4-neighbour). A door's cell holds a
// passable tile, so doors count as open.
std::vector<char> flood(const MapGrid& g, const std::vector<Cell>& seeds);

} // namespace mapgen
