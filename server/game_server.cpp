#include "server/game_server.hpp"

#include "server/server_context.hpp"
#include "server/server_log.hpp"
#include "server/ws_connection.hpp"

#include <algorithm>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/thread_pool.hpp>
#include <chrono>
#include <fmt/format.h>
#include <thread>
#include <vector>

namespace server {
namespace {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

int worker_count(int wanted) {
    if (wanted > 0) return std::min(wanted, 64);
    return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 2u, 8u));
}

} // namespace

struct GameServer::Impl {
    explicit Impl(int workers)
        : pool(static_cast<size_t>(workers)) {}

    // Order matters for destruction: connections (owned by the io_context's handlers)
    // hold sessions whose strands and timers live in the pool, and both use the context.
    std::unique_ptr<ServerContext> ctx;
    asio::thread_pool pool;
    asio::io_context ioc;
    std::unique_ptr<tcp::acceptor> acceptor;
    std::vector<std::thread> io_threads;
    uint16_t port { 0 };
    bool running { false };

    void accept_next() {
        acceptor->async_accept(
            asio::make_strand(ioc), [this](boost::system::error_code ec, tcp::socket socket) {
                if (ec == asio::error::operation_aborted || !acceptor->is_open()) return;
                if (!ec && ctx->connections >= ctx->options.max_connections) {
                    slog::warn("[server] connection limit reached; refusing a new connection");
                    boost::system::error_code ignored;
                    socket.close(ignored);
                } else if (!ec) {
                    start_ws_connection(std::move(socket), *ctx, pool);
                } else
                    slog::warn(fmt::format("[server] accept failed: {}", ec.message()));
                accept_next();
            });
    }
};

GameServer::GameServer(ServerOptions options)
    : _options(std::move(options)) {}

GameServer::~GameServer() { stop(); }

bool GameServer::start() {
    if (_impl) return _impl->running;
    auto impl = std::make_unique<Impl>(worker_count(_options.worker_threads));
    try {
        impl->ctx = std::make_unique<ServerContext>(_options, _options.db_path,
                                                    ClassTable::load(_options.content_dir));
    } catch (const std::exception& e) {
        slog::error(fmt::format("[server] {}", e.what()));
        return false;
    }

    boost::system::error_code ec;
    auto address = asio::ip::make_address(_options.address, ec);
    if (ec) {
        slog::error(fmt::format("[server] bad listen address '{}': {}", _options.address, ec.message()));
        return false;
    }
    tcp::endpoint endpoint(address, _options.port);
    impl->acceptor = std::make_unique<tcp::acceptor>(impl->ioc);
    impl->acceptor->open(endpoint.protocol(), ec);
    if (!ec) impl->acceptor->set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec) impl->acceptor->bind(endpoint, ec);
    if (!ec) impl->acceptor->listen(asio::socket_base::max_listen_connections, ec);
    if (ec) {
        slog::error(fmt::format("[server] cannot listen on {}:{}: {}", _options.address, _options.port,
                                ec.message()));
        return false;
    }
    impl->port = impl->acceptor->local_endpoint().port();
    impl->accept_next();
    const int io_threads = std::clamp(_options.io_threads, 1, 16);
    for (int i = 0; i < io_threads; ++i)
        impl->io_threads.emplace_back([io = &impl->ioc] { io->run(); });
    impl->running = true;
    _impl = std::move(impl);
    slog::print(fmt::format("listening on {}", url()));
    return true;
}

void GameServer::stop() {
    if (!_impl) return;
    if (_impl->running) {
        // Stop taking connections, tell every client the server is going away (1001), and
        // give the close handshakes a moment before the threads stop.
        asio::post(_impl->ioc, [impl = _impl.get()] {
            boost::system::error_code ignored;
            impl->acceptor->close(ignored);
        });
        _impl->ctx->live.close_all(1001, "server shutting down");
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(250);
        while (_impl->ctx->connections > 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        _impl->ioc.stop();
        for (auto& t : _impl->io_threads)
            t.join();
        _impl->pool.stop();
        _impl->pool.join();
        slog::print("[server] stopped");
    }
    _impl.reset();
}

bool GameServer::running() const { return _impl && _impl->running; }

uint16_t GameServer::port() const { return _impl ? _impl->port : 0; }

std::string GameServer::url() const {
    std::string host =
        _options.address.find(':') != std::string::npos ? "[" + _options.address + "]" : _options.address;
    return fmt::format("ws://{}:{}/ws", host, port());
}

size_t GameServer::online_accounts() const { return _impl && _impl->ctx ? _impl->ctx->sessions.size() : 0; }

} // namespace server
