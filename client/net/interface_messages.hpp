#pragma once
// The messages the in-game interface sends: a chat line on a channel; the market window's
// request for its first listing and the hotkey bar's use of a backpack item are the item
// windows' own (trade_messages.hpp).

#include "client/net/trade_messages.hpp"
#include "engine/core/record.hpp"

#include <string>

namespace vandor::msg {

// chat_message {channel, message[, target]}: channel "zone", "global", "party" or "whisper"; the
// receiver's name goes in target for a whisper only.
engine::Record chat_message(const std::string& channel, const std::string& message,
                            const std::string& target = "");

} // namespace vandor::msg
