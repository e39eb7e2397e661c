/*
 * Builds the state that the connections and sessions of one server share, handing settings, test
 * clock and warning log to the parts that need them. The world comes last, and the limit tables
 * call back into table_full when they fill.
 */
#include "server/server_context.hpp"

#include "server/world_store.hpp"

#include <algorithm>
#include <fmt/format.h>
#include <thread>

namespace server {

// hardware_concurrency() may return 0 when the count is unknown.
int core_count() { return static_cast<int>(std::max(1u, std::thread::hardware_concurrency())); }

// Members are built in declaration order, so options and hooks are ready before the others read
// them. Sizes are clamped before the cast to size_t, where -1 would become a huge number.
ServerContext::ServerContext(ServerOptions opts, ServerHooks test_hooks, ClassTable table)
    : options(std::move(opts))
    , hooks(std::move(test_hooks))
    , db(options.db_path, static_cast<size_t>(std::max(1, options.db_queue)), hooks.before_write)
    , classes(std::move(table))
    , log(options.warnings_per_minute, hooks.now)
    , auth(AuthLimits::from(options), hooks.now, [this] { table_full("attempt counters"); })
    , message_rate(options.messages_per_second, options.message_burst,
                   static_cast<size_t>(std::max(16, options.limiter_entries)), hooks.now,
                   [this] { table_full("message rates"); })
    , hashing(options.hash_threads > 0 ? options.hash_threads : core_count(),
              static_cast<size_t>(std::max(1, options.hash_queue)), options.hash_nice,
              static_cast<size_t>(std::max(0, options.hash_reserve))) {
    // The loop holds on to this store, which is declared before world and so is destroyed after
    // it.
    world_store = std::make_unique<DatabaseWorldStore>(db, log);
    world::WorldOptions w;
    w.now = hooks.now;
    w.services = world::ServiceTables::load(options.content_dir);
    w.gm_names = options.gm_names;
    w.creator_names = options.creator_names;
    world = std::make_unique<world::WorldLoop>(world::WorldContent::load(options.content_dir), classes,
                                               *world_store, std::move(w));
}

void ServerContext::table_full(const char* what) {
    log.warn("limiter-full",
             fmt::format("[server] the table of {} is full ({} entries); the least recently used "
                         "go",
                         what, options.limiter_entries));
}

} // namespace server
