#pragma once
// The messages that using things in the world sends: opening a chest, toggling a door, picking an
// item up from the ground, asking what lies on a tile, and the health report after a rest.

#include "engine/core/record.hpp"

#include <string>

namespace vandor::msg {

// chest_open {map_id, x, y}
engine::Record chest_open(const std::string& map_id, int x, int y);
// door_toggle {x, y}
engine::Record door_toggle(int x, int y);
// pickup_item {x, y, item_name}
engine::Record pickup_item(int x, int y, const std::string& item_name);
// pile_query {x, y, floor}
engine::Record pile_query(int x, int y, int floor);
// player_hp_update {hp, max_hp, mp, max_mp}
engine::Record player_hp_update(int hp, int max_hp, int mp, int max_mp);

} // namespace vandor::msg
