#pragma once
// PathSearch: the walk planner of the tile grid, a weighted A* over the eight neighbours that
// both the local player and the stand-in server's monsters use.
//
// The answer is the path this procedure finds (the tie rules decide among equal ones), not always
// the shortest: side steps cost 2, diagonal steps 3, and the heap key is cost + 2 x the Manhattan
// distance to the goal, which pulls the search towards the goal. Neighbours are looked at in the
// order N, S, W, E, NW, NE, SW, SE; a diagonal step is taken only when both side tiles it passes
// are passable (and, when avoiding monsters, free of them). Teleport tiles are never entered, a
// cell beyond the radius (Manhattan distance from the start) is never looked at, and the search
// gives up after its iteration cap. When the goal is not reached, the path leads to the first
// tile closed at the smallest Manhattan distance from the goal (empty when that is the start).
//
// The working tables cover the square of the radius around the start and are reused from search
// to search: a generation stamp marks what belongs to the current one, so nothing is cleared.
//
// The grid is any type with `PathCell cell(int x, int y) const`; outside the map a cell is
// Blocked.

#include "engine/core/math.hpp"

#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

namespace vandor {

enum class PathCell : uint8_t {
    Blocked,  // a wall, a closed door, a cell outside the map
    Open,     // can be walked on
    Teleport, // passable (a diagonal may pass beside it) but never entered by a walk
};

class PathSearch {
public:
    using Vec2i = engine::Vec2i;

    static constexpr int DEFAULT_RADIUS = 400;
    static constexpr int64_t MAX_ITERATIONS = 60000;
    static constexpr int SIDE_COST = 2;
    static constexpr int DIAGONAL_COST = 3;

    // The eight neighbours in the order the search looks at them.
    static constexpr Vec2i NEIGHBOURS[8] = { { 0, -1 }, { 0, 1 },  { -1, 0 }, { 1, 0 },
                                             { -1, -1 }, { 1, -1 }, { -1, 1 }, { 1, 1 } };

    // `radius`: how far (Manhattan) from its start a search may look; at least 1.
    explicit PathSearch(int radius = DEFAULT_RADIUS);

    int radius() const { return _radius; }

    static int64_t manhattan(Vec2i a, Vec2i b) {
        return std::llabs(int64_t(a.x) - b.x) + std::llabs(int64_t(a.y) - b.y);
    }
    // The cap a search takes when it is given none: 200 per tile of Manhattan distance + 1000,
    // at most MAX_ITERATIONS.
    static int64_t default_cap(Vec2i from, Vec2i to);

    // The tiles from `from` to `to`, without `from`. `monsters`: cells that hold a monster; when
    // given, they are not entered (the goal excepted) and no diagonal passes beside one.
    // `max_iterations` above 0 replaces the default cap.
    template <class Grid>
    std::vector<Vec2i> find(const Grid& grid, Vec2i from, Vec2i to, std::span<const Vec2i> monsters = {},
                            bool avoid_monsters = false, int64_t max_iterations = -1);

    // Iterations the last search counted (copies of closed tiles included).
    int64_t last_iterations() const { return _iterations; }

    // --- the open heap: a binary min-heap on the key, in a growable list ---
    struct HeapEntry {
        int64_t key;
        Vec2i tile;
    };
    // Appends and rises while the parent's key is strictly greater.
    static void heap_push(std::vector<HeapEntry>& heap, int64_t key, Vec2i tile);
    // Takes the smallest; the last entry moves to the top and sinks, the left child compared
    // first and a child taking the place only when strictly smaller.
    static HeapEntry heap_pop(std::vector<HeapEntry>& heap);

private:
    static constexpr uint8_t CLOSED = 1;
    static constexpr uint8_t MONSTER = 2;
    static constexpr uint8_t NO_PRED = 0xFF;

    struct Cell {
        uint32_t stamp { 0 };
        int32_t cost { 0 };
        uint8_t flags { 0 };
        uint8_t pred { NO_PRED }; // index into NEIGHBOURS of the step that reached the cell
    };

