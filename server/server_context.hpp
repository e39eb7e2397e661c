#pragma once
// What every connection and session of one server shares.

#include "server/account_sessions.hpp"
#include "server/address_limits.hpp"
#include "server/auth_limiter.hpp"
#include "server/class_table.hpp"
#include "server/database.hpp"
#include "server/hash_pool.hpp"
#include "server/server_log.hpp"
#include "server/server_options.hpp"
#include "server/world/world_loop.hpp"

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

// Hardware threads, at least 1.
int core_count();

struct ServerContext {
    ServerContext(ServerOptions opts, ServerHooks test_hooks, ClassTable table);

    ServerOptions options;
    ServerHooks hooks;
    Database db;
    ClassTable classes;
    AccountSessions sessions;
    slog::Limited log;
    AuthLimiter auth;
    MessageRate message_rate;
    AddressCounter connections_per_address;
    AddressCounter handshakes_per_address;
    AddressCounter hashes_per_address;
    AddressCounter hashes_per_name; // by account name, lower case
    HashPool hashing;
    ConnectionSet live;
    // The world, with the store of its writes; started by the server, stopped before the
    // database so that what it writes on the way out is written.
    std::unique_ptr<world::WorldStore> world_store;
    std::unique_ptr<world::WorldLoop> world;

    std::atomic<int> connections { 0 }; // accepted and not yet ended, handshakes included
    std::atomic<int> handshakes { 0 };  // of those, not yet upgraded
    std::atomic<int64_t> send_queue_bytes { 0 };
    std::atomic<int64_t> recv_queue_bytes { 0 };

private:
    void table_full(const char* what);
};

} // namespace server
