/*
 * Builds the movement messages from the caller's values; seq is not counted here, so the caller
 * must advance it for each step.
 */
#include "client/net/player_messages.hpp"

#include "client/net/transport_messages.hpp"

namespace vandor::msg {

engine::Record player_move(const std::string& direction, int seq) {
    engine::Record m = with_type("player_move");
    m["direction"] = direction;
    m["seq"] = seq;
    return m;
}

engine::Record player_turn(const std::string& direction) {
    engine::Record m = with_type("player_turn");
    m["direction"] = direction;
    return m;
}

} // namespace vandor::msg
