#pragma once
// Settings of one server instance; main.cpp fills them from the command line,
// tests fill them directly (port 0, a temp database, cheap hashing).

#include <cstdint>
#include <string>

namespace server {

struct ServerOptions {
    std::string address { "127.0.0.1" };
    uint16_t port { 8080 }; // 0 picks a free port; GameServer::port() tells which
    std::string db_path { "vandor-server.db" };
    std::string content_dir { "." }; // holds data/classes.json
    int pbkdf2_iterations { 600000 };
    int login_failure_delay_ms { 1000 }; // first failed login; doubles per failure
    int max_login_failure_delay_ms { 8000 };
    int io_threads { 1 };
    int worker_threads { 0 }; // 0: one per core, at most 8
    int max_characters_per_account { 8 };
    int max_connections { 1024 }; // past this, new connections are closed at once
};

} // namespace server
