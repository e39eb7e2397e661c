#pragma once
// Polling with a deadline instead of fixed sleeps.

#include <chrono>
#include <functional>
#include <thread>

namespace testkit {

// Calls step() until it returns true or the time runs out; returns the last result.
inline bool wait_until(const std::function<bool()>& step, double seconds = 5.0) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (true) {
        if (step()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
}

} // namespace testkit
