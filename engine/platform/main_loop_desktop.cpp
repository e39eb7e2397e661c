/*
 * Runs frames on the calling thread until one returns false, giving each the time since the
 * previous one started and sleeping off what is left of the minimum.
 */
#include "engine/platform/main_loop.hpp"

#include <chrono>
#include <cmath>
#include <thread>

namespace engine::main_loop {

void run(Frame frame, Settings settings) {
    using clock = std::chrono::steady_clock;
    auto last = clock::now();
    while (true) {
        const auto now = clock::now();
        const double delta =
            frame_delta(std::chrono::duration<double>(now - last).count(), settings.fixed_step);
        last = now;
        if (!frame(delta)) break;
        const double least = settings.min_frame_seconds ? settings.min_frame_seconds() : 0.0;
        if (least > 0 && std::isfinite(least)) {
            const auto budget =
                std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(least));
            // Counted from the frame's start: with a 0.010 s minimum, 0.004 s of work leaves 0.006
            // s to sleep.
            const auto spent = clock::now() - now;
            if (spent < budget) std::this_thread::sleep_for(budget - spent);
        }
    }
}

} // namespace engine::main_loop
