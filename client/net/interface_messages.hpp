#pragma once
// The chat line the in-game interface sends. The item and market requests it also sends (the
// hotkey bar's use of an item, the market's first listing) are built with the trade messages.

#include "client/net/trade_messages.hpp"
#include "engine/core/record.hpp"

#include <string>

namespace vandor::msg {

// chat_message {channel, message[, target]}: channel "zone", "global", "party" or "whisper"; the
// receiver's name goes in target for a whisper only.
engine::Record chat_message(const std::string& channel, const std::string& message,
                            const std::string& target = "");

} // namespace vandor::msg
