/*
 * Prepares the tables for a search and turns its result into a path; the search loop between the
 * two is a template in the header. The loop leaves predecessor marks relative to the current
 * origin, so a path must be read back before the next begin.
 */
#include "common/path_search.hpp"

#include <algorithm>
#include <cstring>

namespace vandor {

PathSearch::PathSearch(int radius)
    : _radius(std::clamp(radius, 1, MAX_RADIUS))
    , _row_shift(row_shift_for(_radius)) {}

int64_t PathSearch::default_cap(Vec2i from, Vec2i to) {
    // Far goals from the network must not overflow: the cap saturates long before.
    const int64_t m = manhattan(from, to);
    if (m >= MAX_ITERATIONS) return MAX_ITERATIONS;
    // Distance 100 gives 21000; from 295 on the result stays at 60000.
    return std::min(m * 200 + 1000, MAX_ITERATIONS);
}

void PathSearch::begin(Vec2i from) {
    if (_marks.empty()) {
        // Radius 400 needs 803 rows, rounded up to 816, so a block filled at the lower edge stays
        // inside the table.
        const size_t rows = (size_t(2 * _radius + 3) + BLOCK_H - 1) & ~size_t(BLOCK_H - 1); // whole blocks
        _marks.assign(rows << _row_shift, UNFILLED);
        _keys.resize(_marks.size());
    }
    // What the last search filled is unfilled again; the rest never was.
    for (const uint32_t first : _filled)
        for (uint32_t j = 0; j < BLOCK_H; ++j)
            std::memset(&_marks[first + (size_t(j) << _row_shift)], UNFILLED, BLOCK_W);
    _filled.clear();
    _origin = from;
}

std::vector<engine::Vec2i> PathSearch::path_to(uint32_t cell) {
    std::vector<Vec2i> path;
    int x = int(cell & ((1u << _row_shift) - 1)) - _radius - 1, y = int(cell >> _row_shift) - _radius - 1;
    while (x != 0 || y != 0) {
        path.push_back({ _origin.x + x, _origin.y + y });
        const Mark m = _marks[index(wx(x), wx(y))];
        // More steps than the table has cells can only mean a loop in the links.
        if (!(m & REACHED) || path.size() > _marks.size()) return {};
        const uint32_t pred = uint32_t(m & PRED_MASK) >> PRED_SHIFT;
        x -= NEIGHBOURS[pred].x;
        y -= NEIGHBOURS[pred].y;
    }
    std::reverse(path.begin(), path.end());
    return path;
}

} // namespace vandor
