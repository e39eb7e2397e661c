#pragma once
// The messages of the local character's own movement and reach: its steps, its turns and the
// items it picks up from the ground.

#include "engine/core/record.hpp"

#include <string>

namespace vandor::msg {

// player_move {direction, seq}: one step ("north", "south", "west", "east", "ne", "nw", "se",
// "sw") and its number in the rising sequence the server acknowledges.
engine::Record player_move(const std::string& direction, int seq);
// player_turn {direction}: the character faces that way without moving.
engine::Record player_turn(const std::string& direction);
// pickup_item {x, y, item_name}: one item of the pile on that tile.
engine::Record pickup_item(int x, int y, const std::string& item_name);

} // namespace vandor::msg
