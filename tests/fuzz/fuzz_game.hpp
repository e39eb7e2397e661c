#pragma once
// The game-controller part of the fuzz target: frames from outside dispatched into a game
// controller that stands in a small streamed world with monsters and other players in view.

#include <filesystem>
#include <string_view>

namespace fuzz {

// One input: lines, each one server frame. A line that starts with '{' goes to the transport as
// it is; any other line's first byte picks one of the controller's handled types and the rest,
// read as a JSON object when it is one, gives that message's fields. Frames of the game run
// between the input's frames and after them. `content` is the fuzz target's content folder.
void game_frames(const std::filesystem::path& content, std::string_view text);

} // namespace fuzz
