#pragma once
// The stand-in game server, embeddable: start() binds and runs it on its own threads,
// port() tells the bound port (useful with port 0), stop() ends it. Tests and the
// client's end-to-end runs start it in-process; main.cpp wraps it as vandor-server.
//
// Threads: the network threads run every socket (one strand per connection); the worker
// pool runs the sessions' protocol work and storage reads; the hash pool runs password
// hashing and nothing else; one writer thread runs every database write. See README.md.

#include "server/server_options.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace server {
namespace world {
class World;
}

// What the server holds right now, for tests and measurements.
struct ServerStats {
    int connections { 0 };
    int handshakes { 0 };
    int64_t send_queue_bytes { 0 }; // waiting to be sent, over all connections
    int64_t recv_queue_bytes { 0 }; // waiting to be handled, over all sessions
    size_t hashes_queued { 0 };
    size_t writes_queued { 0 };
    size_t limiter_entries { 0 };
    int64_t longest_world_tick_us { 0 }; // the slowest world tick so far
    uint64_t world_ticks { 0 };
};

class GameServer {
public:
    explicit GameServer(ServerOptions options, ServerHooks hooks = {});
    ~GameServer();
    GameServer(const GameServer&) = delete;
    GameServer& operator=(const GameServer&) = delete;

    // Opens the database, reads the classes, binds and starts serving. False (logged)
    // when the database cannot be opened or the address cannot be bound.
    bool start();
    // Stops accepting, closes every connection, drops queued hashing, writes what is queued
    // for the database and joins the threads. Idempotent.
    void stop();

    bool running() const;
    uint16_t port() const;
    // ws://address:port/ws
    std::string url() const;
    const ServerOptions& options() const { return _options; }
    // Accounts logged in right now.
    size_t online_accounts() const;
    ServerStats stats() const;
    // Runs work on the world's thread (tests set up what they need through it); false when the
    // server is not running.
    bool post_to_world(std::function<void(world::World&)> work);

private:
    struct Impl;
    ServerOptions _options;
    ServerHooks _hooks;
    std::unique_ptr<Impl> _impl;
};

} // namespace server
