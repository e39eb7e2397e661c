// The browser's side of WebSocketClient: the page's WebSocket, through Emscripten's websocket.h.
//
// The browser delivers its events between frames; they wait in a list and take effect in poll(),
// so the ready state and the inbound queue change only there, as on the desktop. What differs:
// - wss:// certificates are checked by the browser, against its own store (set_ca_file is not
//   used);
// - the browser cannot pause reading, so a queue that grows far past its limits (a flood, or a
//   tab the browser stopped drawing) ends the connection instead, and so does a frame larger than
//   the inbound buffer (the peer sees a normal close: a page may not send 1009);
// - the browser accepts only the statuses 1000 and 3000-4999 in a close it sends; others are sent
//   as 1000;
// - a ws:// address that a secure page may not open is refused at once.

#include "engine/core/log.hpp"
#include "engine/net/net_url.hpp"
#include "engine/net/websocket_client.hpp"

#include <algorithm>
#include <deque>
#include <emscripten/emscripten.h>
#include <emscripten/websocket.h>
#include <string>

namespace engine {
namespace {

constexpr int MAX_BUFFER = 64 * 1024 * 1024;
// How far past its limits the inbound queue may grow before the connection is dropped.
constexpr size_t FLOOD_FACTOR = 4;

// The JavaScript in these blocks is not C++: clang-format leaves it as written.
// clang-format off
EM_JS(int, page_is_secure, (), {
    return (typeof location !== "undefined" && location.protocol === "https:") ? 1 : 0;
});
// clang-format on

using Limits = WebSocketClient::Limits;

// What the browser reported, in order, until poll() applies it.
struct Event {
    enum class Kind { Open, Message, Close } kind;
    std::string data;     // the frame, or the close reason
    int code { -1 };      // the close status
    bool clean { false }; // the close came with a close frame
};

// The browser's callbacks write here (user data of the socket). A flood stops being copied in at
// its limits; poll() then ends the connection.
struct Inbox {
    std::deque<Event> events;
    size_t frames { 0 };
    size_t bytes { 0 };
    size_t max_frames { 0 };
    size_t max_bytes { 0 };
    size_t max_frame { 0 };
    const char* overflow { nullptr }; // why reading stopped

    void reset(const Limits& limits) {
        events.clear();
        frames = bytes = 0;
        max_frames = FLOOD_FACTOR * size_t(limits.queued);
        max_bytes = FLOOD_FACTOR * size_t(limits.inbound);
        max_frame = size_t(limits.inbound);
        overflow = nullptr;
    }
};

EM_BOOL on_open(int, const EmscriptenWebSocketOpenEvent*, void* user) {
    static_cast<Inbox*>(user)->events.push_back({ Event::Kind::Open, {}, -1, false });
    return EM_TRUE;
}

EM_BOOL on_message(int, const EmscriptenWebSocketMessageEvent* e, void* user) {
    auto* in = static_cast<Inbox*>(user);
    // Text arrives with a terminating NUL that is not part of the frame.
    uint32_t n = e->numBytes;
    if (e->isText && n > 0 && e->data[n - 1] == 0) --n;
    if (in->overflow) return EM_TRUE;
    if (n > in->max_frame) {
        in->overflow = "frame too large";
    } else if (in->frames + 1 > in->max_frames || in->bytes + n > in->max_bytes) {
        in->overflow = "inbound queue full";
    } else {
        in->frames += 1;
        in->bytes += n;
        in->events.push_back(
            { Event::Kind::Message, std::string(reinterpret_cast<const char*>(e->data), n), -1, false });
    }
    return EM_TRUE;
}

EM_BOOL on_close(int, const EmscriptenWebSocketCloseEvent* e, void* user) {
    static_cast<Inbox*>(user)->events.push_back(
        { Event::Kind::Close, std::string(e->reason), int(e->code), bool(e->wasClean) });
    return EM_TRUE;
}

// A failure is always followed by a close event, which carries what we need.
EM_BOOL on_error(int, const EmscriptenWebSocketErrorEvent*, void*) { return EM_TRUE; }

// A connection given up while it was still being made: closed once it opens (closing it before
// would leave the browser reporting an error), forgotten once it ends.
EM_BOOL close_when_open(int, const EmscriptenWebSocketOpenEvent* e, void*) {
    emscripten_websocket_close(e->socket, 1000, nullptr);
    return EM_TRUE;
}
EM_BOOL forget_when_closed(int, const EmscriptenWebSocketCloseEvent* e, void*) {
    emscripten_websocket_delete(e->socket);
    return EM_TRUE;
}
EM_BOOL ignore_message(int, const EmscriptenWebSocketMessageEvent*, void*) { return EM_TRUE; }

} // namespace

struct WebSocketClient::Impl {
    State state { State::Closed };
    EMSCRIPTEN_WEBSOCKET_T socket { 0 };
    bool opened { false }; // the current connection reached Open
    double started_ms { 0 };
    Inbox inbox;
    std::deque<std::string> inbound;
    size_t inbound_bytes { 0 };
    int close_code { -1 };
    std::string close_reason;
    std::string last_error;
    Limits limits;

