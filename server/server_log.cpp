#include "server/server_log.hpp"

#include "engine/core/log.hpp"

#include <mutex>

namespace server::slog {
namespace {
std::mutex g_mutex;
}

void print(std::string_view line) {
    std::lock_guard lock(g_mutex);
    engine::log::print(line);
}

void warn(std::string_view line) {
    std::lock_guard lock(g_mutex);
    engine::log::warn(line);
}

void error(std::string_view line) {
    std::lock_guard lock(g_mutex);
    engine::log::error(line);
}

void debug(std::string_view line) {
    if (!engine::log::debug_enabled()) return;
    std::lock_guard lock(g_mutex);
    engine::log::debug(line);
}

} // namespace server::slog
