#pragma once
// A synchronous WebSocket client for tests: every call waits at most its timeout.
// Frames that arrive while a test is not reading are kept in order.

#include "engine/core/record.hpp"

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace testkit {

// A ws:// address taken apart; nullopt for another scheme or an address without a port.
struct WsUrl {
    std::string host, port, target;
};
std::optional<WsUrl> parse_ws_url(const std::string& url);

using namespace std::chrono_literals;

class WsTestClient {
public:
    WsTestClient();
    ~WsTestClient();
    WsTestClient(const WsTestClient&) = delete;
    WsTestClient& operator=(const WsTestClient&) = delete;

    // Before connect: the local address to connect from (127.0.0.2 and so on: the whole
    // 127/8 range is the loopback), so tests can tell an attacker from a player.
    void bind_to(std::string local_address);
    // Before connect: the socket's receive buffer in bytes (a small one fills soon).
    void set_receive_buffer(int bytes);
    // From now on nothing more is read from the socket (before connect: never anything), so
    // the server's frames pile up: a client that does not read.
    void stop_reading();

    // url: ws://host:port/path
    bool connect(const std::string& url, std::chrono::milliseconds timeout = 5s);
    bool send(const engine::Record& msg, std::chrono::milliseconds timeout = 5s);
    // Raw frame, for malformed and oversized input.
    bool send_text(std::string_view text, bool binary = false, std::chrono::milliseconds timeout = 5s);
    // One text message sent as one frame per part (parts may be empty).
    bool send_fragments(const std::vector<std::string>& parts, std::chrono::milliseconds timeout = 5s);

    // The next message that is a JSON object, or nothing when none comes in time or the
    // connection has ended.
    std::optional<engine::Record> recv(std::chrono::milliseconds timeout = 5s);
    // The next message of that type; the ones before it are skipped (and kept in skipped()).
    std::optional<engine::Record> recv_type(std::string_view type, std::chrono::milliseconds timeout = 5s);
    const std::vector<engine::Record>& skipped() const { return _skipped; }
    void clear_skipped() { _skipped.clear(); }

    // Waits until the peer has closed the connection; false on timeout.
    bool wait_closed(std::chrono::milliseconds timeout = 5s);
    void close(std::chrono::milliseconds timeout = 2s);
    bool is_open() const;
    // The close status the peer sent, or -1.
    int close_code() const;
    std::string last_error() const;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
    std::vector<engine::Record> _skipped;
};

} // namespace testkit