    // Starts a search around `from`: a new generation, the monsters marked.
    void begin(Vec2i from, std::span<const Vec2i> monsters, bool avoid_monsters);
    bool in_window(Vec2i t) const {
        return std::llabs(int64_t(t.x) - _origin.x) <= _radius && std::llabs(int64_t(t.y) - _origin.y) <= _radius;
    }
    size_t index(Vec2i t) const {
        return size_t(t.x - _origin.x + _radius) * size_t(_side) + size_t(t.y - _origin.y + _radius);
    }
    // The cell's entry of this search (fresh when the search has not touched it yet).
    Cell& cell(Vec2i t) {
        Cell& c = _cells[index(t)];
        if (c.stamp != _generation) c = Cell { _generation, INT32_MAX, 0, NO_PRED };
        return c;
    }
    bool has_monster(Vec2i t) const {
        if (!in_window(t)) return false;
        const Cell& c = _cells[index(t)];
        return c.stamp == _generation && (c.flags & MONSTER);
    }
    // From `from` along the predecessors to `end`, without `from`; empty when a link is missing.
    std::vector<Vec2i> path_to(Vec2i from, Vec2i end);

    int _radius;
    int _side;
    std::vector<Cell> _cells; // made on the first search
    uint32_t _generation { 0 };
    Vec2i _origin;
    std::vector<HeapEntry> _heap;
    int64_t _iterations { 0 };
};

template <class Grid>
std::vector<engine::Vec2i> PathSearch::find(const Grid& grid, Vec2i from, Vec2i to,
                                            std::span<const Vec2i> monsters, bool avoid_monsters,
                                            int64_t max_iterations) {
    _iterations = 0;
    if (from == to) return {};
    begin(from, monsters, avoid_monsters);
    const int64_t cap = max_iterations > 0 ? max_iterations : default_cap(from, to);

    cell(from).cost = 0;
    heap_push(_heap, manhattan(from, to), from);
    Vec2i best = from;
    int64_t best_dist = manhattan(from, to);

    while (!_heap.empty()) {
        if (++_iterations > cap) break;
        const Vec2i cur = heap_pop(_heap).tile;
        Cell& here = cell(cur);
        if (here.flags & CLOSED) continue;
        here.flags |= CLOSED;
        const int64_t dist = manhattan(cur, to);
        if (dist < best_dist) {
            best = cur;
            best_dist = dist;
        }
        if (cur == to) return path_to(from, to);
        const int32_t cur_cost = here.cost;

        for (uint8_t d = 0; d < 8; ++d) {
            const Vec2i step = NEIGHBOURS[d];
            const Vec2i n = cur + step;
            if (manhattan(from, n) > _radius) continue;
            Cell& nc = cell(n);
            if (nc.flags & CLOSED) continue;
            if (grid.cell(n.x, n.y) != PathCell::Open) continue;
            if (avoid_monsters && n != to && (nc.flags & MONSTER)) continue;
            const bool diagonal = step.x != 0 && step.y != 0;
            if (diagonal) {
                const Vec2i side_x { cur.x + step.x, cur.y };
                const Vec2i side_y { cur.x, cur.y + step.y };
                if (grid.cell(side_x.x, side_x.y) == PathCell::Blocked ||
                    grid.cell(side_y.x, side_y.y) == PathCell::Blocked)
                    continue;
                if (avoid_monsters && (has_monster(side_x) || has_monster(side_y))) continue;
            }
            const int32_t new_cost = cur_cost + (diagonal ? DIAGONAL_COST : SIDE_COST);
            if (nc.cost <= new_cost) continue;
            nc.pred = d;
            nc.cost = new_cost;
            heap_push(_heap, int64_t(new_cost) + 2 * manhattan(n, to), n);
        }
    }
    if (best == from) return {};
    return path_to(from, best);
}

} // namespace vandor
