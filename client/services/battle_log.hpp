#pragma once
// The battle log under the chat: the one way every part of the game writes a line to it. A line
// may carry BBCode; names that came from the server are escaped by the caller.

#include <string>

namespace vandor {

void battle_log(const std::string& line);

} // namespace vandor
