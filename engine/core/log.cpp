/*
 * Sends every log line through emit(), which hands it to the installed sink or, without one, to
 * the console. One mutex guards the sink, the output and the lines that captures collect. A
 * Capture installs itself as the sink and puts the former one back when it ends.
 */
#include "engine/core/log.hpp"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <utility>

namespace engine::log {
namespace {

// Atomic because debug() reads it without taking the mutex.
std::atomic<bool> g_debug { false };
Sink g_sink;
// The stand-in server logs from several threads; lines must not interleave or race the sink.
std::recursive_mutex g_mutex;

void console(Level level, std::string_view line) {
    FILE* out = level == Level::Plain || level == Level::Debug ? stdout : stderr;
    const char* prefix = level == Level::Warning ? "WARNING: " : level == Level::Error ? "ERROR: " : "";
    // A string_view need not end in a null, so its length is passed along.
    std::fprintf(out, "%s%.*s\n", prefix, static_cast<int>(line.size()), line.data());
    std::fflush(out);
}

void emit(Level level, std::string_view line) {
    // Held while the sink runs; being recursive, it lets a sink log from the same thread without
    // deadlock.
    std::lock_guard lock(g_mutex);
    if (g_sink)
        g_sink(level, line);
    else
        console(level, line);
}

} // namespace

void print(std::string_view line) { emit(Level::Plain, line); }
void warn(std::string_view line) { emit(Level::Warning, line); }
void error(std::string_view line) { emit(Level::Error, line); }
void debug(std::string_view line) {
    if (g_debug) emit(Level::Debug, line);
}

void set_debug(bool on) { g_debug = on; }
bool debug_enabled() { return g_debug; }
void set_sink(Sink sink) {
    std::lock_guard lock(g_mutex);
    g_sink = std::move(sink);
}

Capture::Capture(bool echo)
    : _echo(echo) {
    std::lock_guard lock(g_mutex);
    // Captures nest, so they must end in reverse order of construction. The sink saved here gets
    // no lines meanwhile, as echo prints straight to the console.
    _previous = g_sink;
    g_sink = [this](Level level, std::string_view line) {
        _lines.push_back({ level, std::string(line) });
        if (_echo) console(level, line);
    };
}

Capture::~Capture() {
    std::lock_guard lock(g_mutex);
    g_sink = std::move(_previous);
}

std::vector<Capture::Line> Capture::lines() const {
    std::lock_guard lock(g_mutex);
    return _lines;
}

void Capture::clear() {
    std::lock_guard lock(g_mutex);
    _lines.clear();
}

bool Capture::contains(std::string_view fragment) const { return count(fragment) > 0; }

// Counts matching lines, not occurrences; an empty fragment matches every line.
int Capture::count(std::string_view fragment) const {
    std::lock_guard lock(g_mutex);
    int n = 0;
    for (const auto& l : _lines)
        if (l.text.find(fragment) != std::string::npos) ++n;
    return n;
}

} // namespace engine::log
