#pragma once
// What a world_enter record sets beside the world: the protection zones, the carried weight and
// capacity, and the chests the character has opened.

#include "engine/core/record.hpp"

#include <cstddef>

namespace vandor {

// The opened chests a world_enter record gives at most (the save takes no more).
inline constexpr size_t MAX_OPENED_CHESTS = 4096;

void read_entry_state(const engine::Record& record);

} // namespace vandor