    ~Impl() { drop_socket(); }

    // Nothing of the current connection reaches this client afterwards.
    void drop_socket() {
        if (socket <= 0) return;
        unsigned short ready = 0;
        emscripten_websocket_get_ready_state(socket, &ready);
        if (ready == 0) { // still connecting
            emscripten_websocket_set_onopen_callback(socket, nullptr, close_when_open);
            emscripten_websocket_set_onmessage_callback(socket, nullptr, ignore_message);
            emscripten_websocket_set_onclose_callback(socket, nullptr, forget_when_closed);
            emscripten_websocket_set_onerror_callback(socket, nullptr, on_error);
        } else {
            emscripten_websocket_close(socket, 1000, nullptr);
            emscripten_websocket_delete(socket);
        }
        socket = 0;
        inbox.events.clear();
    }

    void end(int code, std::string reason, std::string error) {
        drop_socket();
        state = State::Closed;
        close_code = code;
        close_reason = std::move(reason);
        last_error = std::move(error);
    }

    void apply(Event& e) {
        switch (e.kind) {
        case Event::Kind::Open:
            if (state == State::Connecting) state = State::Open;
            opened = true;
            break;
        case Event::Kind::Message:
            receive(std::move(e.data));
            break;
        case Event::Kind::Close:
            // 1006 is the browser's word for "no close frame": refused, dropped or failed (1015:
            // the TLS handshake failed).
            if (e.code == 1006 || e.code == 1015 || e.code < 1000) {
                end(-1, {}, opened ? "connection lost" : "connection failed");
                log::debug("websocket: " + last_error);
            } else {
                end(e.code, std::move(e.data), {});
            }
            break;
        }
    }

    void receive(std::string frame) {
        if (state != State::Open && state != State::Closing) return;
        inbox.frames -= 1;
        inbox.bytes -= frame.size();
        inbound_bytes += frame.size();
        inbound.push_back(std::move(frame));
        if (inbound.size() > inbox.max_frames || inbound_bytes > inbox.max_bytes) fail("inbound queue full");
    }

