#include "client/services/network_manager.hpp"

#include "client/net/account_messages.hpp"
#include "client/net/transport_messages.hpp"
#include "engine/core/log.hpp"
#include "engine/net/net_error.hpp"
#include "engine/net/websocket_client.hpp"
#include "engine/platform/os.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <fmt/printf.h>
#include <limits>

namespace vandor {

using namespace engine;

namespace {

constexpr int FLUSH_POLLS = 15;
// Outside text in a log line: bounded, and with control characters spelled out so a frame
// cannot forge extra log lines.
constexpr size_t MAX_LOGGED_TEXT = 2048;

std::string log_text(std::string_view text) {
    std::string out;
    const size_t n = std::min(text.size(), MAX_LOGGED_TEXT);
    out.reserve(n + 8);
    for (size_t i = 0; i < n; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7f)
            out += fmt::sprintf("\\x%02x", int(c));
        else
            out += char(c);
    }
    if (text.size() > n) out += fmt::sprintf("... (%d bytes)", int(std::min<size_t>(text.size(), INT_MAX)));
    return out;
}

// An address as the log may show it: without any user:password@ part.
std::string log_url(std::string_view url) {
    size_t scheme = url.find("://");
    if (scheme != std::string_view::npos) {
        size_t host = scheme + 3;
        size_t end = url.find_first_of("/?#", host);
        size_t at = url.rfind('@', end == std::string_view::npos ? url.size() : end);
        if (at != std::string_view::npos && at >= host)
            return log_text(std::string(url.substr(0, host)) + std::string(url.substr(at + 1)));
    }
    return log_text(url);
}

NetworkManager::State from_ws(WebSocketClient::State s) {
    switch (s) {
    case WebSocketClient::State::Connecting:
        return NetworkManager::State::Connecting;
    case WebSocketClient::State::Open:
        return NetworkManager::State::Open;
    case WebSocketClient::State::Closing:
        return NetworkManager::State::Closing;
    case WebSocketClient::State::Closed:
        break;
    }
    return NetworkManager::State::Closed;
}

} // namespace

NetworkManager::NetworkManager()
    : _ws(std::make_unique<WebSocketClient>()) {
    _own_messages.on("save_ack", [this](const Record&) { save_ack_received.emit(); });
    _own_messages.on("pong", [this](const Record& msg) { _on_pong(msg); });
}

NetworkManager::~NetworkManager() = default;

void NetworkManager::set_clock(Clock clock) { _clock = std::move(clock); }

void NetworkManager::fresh_client() { _ws = std::make_unique<WebSocketClient>(); }

NetworkManager::State NetworkManager::read_state() const { return from_ws(_ws->ready_state()); }

void NetworkManager::connect_to_server(const std::string& url) {
    ++_attempts;
    _url = url;
    // What was held back belongs to the connection being replaced.
    _holding = false;
    _held.clear();
    if (_ws->ready_state() != WebSocketClient::State::Closed) {
        // The old connection is abandoned without its closing handshake; resetting _state
        // keeps its end from being reported as a disconnection.
        _ws->close(1000);
        fresh_client();
        _state = State::Closed;
    }
    _ws->set_inbound_buffer_size(BUFFER_SIZE);
    _ws->set_outbound_buffer_size(BUFFER_SIZE);
    _ws->set_max_queued_packets(MAX_QUEUED_FRAMES);
    int err = _ws->connect_to_url(_url);
    if (err != NET_OK) {
        log::error(fmt::sprintf("NetworkManager: falha ao conectar em %s (err %d)", log_url(_url), err));
        return;
    }
    // An attempt that fails within one poll would go from closed to closed unseen; recording
    // the start makes its end a reported disconnection, which the screens' retry relies on.
    _state = State::Connecting;
}

void NetworkManager::send(const Record& msg) {
    if (_ws->ready_state() != WebSocketClient::State::Open) {
        log::warn("NetworkManager: tentativa de envio com socket fechado");
        return;
    }
    std::string text = to_json(msg);
    if (log::debug_enabled()) {
        if (msg::carries_secret(msg))
            log::debug("NetworkManager: >> " + log_text(rec::s(msg, "type")) + " (conteúdo omitido)");
        else
            log::debug("NetworkManager: >> " + log_text(text));
    }
    _ws->send_text(text);
}

void NetworkManager::disconnect_from_server() { _ws->close(1000, ""); }

void NetworkManager::flush() {
    for (int i = 0; i < FLUSH_POLLS; ++i)
        _ws->poll();
}

bool NetworkManager::is_connected_to_server() const {
    return _ws->ready_state() == WebSocketClient::State::Open;
}

int NetworkManager::waiting_frames() const { return _ws->available_packet_count(); }

void NetworkManager::update(double game_delta) {
    _ws->poll();
    // What was held back for the next screen goes first. A listener may hold again.
    while (!_holding && !_held.empty()) {
        const std::string frame = std::move(_held.front());
        _held.pop_front();
        handle_frame(frame);
    }
    // A listener may start a new connection; the loop then goes on with the new client's queue.
    while (_ws->available_packet_count() > 0) {
        if (_holding)
            keep_held(_ws->get_packet());
        else
            handle_frame(_ws->get_packet());
    }

    const State now = read_state();
    // A change of state waits behind the frames held back, which came before it.
    if (now != _state && _held.empty() && !_holding) {
        const uint64_t attempts = _attempts;
        report(now);
        // A listener that called connect_to_server (a retry from inside `disconnected`) has
        // already recorded the new client's state; the old one's must not overwrite it, or a
        // quick failure of the new attempt would go unreported.
        if (_attempts == attempts) _state = now;
    }

    if (now != State::Open) return;
    if (game_delta > 0) _ping_timer += game_delta; // also keeps NaN out
    if (_ping_timer >= PING_INTERVAL) {
        _ping_timer = 0;
        _ping_sent_at = double(_clock ? _clock() : os::ticks_msec());
        send(msg::ping(int64_t(_ping_sent_at)));
    }
}

void NetworkManager::keep_held(std::string frame) {
    if (int(_held.size()) >= MAX_HELD_FRAMES) {
        log::warn("NetworkManager: pacote descartado enquanto a entrega estava retida");
        return;
    }
    _held.push_back(std::move(frame));
}

void NetworkManager::report(State state) {
    if (state == State::Open) {
        log::print("NetworkManager: conectado a " + log_url(_url));
        connected.emit();
    } else if (state == State::Closed) {
        log::print(fmt::sprintf("NetworkManager: desconectado (code=%d reason=%s)", _ws->close_code(),
                                log_text(_ws->close_reason())));
        disconnected.emit();
    }
}

void NetworkManager::handle_frame(std::string_view text) {
    std::optional<Record> parsed = engine::parse_record_bounded(text, MAX_FRAME_DEPTH);
    if (!parsed || !parsed->is_object()) {
        log::warn(fmt::sprintf("NetworkManager: pacote inválido: %s", log_text(text)));
        return;
    }
    const Record& msg = *parsed;
    if (log::debug_enabled()) {
        if (msg::carries_secret(msg))
            log::debug("NetworkManager: << " + log_text(rec::s(msg, "type")) + " (conteúdo omitido)");
        else
            log::debug("NetworkManager: << " + log_text(text));
    }
    _own_messages.dispatch(msg);
    message_received.emit(msg);
}

// Every pong is measured against the latest ping; its own fields are not read.
void NetworkManager::_on_pong(const Record&) {
    double now = double(_clock ? _clock() : os::ticks_msec());
    double ms = std::trunc(now - _ping_sent_at);
    _latency_ms =
        int(std::clamp(ms, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
}

} // namespace vandor
