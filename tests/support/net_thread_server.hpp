#pragma once
// The listening half of the loopback test servers: a TCP listener on 127.0.0.1 with an
// ephemeral port, an accept thread, and one thread per connection. stop() wakes every blocked
// accept, read and write (by shutting the sockets down) and joins all threads.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace testkit {

class ThreadServer {
public:
    // Runs on the connection's thread with a socket descriptor it owns and must close.
    using Handler = std::function<void(int fd)>;

    explicit ThreadServer(Handler handler);
    ~ThreadServer();
    ThreadServer(const ThreadServer&) = delete;
    ThreadServer& operator=(const ThreadServer&) = delete;

    void stop();
    uint16_t port() const;
    bool stopping() const;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

// A loopback port on which nothing listens, for refused connections: the socket stays bound
// (never listening) for as long as this lives, so no other test can take the port meanwhile.
class RefusingPort {
public:
    RefusingPort();
    ~RefusingPort();
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;
    uint16_t port() const { return _port; }
    std::string url() const; // ws://127.0.0.1:PORT/ws

private:
    int _fd { -1 };
    uint16_t _port { 1 };
};

// "<scheme>://<host>:<port><path>", the address of one of the loopback test servers.
inline std::string loopback_url(std::string_view scheme, std::string_view host, uint16_t port,
                                std::string_view path) {
    return std::string(scheme) + "://" + std::string(host) + ":" + std::to_string(port) + std::string(path);
}

} // namespace testkit
