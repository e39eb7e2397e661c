#pragma once
// Console logging: plain lines, warnings and errors, and debug lines behind a switch.
// Tests swap the sink to read what was logged.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine::log {

enum class Level { Plain, Warning, Error, Debug };

void print(std::string_view line);
void warn(std::string_view line);
void error(std::string_view line);
void debug(std::string_view line); // dropped unless debug is on

void set_debug(bool on);
bool debug_enabled();

using Sink = std::function<void(Level, std::string_view)>;
// Replaces the console sink; an empty sink restores the console.
void set_sink(Sink sink);

// Collects every line logged while it lives (and still prints them when echo is on).
class Capture {
public:
    explicit Capture(bool echo = false);
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

    struct Line {
        Level level;
        std::string text;
    };
    // A copy: other threads (the stand-in server's) may still be logging into it.
    std::vector<Line> lines() const;
    bool contains(std::string_view fragment) const;
    int count(std::string_view fragment) const;
    void clear();

private:
    std::vector<Line> _lines;
    Sink _previous;
    bool _echo { false };
};

} // namespace engine::log
