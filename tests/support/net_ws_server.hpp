#pragma once
// A loopback WebSocket server for tests: listens on 127.0.0.1 with an ephemeral port, serves
// each connection on its own thread, echoes text frames unless told otherwise, and records what
// it saw. stop() (or the destructor) cuts every connection and joins the threads.
//
//   testkit::WsTestServer server;                 // echo
//   client.connect_to_url(server.url());          // ws://127.0.0.1:<port>/ws
//
//   testkit::WsTestServer::Options o;
//   o.on_message = [](const std::string& m) { return testkit::WsTestServer::Reply::close(4000, "bye", {m});
//   };

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace testkit {

class WsTestServer {
public:
    // What the server does after the handshake or after a received frame.
    struct Reply {
        std::vector<std::string> frames; // sent in order, as text frames
        int close_code = 0;              // not 0: then start the closing handshake with this status
        std::string close_reason;
        bool drop = false; // then cut the TCP connection without a close frame

        static Reply send(std::vector<std::string> frames) {
            Reply r;
            r.frames = std::move(frames);
            return r;
        }
        static Reply close(int code, std::string reason, std::vector<std::string> before = {}) {
            Reply r = send(std::move(before));
            r.close_code = code;
            r.close_reason = std::move(reason);
            return r;
        }
        static Reply cut(std::vector<std::string> before = {}) {
            Reply r = send(std::move(before));
            r.drop = true;
            return r;
        }
    };
    using OnOpen = std::function<Reply()>;
    using OnMessage = std::function<Reply(const std::string& frame)>;

    struct Options {
        std::string cert_pem; // both set: the server speaks TLS (wss://)
        std::string key_pem;
        // Both run on the connection's thread (several at once with several clients).
        OnOpen on_open;       // default: nothing
        OnMessage on_message; // default: echo the frame
        // Largest frame the server accepts; a bigger one ends the connection with 1009.
        size_t max_frame = 64 * 1024 * 1024;
        // A reply's frames leave in one write, as a busy server's do (benchmarks of the client:
        // otherwise the server's write a frame is what they measure).
        bool frames_in_one_write = false;
    };

    WsTestServer();
    explicit WsTestServer(Options options);
    ~WsTestServer();
    WsTestServer(const WsTestServer&) = delete;
    WsTestServer& operator=(const WsTestServer&) = delete;

    void stop();

    uint16_t port() const;
    // ws://127.0.0.1:<port><path>, wss:// when TLS is on.
    std::string url(std::string_view path = "/ws") const;
    // The same with "localhost" as the host.
    std::string url_localhost(std::string_view path = "/ws") const;

    // Every frame received, over all connections, in order.
    std::vector<std::string> received() const;
    int connection_count() const;    // handshakes completed
    int open_connections() const;    // sessions still running
    std::string last_target() const; // request target of the latest handshake
    // Status and reason of the close frame the client sent on the latest connection that
    // ended; -1 and empty when it ended without one or none ended yet.
    int last_close_code() const;
    std::string last_close_reason() const;
    int ended_connections() const;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

} // namespace testkit
