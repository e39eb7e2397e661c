#pragma once
// The messages of the chat and of the interface's windows: a chat line on a channel, and the
// market window's request for its first listing.

#include "engine/core/record.hpp"

#include <string>

namespace vandor::msg {

// chat_message {channel, message[, target]}: channel "zone", "global", "party" or "whisper"; the
// receiver's name goes in target for a whisper only.
engine::Record chat_message(const std::string& channel, const std::string& message,
                            const std::string& target = "");
// market_open {}: the market window has opened and wants the listings.
engine::Record market_open();

} // namespace vandor::msg
