/*
 * Builds the server's parts, runs them on their threads and takes them down in a fixed order.
 * start() assembles everything in a local Impl and moves it to _impl only once the server is
 * serving, so after a failed start _impl is still empty and start() can be tried again. From then
 * on accept_next() hands each new socket to admit_connection(). stop() ends the sources of work
 * before what they use: network, worker pool, world, then the database writer. No lock guards
 * _impl, so the caller must keep start() and stop() from overlapping other calls.
 */
#include "server/game_server.hpp"

#include "server/server_context.hpp"
#include "server/server_log.hpp"
#include "server/ws_connection.hpp"

#include <algorithm>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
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

// Only a configured count is capped: worker_threads 100 gives 64, while 0 or less on 16 cores
// gives the automatic 8.
int thread_count(int wanted, int automatic, int cap) {
    return wanted > 0 ? std::min(wanted, cap) : automatic;
}

} // namespace

struct GameServer::Impl {
    explicit Impl(int workers)
        : pool(static_cast<size_t>(workers)) {}

    // Order matters for destruction: connections (owned by the io_context's handlers) and
    // sessions (owned by the pool's) refer to the context, so it goes last.
    std::unique_ptr<ServerContext> ctx;
    asio::thread_pool pool;
    // Declared ahead of the acceptor and the timer, which refer to it and so must be destroyed
    // first.
    asio::io_context ioc;
    std::unique_ptr<tcp::acceptor> acceptor;
    std::unique_ptr<asio::steady_timer> held_report;
    std::vector<std::thread> io_threads;
    uint16_t port { 0 };
    bool running { false };

    void accept_next() {
        acceptor->async_accept(
            asio::make_strand(ioc), [this](boost::system::error_code ec, tcp::socket socket) {
                // An accept that had already succeeded when the acceptor was closed arrives
                // without an error, hence the second test.
                if (ec == asio::error::operation_aborted || !acceptor->is_open()) return;
                if (!ec)
                    admit_connection(std::move(socket), *ctx, pool);
                else
                    ctx->log.warn("accept", fmt::format("[server] accept failed: {}", ec.message()));
                accept_next();
            });
    }

    // The lines the warning limit held back are counted in the log once a minute.
    void report_held_every_minute() {
        held_report->expires_after(std::chrono::minutes(1));
        held_report->async_wait([this](boost::system::error_code ec) {
            // Set when stop() cancels the timer, which ends the chain.
            if (ec) return;
            ctx->log.report_held();
            report_held_every_minute();
        });
    }
};

GameServer::GameServer(ServerOptions options, ServerHooks hooks)
    : _options(std::move(options))
    , _hooks(std::move(hooks)) {}

GameServer::~GameServer() { stop(); }

bool GameServer::start() {
    if (_impl) return _impl->running;
    const int cores = core_count();
    auto impl = std::make_unique<Impl>(thread_count(_options.worker_threads, std::clamp(cores, 2, 8), 64));
    try {
        impl->ctx = std::make_unique<ServerContext>(_options, _hooks, ClassTable::load(_options.content_dir));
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
    // A port out of range is pulled in, so 70000 becomes 65535. With 0 the system picks one, which
    // is why the bound port is read back below.
    tcp::endpoint endpoint(address, static_cast<uint16_t>(std::clamp(_options.port, 0, 65535)));
    impl->acceptor = std::make_unique<tcp::acceptor>(impl->ioc);
    impl->acceptor->open(endpoint.protocol(), ec);
    // Each step runs only if those before it succeeded, so ec holds the first failure.
    if (!ec) impl->acceptor->set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec) impl->acceptor->bind(endpoint, ec);
    if (!ec) impl->acceptor->listen(asio::socket_base::max_listen_connections, ec);
    if (ec) {
        slog::error(fmt::format("[server] cannot listen on {}:{}: {}", _options.address, _options.port,
                                ec.message()));
        return false;
    }
    impl->port = impl->acceptor->local_endpoint().port();
    impl->ctx->world->start();
    impl->accept_next();
    impl->held_report = std::make_unique<asio::steady_timer>(impl->ioc);
    impl->report_held_every_minute();
    // Handlers queued on ioc so far run only once these threads call run(); the pending accept and
    // timer keep run() from returning for want of work.
    const int io_threads = thread_count(_options.io_threads, std::clamp(cores / 2, 1, 8), 64);
    for (int i = 0; i < io_threads; ++i)
        impl->io_threads.emplace_back([io = &impl->ioc] { io->run(); });
    impl->running = true;
    _impl = std::move(impl);
    // url() takes the port from _impl, so before the move above it would show 0.
    slog::print(fmt::format("listening on {}", url()));
    return true;
}

