#pragma once
// The messages the in-game interface sends of its own: a chat line on a channel. (The market's
// opening and an item's use are the item windows' messages, in trade_messages.hpp.)

#include "engine/core/record.hpp"

#include <string>

namespace vandor::msg {

// chat_message {channel, message[, target]}: channel "zone", "global", "party" or "whisper"; the
// receiver's name goes in target for a whisper only.
engine::Record chat_message(const std::string& channel, const std::string& message,
                            const std::string& target = "");

} // namespace vandor::msg
