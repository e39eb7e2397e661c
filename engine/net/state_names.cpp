// The names of the clients' states, for logs; the same in every build.
#include "engine/net/http_client.hpp"
#include "engine/net/websocket_client.hpp"

namespace engine {

// The switch has no default label, so a compiler that warns about unhandled enum values can point
// out a new state; a value outside the enum reads as "closed".
const char* to_string(WebSocketClient::State state) {
    switch (state) {
    case WebSocketClient::State::Connecting:
        return "connecting";
    case WebSocketClient::State::Open:
        return "open";
    case WebSocketClient::State::Closing:
        return "closing";
    case WebSocketClient::State::Closed:
        return "closed";
    }
    return "closed";
}

// Returns string literals, which callers may keep without copying; a value outside the enum reads
// as "idle".
const char* to_string(HttpClient::State state) {
    switch (state) {
    case HttpClient::State::Idle:
        return "idle";
    case HttpClient::State::Requesting:
        return "requesting";
    case HttpClient::State::Done:
        return "done";
    case HttpClient::State::Failed:
        return "failed";
    case HttpClient::State::Cancelled:
        return "cancelled";
    }
    return "idle";
}

} // namespace engine
