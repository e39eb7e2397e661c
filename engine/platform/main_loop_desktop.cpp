#include "engine/platform/main_loop.hpp"

#include <chrono>
#include <thread>

namespace engine::main_loop {

void run(Frame frame, Settings settings) {
    using clock = std::chrono::steady_clock;
    auto last = clock::now();
    while (true) {
        const auto now = clock::now();
        const double delta = frame_delta(std::chrono::duration<double>(now - last).count(), settings.fixed_step);
        last = now;
        if (!frame(delta)) break;
        if (settings.pace) {
            const auto spent = clock::now() - now;
            const auto budget = std::chrono::microseconds(16667);
            if (spent < budget) std::this_thread::sleep_for(budget - spent);
        }
    }
}

} // namespace engine::main_loop
