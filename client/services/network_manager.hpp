#pragma once
// NetworkManager: the client's one connection to the game server, one JSON object per text
// frame each way. It connects only when asked and never reconnects by itself.
//
// update(game_delta) is the per-frame work; the services' node under the tree's root calls it
// with the frame's time-scaled delta, so the ping stands still while the game's time scale is 0
// and polling and delivery go on. Each update: poll the socket, hand on every waiting frame in
// arrival order, report a change of connection state, then ping every 2.0 s of open time.
// Signals are raised only inside update(), so listeners may call send() from their handlers.
//
// A screen that hands over to the next one on a message (character selection on world_enter)
// holds the delivery of what follows until the next screen listens: hold_delivery() keeps the
// frames after the current one, release_delivery() lets the next update() hand them on first,
// in arrival order, and then report a change of connection state that waited behind them.

#include "client/net/message_table.hpp"
#include "client/net/server_address.hpp"
#include "engine/core/record.hpp"
#include "engine/core/signal.hpp"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace engine {
class WebSocketClient;
}

namespace vandor {

using engine::Record;

class NetworkManager {
public:
    enum class State { Connecting, Open, Closing, Closed };

    // Constants, not strings: usable from other files' static initialisers.
    static constexpr const char* DEFAULT_URL = server_address::PRODUCTION;
    static constexpr const char* DEV_URL = server_address::LOCALHOST;
    static constexpr double PING_INTERVAL = 2.0;
    static constexpr int BUFFER_SIZE = 1 << 20;
    static constexpr int MAX_QUEUED_FRAMES = 4096;
    // Deeper frames are refused as invalid: copying or printing such a record would recurse
    // past the stack, and no message of the game nests anywhere near this.
    static constexpr int MAX_FRAME_DEPTH = 128;

    NetworkManager();
    ~NetworkManager();
    NetworkManager(const NetworkManager&) = delete;
    NetworkManager& operator=(const NetworkManager&) = delete;

    void connect_to_server(const std::string& url = DEFAULT_URL);
    void send(const Record& msg);
    void disconnect_from_server();
    // Polls 15 times so queued frames (a last save, a close frame) leave before a screen change
    // or quit; takes no frame and raises nothing.
    void flush();
    bool is_connected_to_server() const;
    int latency_ms() const { return _latency_ms; }

    void update(double game_delta);

    // Handles one received frame as update() does (tests and the fuzz target feed it directly).
    void handle_frame(std::string_view text);

    const std::string& url() const { return _url; }
    State state() const { return _state; }
    // Frames received and not yet handed on (those held back not counted).
    int waiting_frames() const;

    // At most this many frames wait while the delivery is held; later ones are dropped with a
    // warning (a hold that is never released must not grow without bound).
    static constexpr int MAX_HELD_FRAMES = MAX_QUEUED_FRAMES;
    void hold_delivery() { _holding = true; }
    void release_delivery() { _holding = false; }
    bool delivery_held() const { return _holding; }
    int held_frames() const { return int(_held.size()); }

    // The millisecond clock used for pings and latency; the application's clock by default.
    using Clock = std::function<uint64_t()>;
    void set_clock(Clock clock);

    engine::Signal<> connected;
    engine::Signal<> disconnected;
    engine::Signal<const Record&> message_received;
    engine::Signal<> save_ack_received;

private:
    State read_state() const;
    void report(State state);
    void fresh_client();
    void _on_pong(const Record& msg);
    void keep_held(std::string frame);

    std::unique_ptr<engine::WebSocketClient> _ws;
    std::string _url { DEFAULT_URL };
    State _state { State::Closed };
    int _latency_ms { 0 };
    double _ping_sent_at { 0 };
    double _ping_timer { 0 };
    uint64_t _attempts { 0 }; // connect_to_server calls, to spot one made by a listener
    Clock _clock;
    // The two types the transport acts on itself, before every listener hears the message.
    MessageTable _own_messages;
    bool _holding { false };
    std::deque<std::string> _held;
};

} // namespace vandor
