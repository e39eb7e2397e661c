#pragma once
// What every session of one server shares.

#include "server/account_sessions.hpp"
#include "server/class_table.hpp"
#include "server/database.hpp"
#include "server/server_options.hpp"

#include <atomic>

namespace server {

struct ServerContext {
    ServerContext(ServerOptions opts, const std::string& db_path, ClassTable table)
        : options(std::move(opts))
        , db(db_path)
        , classes(std::move(table)) { }

    ServerOptions options;
    Database db;
    ClassTable classes;
    AccountSessions sessions;
    std::atomic<int> connections { 0 };
};

} // namespace server