    // Ends the connection from this side, as a failure; the frames already queued stay.
    void fail(const char* why) {
        log::warn(std::string("websocket: closing the connection: ") + why);
        end(-1, {}, why);
    }
};

WebSocketClient::WebSocketClient()
    : _impl(std::make_unique<Impl>()) {}

WebSocketClient::~WebSocketClient() = default;

int WebSocketClient::connect_to_url(std::string_view url) {
    Impl& m = *_impl;
    if (m.state != State::Closed) return NET_ERR_BUSY;
    std::optional<WsAddress> address = parse_ws_address(url);
    if (!address) return NET_ERR_BAD_ADDRESS;
    // A secure page may open ws:// only to this machine; the browser would throw.
    if (page_is_secure() && !address->secure && !is_loopback_host(address->host)) {
        m.last_error = "a secure page cannot open ws:// to another host";
        return NET_ERR_BAD_ADDRESS;
    }

    m.drop_socket();
    m.inbound.clear();
    m.inbound_bytes = 0;
    m.close_code = -1;
    m.close_reason.clear();
    m.last_error.clear();
    m.limits = _next_limits;
    m.inbox.reset(m.limits);
    m.opened = false;

    const std::string target(url);
    EmscriptenWebSocketCreateAttributes attrs;
    emscripten_websocket_init_create_attributes(&attrs);
    attrs.url = target.c_str();
    attrs.protocols = nullptr;
    attrs.createOnMainThread = EM_TRUE;
    const EMSCRIPTEN_WEBSOCKET_T s = emscripten_websocket_new(&attrs);
    if (s <= 0) {
        m.last_error = "the browser refused to open a WebSocket";
        return NET_ERR_INTERNAL;
    }
    m.socket = s;
    emscripten_websocket_set_onopen_callback(s, &m.inbox, on_open);
    emscripten_websocket_set_onmessage_callback(s, &m.inbox, on_message);
    emscripten_websocket_set_onclose_callback(s, &m.inbox, on_close);
    emscripten_websocket_set_onerror_callback(s, &m.inbox, on_error);
    m.started_ms = emscripten_get_now();
    m.state = State::Connecting;
    return NET_OK;
}

void WebSocketClient::poll() {
    Impl& m = *_impl;
    // Applying an event may drop the socket (and the events behind it).
    while (!m.inbox.events.empty()) {
        Event e = std::move(m.inbox.events.front());
        m.inbox.events.pop_front();
        m.apply(e);
    }
    if (m.socket > 0 && m.inbox.overflow) m.fail(m.inbox.overflow);
    if (m.state == State::Connecting && m.limits.handshake_timeout > 0.0 &&
        emscripten_get_now() - m.started_ms > m.limits.handshake_timeout * 1000.0)
        m.end(-1, {}, "handshake timed out");
}

WebSocketClient::State WebSocketClient::ready_state() const { return _impl->state; }

int WebSocketClient::available_packet_count() const { return static_cast<int>(_impl->inbound.size()); }

std::string WebSocketClient::get_packet() {
    Impl& m = *_impl;
    if (m.inbound.empty()) return {};
    std::string packet = std::move(m.inbound.front());
    m.inbound.pop_front();
    m.inbound_bytes -= packet.size();
    return packet;
}

int WebSocketClient::send_text(std::string_view text) {
    Impl& m = *_impl;
    if (m.state != State::Open || m.socket <= 0) return NET_ERR_NOT_OPEN;
    if (text.size() > static_cast<size_t>(m.limits.outbound)) return NET_ERR_TOO_LARGE;
    if (size_t(outbound_buffered_amount()) + text.size() > static_cast<size_t>(m.limits.outbound))
        return NET_ERR_BUFFER_FULL;
    // The browser takes text as a C string: a frame holding NUL could not travel whole.
    if (text.find('\0') != std::string_view::npos) return NET_ERR_TOO_LARGE;
    const std::string frame(text);
    if (emscripten_websocket_send_utf8_text(m.socket, frame.c_str()) != EMSCRIPTEN_RESULT_SUCCESS)
        return NET_ERR_NOT_OPEN;
    return NET_OK;
}

void WebSocketClient::close(int code, std::string_view reason) {
    Impl& m = *_impl;
    switch (m.state) {
    case State::Closed:
    case State::Closing:
        return;
    case State::Connecting:
        m.end(-1, {}, "closed while connecting");
        return;
    case State::Open:
        break;
    }
    const bool allowed = code == 1000 || (code >= 3000 && code <= 4999);
    const std::string why = cut_close_reason(reason);
    emscripten_websocket_close(m.socket, static_cast<unsigned short>(allowed ? code : 1000),
                               why.empty() ? nullptr : why.c_str());
    m.state = State::Closing;
}

int WebSocketClient::close_code() const { return _impl->close_code; }

std::string WebSocketClient::close_reason() const { return _impl->close_reason; }

std::string WebSocketClient::last_error() const { return _impl->last_error; }

void WebSocketClient::set_ca_file(std::string) {}

int WebSocketClient::outbound_buffered_amount() const {
    const Impl& m = *_impl;
    if (m.socket <= 0) return 0;
    unsigned long long amount = 0;
    emscripten_websocket_get_buffered_amount(m.socket, &amount);
    return static_cast<int>(std::min<unsigned long long>(amount, MAX_BUFFER));
}

} // namespace engine
