/*
 * Builds the chat record. A target passed with another channel is dropped, while a whisper carries
 * the key even when it is empty.
 */
#include "client/net/interface_messages.hpp"

#include "client/net/transport_messages.hpp"

namespace vandor::msg {

engine::Record chat_message(const std::string& channel, const std::string& message,
                            const std::string& target) {
    engine::Record m = with_type("chat_message");
    m["channel"] = channel;
    m["message"] = message;
    if (channel == "whisper") m["target"] = target;
    return m;
}

} // namespace vandor::msg
