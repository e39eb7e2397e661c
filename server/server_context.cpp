#include "server/server_context.hpp"

#include <algorithm>
#include <thread>

namespace server {

int core_count() { return static_cast<int>(std::max(1u, std::thread::hardware_concurrency())); }

ServerContext::ServerContext(ServerOptions opts, ServerHooks test_hooks, ClassTable table)
    : options(std::move(opts))
    , hooks(std::move(test_hooks))
    , db(options.db_path, static_cast<size_t>(std::max(1, options.db_queue)))
    , classes(std::move(table))
    , auth(AuthLimits::from(options), hooks.now)
    , message_rate(options.messages_per_second, options.message_burst,
                   static_cast<size_t>(std::max(16, options.limiter_entries)), hooks.now)
    , hashing(options.hash_threads > 0 ? options.hash_threads : core_count(),
              static_cast<size_t>(std::max(1, options.hash_queue)))
    , log(options.warnings_per_minute, hooks.now) {}

} // namespace server
