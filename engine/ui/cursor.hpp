#pragma once
// The pointer's shape. With a video subsystem it becomes an SDL system cursor; without one the
// request is only remembered (tests ask for it).

#include "engine/ui/ui_types.hpp"

namespace engine::cursor {

void set_shape(CursorShape shape);
CursorShape shape();

} // namespace engine::cursor
