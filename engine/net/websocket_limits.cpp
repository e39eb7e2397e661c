// What the desktop's and the browser's WebSocketClient share: the limits and the close reason.
#include "engine/net/websocket_client.hpp"

#include <algorithm>

namespace engine {
namespace {

constexpr int MIN_BUFFER = 1024;
constexpr int MAX_BUFFER = 64 * 1024 * 1024;
constexpr int MAX_QUEUE = 1 << 20;
constexpr size_t MAX_CLOSE_REASON = 123; // 125-byte control payload minus the status

} // namespace

std::string WebSocketClient::cut_close_reason(std::string_view reason) {
    if (reason.size() <= MAX_CLOSE_REASON) return std::string(reason);
    size_t n = MAX_CLOSE_REASON;
    // Steps back while the first byte left out is a UTF-8 continuation byte, so the cut falls in
    // front of a whole character. With a three-byte character at offsets 122 to 124, reason[123]
    // is a continuation, n drops to 122 and the character goes entirely.
    while (n > 0 && (static_cast<unsigned char>(reason[n]) & 0xC0) == 0x80)
        --n;
    return std::string(reason.substr(0, n));
}

void WebSocketClient::set_inbound_buffer_size(int bytes) {
    _next_limits.inbound = std::clamp(bytes, MIN_BUFFER, MAX_BUFFER);
}

void WebSocketClient::set_outbound_buffer_size(int bytes) {
    _next_limits.outbound = std::clamp(bytes, MIN_BUFFER, MAX_BUFFER);
}

void WebSocketClient::set_max_queued_packets(int count) {
    _next_limits.queued = std::clamp(count, 1, MAX_QUEUE);
}

int WebSocketClient::inbound_buffer_size() const { return _next_limits.inbound; }

int WebSocketClient::outbound_buffer_size() const { return _next_limits.outbound; }

int WebSocketClient::max_queued_packets() const { return _next_limits.queued; }

void WebSocketClient::set_handshake_timeout(double seconds) {
    // NaN fails the comparisons too and becomes 0. Values from 86400 up turn the limit off instead
    // of being clamped: 90000 is stored as 0.
    _next_limits.handshake_timeout = seconds > 0.0 && seconds < 86400.0 ? seconds : 0.0;
}

} // namespace engine
