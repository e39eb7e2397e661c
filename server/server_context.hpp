#pragma once
// What every session of one server shares.

#include "server/account_sessions.hpp"
#include "server/class_table.hpp"
#include "server/database.hpp"
#include "server/server_options.hpp"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <unordered_map>

namespace server {

// The live connections, so a stopping server can say goodbye to each.
class ConnectionSet {
public:
    using Closer = std::function<void(uint16_t code, const char* reason)>;
    uint64_t add(Closer closer) {
        std::lock_guard lock(_mutex);
        _closers.emplace(++_next, std::move(closer));
        return _next;
    }
    void remove(uint64_t id) {
        std::lock_guard lock(_mutex);
        _closers.erase(id);
    }
    void close_all(uint16_t code, const char* reason) {
        std::lock_guard lock(_mutex);
        for (auto& [id, closer] : _closers)
            closer(code, reason);
    }

private:
    std::mutex _mutex;
    std::unordered_map<uint64_t, Closer> _closers;
    uint64_t _next { 0 };
};

struct ServerContext {
    ServerContext(ServerOptions opts, const std::string& db_path, ClassTable table)
        : options(std::move(opts))
        , db(db_path)
        , classes(std::move(table)) {}

    ServerOptions options;
    Database db;
    ClassTable classes;
    AccountSessions sessions;
    std::atomic<int> connections { 0 };
    ConnectionSet live;
};

} // namespace server
