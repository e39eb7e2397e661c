#include "common/path_search.hpp"

#include <algorithm>

namespace vandor {

PathSearch::PathSearch(int radius)
    : _radius(std::clamp(radius, 1, MAX_RADIUS))
    , _row_shift(2) {
    // Rows a power of two long (at least one block), holding the window's 2 x radius + 1 cells
    // and its border.
    while ((1 << _row_shift) < 2 * _radius + 3)
        ++_row_shift;
}

int64_t PathSearch::default_cap(Vec2i from, Vec2i to) {
    // Far goals from the network must not overflow: the cap saturates long before.
    const int64_t m = manhattan(from, to);
    if (m >= MAX_ITERATIONS) return MAX_ITERATIONS;
    return std::min(m * 200 + 1000, MAX_ITERATIONS);
}

void PathSearch::begin(Vec2i from) {
    if (_cells.empty()) {
        const size_t rows = size_t(2 * _radius + 3 + 3) & ~size_t(3); // whole blocks
        _cells.resize(rows << _row_shift);
        _stamps.resize((rows / 4) << (_row_shift - 2));
        _ready.resize(_stamps.size());
    }
    if (++_generation == 0) {
        // After four billion searches the stamps come round again: no block may pass for filled.
        std::fill(_stamps.begin(), _stamps.end(), 0u);
        std::fill(_ready.begin(), _ready.end(), 0u);
        _generation = 1;
    }
    _origin = from;
    _heap.clear();
}

std::vector<engine::Vec2i> PathSearch::path_to(int ex, int ey) {
    std::vector<Vec2i> path;
    int x = ex, y = ey;
    while (x != 0 || y != 0) {
        path.push_back({ _origin.x + x, _origin.y + y });
        const uint32_t pred = pred_of(_cells[index(wx(x), wx(y))]);
        if (pred == NO_PRED || path.size() > _cells.size()) return {};
        x -= NEIGHBOURS[pred].x;
        y -= NEIGHBOURS[pred].y;
    }
    std::reverse(path.begin(), path.end());
    return path;
}

} // namespace vandor
