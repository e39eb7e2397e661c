/*
 * Answers questions about the system and its clocks, opens web addresses and holds the quit
 * request. An address has to pass is_openable_url, is recorded, then goes to the hook if one is
 * set or else to the system's opener. Name override, hook and last address share a mutex; the quit
 * flag and code are atomics.
 */
#include "engine/platform/os.hpp"

#include "engine/core/log.hpp"
#include "engine/platform/os_shell.hpp"

#include <atomic>
#include <chrono>
#include <mutex>

#ifndef VANDOR_VERSION
#define VANDOR_VERSION "0.0.0"
#endif

namespace engine::os {
namespace {

constexpr size_t MAX_URL_LENGTH = 4096;

// Set while the program's globals are initialised; both tick clocks count from it.
const auto g_start = std::chrono::steady_clock::now();
std::mutex g_mutex;
std::optional<std::string> g_os_override;
ShellOpenHook g_shell_hook;
std::string g_last_url;
std::atomic<bool> g_quit { false };
std::atomic<int> g_exit_code { 0 };

} // namespace

std::string os_name() {
    std::lock_guard lock(g_mutex);
    if (g_os_override) return *g_os_override;
#if defined(__ANDROID__)
    return "Android";
#elif defined(__EMSCRIPTEN__)
    return "Web";
#elif defined(__linux__)
    return "Linux";
#elif defined(_WIN32)
    return "Windows";
#elif defined(__APPLE__)
    return "macOS";
#else
    return "Unknown";
#endif
}

void set_os_name_override(std::optional<std::string> name) {
    std::lock_guard lock(g_mutex);
    g_os_override = std::move(name);
}

// Goes through os_name(), as is_web() does, so an override reaches both.
bool is_android() { return os_name() == "Android"; }
bool is_web() { return os_name() == "Web"; }

uint64_t ticks_msec() {
    return uint64_t(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - g_start)
            .count());
}

uint64_t ticks_usec() {
    return uint64_t(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - g_start)
            .count());
}

int64_t unix_time() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

double unix_time_precise() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

std::string app_version() {
    std::string v = VANDOR_VERSION;
    return v.empty() ? "0.0.0" : v;
}

bool is_openable_url(std::string_view url) {
    if (url.size() > MAX_URL_LENGTH) return false;
    std::string_view rest;
    if (url.starts_with("https://"))
        rest = url.substr(8);
    else if (url.starts_with("http://"))
        rest = url.substr(7);
    else
        return false;
    if (rest.empty() || rest.front() == '/') return false; // needs a host
    // Unsigned, so that UTF-8 bytes from 0x80 up pass; as negative chars they would fall under the
    // 0x20 limit.
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7F) return false;
    return true;
}

bool shell_open(std::string_view url) {
    if (!is_openable_url(url)) {
        log::warn("Refused to open address: " + std::string(url.substr(0, 200)));
        return false;
    }
    // The hook is copied and then called outside the lock, because g_mutex is not recursive and a
    // hook that asks for last_shell_open() would deadlock.
    ShellOpenHook hook;
    {
        std::lock_guard lock(g_mutex);
        g_last_url = std::string(url);
        hook = g_shell_hook;
    }
    return hook ? hook(std::string(url)) : detail::open_with_system(std::string(url));
}

void set_shell_open_hook(ShellOpenHook hook) {
    std::lock_guard lock(g_mutex);
    g_shell_hook = std::move(hook);
    // A change of hook starts with an empty record.
    g_last_url.clear();
}

const std::string& last_shell_open() {
    std::lock_guard lock(g_mutex);
    return g_last_url;
}

void request_quit(int code) {
    // The code is stored before the flag, so whoever sees the flag set finds the code already in
    // place.
    g_exit_code = code;
    g_quit = true;
}

bool quit_requested() { return g_quit; }
int exit_code() { return g_exit_code; }

void clear_quit_request() {
    g_quit = false;
    g_exit_code = 0;
}

} // namespace engine::os
