/*
 * Paints ground tiles and markers while keeping the tile grid and the decoration grid in step, and
 * finds which cells can be walked to. Areas and outlines are painted cell by cell through `set`,
 * so a shape may hang over the edge of the grid and is clipped there.
 */
#include "tools/mapgen/map_grid.hpp"

#include "common/tile_rules.hpp"

namespace mapgen {

void MapGrid::set(int x, int y, int id) {
    if (!inside(x, y)) return;
    tiles.set(x, y, id);
    deco.set(x, y, 0);
}

void MapGrid::set_marker(int x, int y, int marker, int ground) {
    if (!inside(x, y)) return;
    tiles.set(x, y, marker);
    // 0 in a decoration grid means none, so stone floor shows as stone brick under a marker.
    deco.set(x, y, ground == 0 ? 41 : ground);
}

int MapGrid::ground(int x, int y) const {
    // A marker with no ground recorded comes back as its own id, so a caller may still get a
    // marker id from here.
    int t = at(x, y);
    return vandor::is_marker_id(t) && deco.at(x, y, 0) > 0 ? deco.at(x, y, 0) : t;
}

void MapGrid::fill(const Rect& r, int id) {
    for (int y = r.y; y < r.bottom(); ++y)
        for (int x = r.x; x < r.right(); ++x)
            set(x, y, id);
}

void MapGrid::frame(const Rect& r, int id) {
    for (int x = r.x; x < r.right(); ++x) {
        set(x, r.y, id);
        set(x, r.bottom() - 1, id);
    }
    for (int y = r.y; y < r.bottom(); ++y) {
        set(r.x, y, id);
        set(r.right() - 1, y, id);
    }
}

bool MapGrid::passable(int x, int y) const { return inside(x, y) && vandor::is_passable_id(at(x, y)); }

std::vector<char> flood(const MapGrid& g, const std::vector<Cell>& seeds) {
    std::vector<char> seen(static_cast<size_t>(g.w()) * static_cast<size_t>(g.h()), 0);
    std::vector<Cell> stack;
    auto push = [&](int x, int y) {
        // The bounds are part of this test, so the index below stays in range and a seed on a wall
        // or off the grid is dropped.
        if (!g.passable(x, y)) return;
        char& s = seen[static_cast<size_t>(y) * static_cast<size_t>(g.w()) + static_cast<size_t>(x)];
        if (s) return;
        // Marked on push and not on pop, so a cell enters the stack once.
        s = 1;
        stack.push_back({ x, y });
    };
    for (const Cell& c : seeds)
        push(c.x, c.y);
    while (!stack.empty()) {
        Cell c = stack.back();
        stack.pop_back();
        push(c.x + 1, c.y);
        push(c.x - 1, c.y);
        push(c.x, c.y + 1);
        push(c.x, c.y - 1);
    }
    return seen;
}

} // namespace mapgen
