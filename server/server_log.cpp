#include "server/server_log.hpp"

#include "engine/core/log.hpp"

#include <fmt/format.h>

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

Limited::Limited(int per_minute, std::function<Clock::time_point()> now)
    : _per_minute(std::max(1, per_minute))
    , _now(now ? std::move(now) : [] { return Clock::now(); }) {}

std::string Limited::admit(std::string_view kind, std::string_view line) {
    const auto now = _now();
    std::lock_guard lock(_mutex);
    auto it = _kinds.find(kind);
    if (it == _kinds.end()) it = _kinds.emplace(std::string(kind), Kind { now, 0, 0 }).first;
    Kind& k = it->second;
    if (now - k.minute_start >= std::chrono::minutes(1)) {
        k.minute_start = now;
        k.lines = 0;
    }
    if (k.lines >= _per_minute) {
        ++k.held_back;
        return {};
    }
    ++k.lines;
    std::string out(line);
    if (k.held_back > 0) {
        out += fmt::format(" ({} more like this held back)", k.held_back);
        k.held_back = 0;
    }
    return out;
}

void Limited::print(std::string_view kind, std::string_view line) {
    if (auto out = admit(kind, line); !out.empty()) slog::print(out);
}

void Limited::warn(std::string_view kind, std::string_view line) {
    if (auto out = admit(kind, line); !out.empty()) slog::warn(out);
}

} // namespace server::slog
