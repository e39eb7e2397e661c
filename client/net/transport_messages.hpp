#pragma once
// What every message the client sends shares, and the transport's own messages.
//
// Every message the client sends is built by one function of the message layer, named after the
// message's type and taking its fields typed; the families live side by side in client/net/
// (transport_messages, account_messages, ...), each in a header and a source of its own.

#include "engine/core/record.hpp"

#include <cstdint>
#include <string_view>

namespace vandor::msg {

// A message of this type and no other field yet: where every builder starts.
engine::Record with_type(std::string_view type);

// ping {t}: the client's millisecond clock at sending.
engine::Record ping(int64_t t);

} // namespace vandor::msg
