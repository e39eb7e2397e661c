#pragma once
// PileRequests: what a ground item asks of the window that lists the items of one tile. The
// interface layer's window answers it and stands in the node group "pile_inspector", where a
// ground item finds it; the entities know no window.

#include "engine/core/math.hpp"

namespace vandor {

class PileRequests {
public:
    virtual ~PileRequests() = default;
    // Shows the pile of the tile near the press and asks the server for it.
    virtual void request_pile(int x, int y, int floor_, engine::Vec2 screen_pos) = 0;
};

} // namespace vandor