void GameServer::stop() {
    if (!_impl) return;
    if (_impl->running) {
        ServerContext& ctx = *_impl->ctx;
        // Stop taking connections, tell every client the server is going away (1001), and
        // give the close handshakes a moment before the threads stop.
        asio::post(_impl->ioc, [impl = _impl.get()] {
            boost::system::error_code ignored;
            impl->acceptor->close(ignored);
            impl->held_report->cancel();
        });
        ctx.live.close_all(1001, "server shutting down");
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(250);
        // Ends early once no connection is left; clients that do not answer cost about 250 ms at
        // most.
        while (ctx.connections > 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // Queued hashing is dropped; only the hashes under way are waited for.
        ctx.hashing.stop();
        // Handlers that have not run stay queued until the io_context is destroyed. Because of the
        // joins below, stop() must not be called from a network thread.
        _impl->ioc.stop();
        for (auto& t : _impl->io_threads)
            t.join();
        // Tasks not yet started are dropped and running ones are waited for, so no pool task is at
        // work when the world stops. The writer has to outlast the world: after ctx.db.stop() a
        // new write is refused.
        _impl->pool.stop();
        _impl->pool.join();
        // Everyone still in the world leaves it; their positions go to the writer.
        ctx.world->stop();
        // Whatever was handed to the writer is written.
        ctx.db.stop();
        // What the warning limit held back since its last report, so the log tells it all.
        ctx.log.report_held();
        slog::print("[server] stopped");
    }
    _impl.reset();
}

bool GameServer::running() const { return _impl && _impl->running; }

uint16_t GameServer::port() const { return _impl ? _impl->port : 0; }

std::string GameServer::url() const {
    // A colon marks an IPv6 address, which needs brackets in a URL to keep its own colons apart
    // from the one before the port.
    std::string host =
        _options.address.find(':') != std::string::npos ? "[" + _options.address + "]" : _options.address;
    return fmt::format("ws://{}:{}/ws", host, port());
}

size_t GameServer::online_accounts() const { return _impl && _impl->ctx ? _impl->ctx->sessions.size() : 0; }

ServerStats GameServer::stats() const {
    ServerStats s;
    if (!_impl || !_impl->ctx) return s;
    const ServerContext& ctx = *_impl->ctx;
    // The figures are read one after another while the server runs, so they need not belong to the
    // same instant.
    s.connections = ctx.connections;
    s.handshakes = ctx.handshakes;
    s.send_queue_bytes = ctx.send_queue_bytes;
    s.recv_queue_bytes = ctx.recv_queue_bytes;
    s.hashes_queued = ctx.hashing.queued();
    s.writes_queued = ctx.db.writes_queued();
    s.limiter_entries = ctx.auth.entries();
    if (ctx.world) {
        s.longest_world_tick_us = ctx.world->longest_tick().count();
        s.world_ticks = ctx.world->ticks();
    }
    return s;
}

bool GameServer::post_to_world(std::function<void(world::World&)> work) {
    if (!_impl || !_impl->ctx || !_impl->ctx->world || !_impl->running) return false;
    // The caller learns only that the work was handed over, not when it has run.
    _impl->ctx->world->post(std::move(work));
    return true;
}

} // namespace server
