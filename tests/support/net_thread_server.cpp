/*
 * Accepts loopback connections on one thread and runs the handler for each on a thread of its own.
 * Every connection has two descriptors for the same socket: the handler owns one, and the other
 * stays in a shared set through which stop() can shut the socket down. A mutex guards that set and
 * the list of threads. Shutdown goes from the listener to the accept thread and then to the
 * connections, so that none can be added after they are collected.
 */
#include "support/net_thread_server.hpp"

#include <arpa/inet.h>
#include <atomic>
#include <list>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <set>
#include <stdexcept>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace testkit {

struct ThreadServer::Impl {
    Handler handler;
    int listen_fd = -1;
    uint16_t port = 0;
    std::atomic<bool> stopping { false };
    std::thread accept_thread;
    std::mutex mutex;
    std::set<int> live; // descriptors kept open here so stop() can shut them down
    // Finished threads stay in the list until stop() joins them.
    std::list<std::thread> threads;

    void accept_loop() {
        while (!stopping) {
            int fd = ::accept(listen_fd, nullptr, nullptr);
            if (fd < 0) {
                if (stopping) break;
                // These errors concern a single call or connection, so accepting goes on; others
                // end the loop.
                if (errno == EINTR || errno == ECONNABORTED) continue;
                break;
            }
            int one = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            std::lock_guard lock(mutex);
            // Checked again under the lock, since stop() may have begun while accept() was
            // returning this connection.
            if (stopping) {
                ::close(fd);
                break;
            }
            int own = ::dup(fd);
            // Entered before the thread starts, so its erase at the end finds the entry.
            live.insert(fd);
            threads.emplace_back([this, fd, own] {
                handler(own);
                // Erasing and closing happen under one lock; otherwise stop() could shut down a
                // descriptor number already reused for something else.
                std::lock_guard lock(mutex);
                live.erase(fd);
                ::close(fd);
            });
        }
    }
};

ThreadServer::ThreadServer(Handler handler)
    : _impl(std::make_unique<Impl>()) {
    Impl& m = *_impl;
    m.handler = std::move(handler);
    m.listen_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m.listen_fd < 0) throw std::runtime_error("test server: socket");
    int one = 1;
    ::setsockopt(m.listen_fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, which getsockname() reads back below.
    addr.sin_port = 0;
    if (::bind(m.listen_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(m.listen_fd, 128) != 0) {
        ::close(m.listen_fd);
        throw std::runtime_error("test server: bind/listen");
    }
    socklen_t len = sizeof addr;
    ::getsockname(m.listen_fd, reinterpret_cast<sockaddr*>(&addr), &len);
    m.port = ntohs(addr.sin_port);
    // Started last, because the loop uses the listening descriptor at once.
    m.accept_thread = std::thread([&m] { m.accept_loop(); });
}

ThreadServer::~ThreadServer() { stop(); }

// Not to be called from a handler, whose own thread would be joined here. A repeated call returns
// at once.
void ThreadServer::stop() {
    Impl& m = *_impl;
    if (m.stopping.exchange(true)) return;
    ::shutdown(m.listen_fd, SHUT_RDWR);
    // The shutdown above wakes accept(); the descriptor is closed after the join, so the loop
    // never uses a number that was given away.
    if (m.accept_thread.joinable()) m.accept_thread.join();
    ::close(m.listen_fd);
    std::list<std::thread> threads;
    {
        std::lock_guard lock(m.mutex);
        for (int fd : m.live)
            ::shutdown(fd, SHUT_RDWR);
        // Moved out so that the joins run without the lock, which each connection thread needs in
        // order to finish.
        threads.swap(m.threads);
    }
    for (std::thread& t : threads)
        t.join();
}

// If the socket or the bind fails, the port keeps its default of 1.
RefusingPort::RefusingPort() {
    _fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (_fd < 0) return;
    sockaddr_in addr {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (::bind(_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        ::getsockname(_fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
        _port = ntohs(addr.sin_port);
}

RefusingPort::~RefusingPort() {
    if (_fd >= 0) ::close(_fd);
}

std::string RefusingPort::url() const { return loopback_url("ws", "127.0.0.1", _port, "/ws"); }

uint16_t ThreadServer::port() const { return _impl->port; }

// Already true while stop() is still joining threads.
bool ThreadServer::stopping() const { return _impl->stopping; }

} // namespace testkit
