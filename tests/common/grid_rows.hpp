#pragma once
// A grid as its rows, so tests can compare it with a literal table.

#include "common/tile_grid.hpp"

#include <vector>

namespace vandor::test {

using Rows = std::vector<std::vector<int>>;

inline Rows rows_of(const TileGrid& g) {
    Rows out;
    for (int y = 0; y < g.h; ++y) {
        auto r = g.row(y);
        out.emplace_back(r.begin(), r.end());
    }
    return out;
}

} // namespace vandor::test
