#pragma once
// The application's frame loop. The desktop's loops until a frame asks it to stop and then
// returns. The browser's hands the frames to the page (one per display frame; while the tab is
// hidden, a few a second, so the connection keeps being read) and never returns to its caller:
// main() stops where it called run(), its locals stay alive for the frames, and the page goes on.

#include <algorithm>
#include <cmath>
#include <functional>

namespace engine::main_loop {

struct Settings {
    bool fixed_step { false }; // every frame advances exactly 1/60 s
    // The desktop's frames last at least this long, in seconds (asked at every frame; none or 0:
    // as fast as they come). The browser paces its frames itself.
    std::function<double()> min_frame_seconds;
};

// One frame with the seconds it advances; returns false to end the loop.
using Frame = std::function<bool(double delta)>;

void run(Frame frame, Settings settings);

// The step a frame advances: 1/60 s when stepping fixed, else the measured time since the last
// frame, of which a long stall (a debugger, a window drag, a hidden tab) gives at most 0.25 s.
inline double frame_delta(double measured_seconds, bool fixed_step) {
    if (fixed_step) return 1.0 / 60.0;
    if (!std::isfinite(measured_seconds) || measured_seconds < 0) return 0;
    return std::min(measured_seconds, 0.25);
}

} // namespace engine::main_loop
