#pragma once
// The server logs from several threads; these serialise the lines so that a sink
// (a test's log capture, for one) never sees two at once.

#include "server/server_options.hpp"

#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace server::slog {

void print(std::string_view line);
void warn(std::string_view line);
void error(std::string_view line);
void debug(std::string_view line);

// Lines that outside clients can cause (refusals, closes, bad frames) go through this, so a
// flood of them cannot flood the log: at most per_minute lines of each kind per minute; the
// ones held back are counted and reported with the next line of that kind that gets through,
// or by report_held() (the server calls it once a minute and as it stops), so an incident's
// size is in the log.
class Limited {
public:
    Limited(int per_minute, std::function<Clock::time_point()> now);
    void print(std::string_view kind, std::string_view line);
    void warn(std::string_view kind, std::string_view line);
    // One line for each kind with lines held back since they were last told, as
    // "[server] ... and 245 more connections ended as not reading".
    void report_held();
    // What the lines of a kind tell, for that report ("connections ended as not reading").
    static std::string describe(std::string_view kind);

private:
    // The line as it should be logged, or empty when it is held back.
    std::string admit(std::string_view kind, std::string_view line);
    struct Kind {
        Clock::time_point minute_start {};
        int lines { 0 };
        int held_back { 0 };
    };
    int _per_minute;
    std::function<Clock::time_point()> _now;
    std::mutex _mutex;
    std::map<std::string, Kind, std::less<>> _kinds;
};

} // namespace server::slog
