/*
 * Writes log lines one at a time through the engine's log, and limits those that clients can
 * cause. The free functions share one mutex around the sink; Limited keeps its counts under its
 * own mutex and lets go of it before it logs, so the two are never held together.
 */
#include "server/server_log.hpp"

#include "engine/core/log.hpp"

#include <fmt/format.h>
#include <utility>
#include <vector>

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

// Checked before the lock, so a debug line that is switched off costs no wait.
void debug(std::string_view line) {
    if (!engine::log::debug_enabled()) return;
    std::lock_guard lock(g_mutex);
    engine::log::debug(line);
}

// At least one line of each kind passes per minute, whatever the setting; without a clock,
// steady_clock is used.
Limited::Limited(int per_minute, std::function<Clock::time_point()> now)
    : _per_minute(std::max(1, per_minute))
    , _now(now ? std::move(now) : [] { return Clock::now(); }) {}

// The minute starts with a line, not on the clock's minute. With a limit of 60 and 100 lines in
// one minute, 60 pass and 40 are counted; the first line after that minute ends with "(40 more
// like this held back)".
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

std::string Limited::describe(std::string_view kind) {
    static const std::map<std::string, std::string, std::less<>> told = {
        { "accept", "accepts failed" },
        { "auth", "authentications refused" },
        { "busy", "logins and sign-ups turned away as busy" },
        { "close", "connections ended" },
        { "close-handshake", "connections ended before the upgrade" },
        { "close-limit", "connections ended by a limit" },
        { "connect", "clients connected" },
        { "db-full", "requests turned away with the database writer full" },
        { "frame", "frames dropped" },
        { "limiter-full", "times a limit's table was full" },
        { "lockout", "lockouts started" },
        { "not-reading", "connections ended as not reading" },
        { "refused", "connections refused" },
        { "save", "saves with fields refused" },
        { "signup", "sign-ups refused by the sign-up limit" },
        { "world-queue", "messages dropped with the world's queue full" },
    };
    auto it = told.find(kind);
    return it != told.end() ? it->second : fmt::format("lines of the kind '{}'", kind);
}

// Takes and zeroes the counts under the lock, then logs without it, so no count is told twice. The
// minute and its line count stay as they are: a report does not let more lines through.
void Limited::report_held() {
    std::vector<std::pair<std::string, int>> held;
    {
        std::lock_guard lock(_mutex);
        for (auto& [kind, k] : _kinds)
            if (k.held_back > 0) held.emplace_back(kind, std::exchange(k.held_back, 0));
    }
    for (const auto& [kind, n] : held)
        slog::warn(fmt::format("[server] ... and {} more {}", n, describe(kind)));
}

void Limited::print(std::string_view kind, std::string_view line) {
    if (auto out = admit(kind, line); !out.empty()) slog::print(out);
}

void Limited::warn(std::string_view kind, std::string_view line) {
    if (auto out = admit(kind, line); !out.empty()) slog::warn(out);
}

} // namespace server::slog
