#include "client/net/interface_messages.hpp"

#include "client/net/transport_messages.hpp"

namespace vandor::msg {

engine::Record chat_message(const std::string& channel, const std::string& message, const std::string& target) {
    engine::Record m = with_type("chat_message");
    m["channel"] = channel;
    m["message"] = message;
    if (channel == "whisper") m["target"] = target;
    return m;
}

engine::Record market_open() { return with_type("market_open"); }

engine::Record player_use_item(const std::string& item_name) {
    engine::Record m = with_type("player_use_item");
    m["item_name"] = item_name;
    return m;
}

} // namespace vandor::msg
