#pragma once
// WebSocket client (ws:// and wss://) driven from the main loop: poll() once per frame performs
// every pending read and write without blocking; there are no threads behind it.
//
// Incoming frames wait in an inbound queue until taken with get_packet(), in arrival order.
// When this client ends a connection itself (a frame over its limit, broken framing or text
// from the server, a handshake over its time limit) it logs a warning with the cause.
// Limits: the inbound buffer bounds the size of one incoming frame (a bigger one ends the
// connection with status 1009) and the bytes waiting in the inbound queue (reading pauses until
// the queue is drained); the outbound buffer bounds the bytes waiting to be sent; the queue limit
// bounds the number of frames waiting in each direction.
//
// wss:// verifies the server's certificate against the system store (plus an optional CA file)
// and checks that it names the host; a certificate that fails either check ends the connection.

#include "engine/net/net_error.hpp"

#include <memory>
#include <string>
#include <string_view>

namespace engine {

class WebSocketClient {
public:
    enum class State { Connecting, Open, Closing, Closed };

    static constexpr int DEFAULT_BUFFER_SIZE = 65536;
    static constexpr int DEFAULT_MAX_QUEUED_PACKETS = 2048;

    // The limits of one connection (see above).
    struct Limits {
        int inbound { DEFAULT_BUFFER_SIZE };
        int outbound { DEFAULT_BUFFER_SIZE };
        int queued { DEFAULT_MAX_QUEUED_PACKETS };
        double handshake_timeout { 10.0 }; // seconds; 0 means no limit
    };

    // A close reason cut to the 123 bytes a close frame carries, never inside a UTF-8 sequence
    // (the peer would reject the frame as invalid text).
    static std::string cut_close_reason(std::string_view reason);

    WebSocketClient();
    ~WebSocketClient();
    WebSocketClient(const WebSocketClient&) = delete;
    WebSocketClient& operator=(const WebSocketClient&) = delete;

    // Starts connecting to a ws:// or wss:// address. Returns NET_OK when the attempt started
    // (the state is then Connecting), NET_ERR_BAD_ADDRESS at once for a malformed address and
    // NET_ERR_BUSY unless the client is closed; on an error the state stays Closed.
    int connect_to_url(std::string_view url);

    // Runs every read, write and handshake step that is ready. Never blocks.
    void poll();

    State ready_state() const;

    // Frames received and not yet taken, and the oldest of them (empty when none waits).
    int available_packet_count() const;
    std::string get_packet();

    // Queues one text frame. NET_OK, or NET_ERR_NOT_OPEN / NET_ERR_TOO_LARGE /
    // NET_ERR_BUFFER_FULL / NET_ERR_QUEUE_FULL; a refused frame is not queued.
    int send_text(std::string_view text);

    // Starts the closing handshake with the status and reason (reason cut to the 123 bytes a
    // close frame can carry). Frames queued before it still leave first. While connecting, the
    // attempt is abandoned and the state becomes Closed at once.
    void close(int code = 1000, std::string_view reason = {});

    // Status and reason of the close frame the peer sent; -1 and empty when the connection
    // ended without one (refused, dropped, failed) or has not ended.
    int close_code() const;
    std::string close_reason() const;
    // Why the last connection ended when it did not end with a close handshake (English,
    // for logs); empty otherwise.
    std::string last_error() const;

    // Limits take effect at the next connect_to_url. Values are clamped to sane ranges.
    void set_inbound_buffer_size(int bytes);
    void set_outbound_buffer_size(int bytes);
    void set_max_queued_packets(int count);
    int inbound_buffer_size() const;
    int outbound_buffer_size() const;
    int max_queued_packets() const;

    // Time allowed for TCP connect plus TLS and WebSocket handshakes; 0 means no limit.
    void set_handshake_timeout(double seconds);
    // A PEM file of certificates trusted for wss:// in addition to the system store (tests use
    // a CA made on the spot). Empty restores the system store alone.
    void set_ca_file(std::string path);

    // Bytes queued for sending and not yet written to the socket.
    int outbound_buffered_amount() const;

private:
    struct Impl;
    Limits _next_limits; // taken by the next connect_to_url
    std::unique_ptr<Impl> _impl;
};

const char* to_string(WebSocketClient::State state);

} // namespace engine
