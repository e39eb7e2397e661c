#pragma once
// The messages of items on the ground.

#include "engine/core/record.hpp"

namespace vandor::msg {

// pile_query {x, y, floor}: what lies on a ground tile.
engine::Record pile_query(int x, int y, int floor);

} // namespace vandor::msg
