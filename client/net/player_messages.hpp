#pragma once
// The messages of the local character's own movement: its steps and its turns.

#include "engine/core/record.hpp"

#include <string>

namespace vandor::msg {

// player_move {direction, seq}: one step ("north", "south", "west", "east", "ne", "nw", "se",
// "sw") and its number in the rising sequence the server acknowledges.
engine::Record player_move(const std::string& direction, int seq);
// player_turn {direction}: the character faces that way without moving.
engine::Record player_turn(const std::string& direction);

} // namespace vandor::msg
