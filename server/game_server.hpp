#pragma once
// The stand-in game server, embeddable: start() binds and runs it on its own threads,
// port() tells the bound port (useful with port 0), stop() ends it. Tests and the
// client's end-to-end runs start it in-process; main.cpp wraps it as vandor-server.

#include "server/server_options.hpp"

#include <cstdint>
#include <memory>
#include <string>

namespace server {

class GameServer {
public:
    explicit GameServer(ServerOptions options);
    ~GameServer();
    GameServer(const GameServer&) = delete;
    GameServer& operator=(const GameServer&) = delete;

    // Opens the database, reads the classes, binds and starts serving. False (logged)
    // when the database cannot be opened or the address cannot be bound.
    bool start();
    // Stops accepting, drops every connection and joins the threads. Idempotent.
    void stop();

    bool running() const;
    uint16_t port() const;
    // ws://address:port/ws
    std::string url() const;
    const ServerOptions& options() const { return _options; }
    // Accounts logged in right now.
    size_t online_accounts() const;

private:
    struct Impl;
    ServerOptions _options;
    std::unique_ptr<Impl> _impl;
};

} // namespace server
