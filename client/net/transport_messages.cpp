/*
 * Builds each message from a new object record with its type set first; ping() adds the time.
 */
#include "client/net/transport_messages.hpp"

namespace vandor::msg {

engine::Record with_type(std::string_view type) {
    engine::Record m = engine::Record::object();
    m["type"] = std::string(type);
    return m;
}

engine::Record ping(int64_t t) {
    engine::Record m = with_type("ping");
    m["t"] = t;
    return m;
}

} // namespace vandor::msg
