#include "engine/core/timer.hpp"

#include "engine/core/scene_tree.hpp"

namespace engine {

void Timer::start(double wait_time) {
    if (wait_time > 0) _wait_time = wait_time;
    _left = _wait_time;
    _running = true;
}

void Timer::ready() {
    if (_autostart && !_running) start();
}

void Timer::process(double delta) {
    if (!_running) return;
    double dt = _real_time && tree() ? tree()->last_real_delta() : delta;
    _left -= dt;
    if (_left > 1e-9) return;
    if (_one_shot) {
        _running = false;
    } else {
        // Keep the phase: a late frame does not push later timeouts back.
        _left += _wait_time;
        if (_left <= 0) _left = _wait_time;
    }
    timeout.emit();
}

} // namespace engine
