/*
 * Turns elapsed time into eased progress and drives a tween's steps with it. Tween::step advances
 * the unfinished tweeners of the current step, and Tweener::advance works out delay, progress and
 * easing before calling apply. Callbacks and signals run inside step, so they can change the tween
 * while it is being walked.
 */
#include "engine/core/tween.hpp"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Holds only the ease-in shapes; ease mirrors them for the others. Back dips below zero, about
// -0.088 at t = 0.5, so eased values can leave [0, 1].
float ease_in(float t, Trans trans) {
    switch (trans) {
    case Trans::Linear:
        return t;
    case Trans::Quad:
        return t * t;
    case Trans::Cubic:
        return t * t * t;
    case Trans::Sine:
        return 1.0f - std::cos(t * PI / 2.0f);
    case Trans::Expo:
        // The formula gives about 0.001 at t = 0, so the start is pinned to exactly 0.
        return t <= 0 ? 0.0f : std::pow(2.0f, 10.0f * t - 10.0f);
    case Trans::Back: {
        constexpr float c1 = 1.70158f, c3 = c1 + 1.0f;
        return c3 * t * t * t - c1 * t * t;
    }
    }
    return t;
}

class IntervalTweener : public Tweener {
public:
    explicit IntervalTweener(double d) { _duration = d; }

protected:
    void apply(float) override {}
};

// Its duration stays 0, so the first advance past the delay reaches progress 1 and calls the
// function.
class CallbackTweener : public Tweener {
public:
    explicit CallbackTweener(std::function<void()> fn)
        : _fn(std::move(fn)) {}

protected:
    void apply(float e) override {
        if (e >= 1.0f && _fn) _fn();
    }

private:
    std::function<void()> _fn;
};

} // namespace

float ease(float t, Trans trans, Ease e) {
    t = std::clamp(t, 0.0f, 1.0f);
    // An exact 1 makes the curves end on the target without rounding error.
    if (t >= 1.0f) return 1.0f;
    switch (e) {
    case Ease::In:
        return ease_in(t, trans);
    case Ease::Out:
        return 1.0f - ease_in(1.0f - t, trans);
    case Ease::InOut:
        // With Quad, t = 0.25 gives 0.125 and t = 0.75 gives 0.875; the halves meet at 0.5.
        return t < 0.5f ? ease_in(2.0f * t, trans) * 0.5f : 1.0f - ease_in(2.0f - 2.0f * t, trans) * 0.5f;
    }
    return t;
}

bool Tweener::advance(double dt) {
    _elapsed += dt;
    if (_elapsed + 1e-9 < _delay) return false;
    // Starting waits for the delay to pass, so a getter reads the value current at that moment.
    if (!_started) {
        _started = true;
        start();
    }
    // With delay 0.5 and duration 2, an elapsed time of 1.5 gives t = 0.5.
    double t = _duration <= 0 ? 1.0 : std::min(1.0, (_elapsed - _delay) / _duration);
    if (t > 1.0 - 1e-6) t = 1.0;
    apply(ease(float(t), _trans, _ease));
    return t >= 1.0;
}

Tweener& Tween::tween_interval(double seconds) { return add(std::make_unique<IntervalTweener>(seconds)); }

Tweener& Tween::tween_callback(std::function<void()> fn) {
    return add(std::make_unique<CallbackTweener>(std::move(fn)));
}

bool Tween::step(double game_delta, double real_delta) {
    if (_killed || _finished || (_bound && _owner.expired())) return false;
    if (_paused) return true;
    double dt = (_ignore_time_scale ? real_delta : game_delta) * _speed;
    if (_steps.empty()) {
        _finished = true;
        finished.emit();
        return false;
    }
    while (true) {
        // Everything by index: a callback may add tweeners to this tween, which moves the step
        // lists. Tweeners joining the running step start out not done; the others keep their mark.
        bool all_done = true;
        for (size_t i = 0; i < _steps[_current].size(); ++i) {
            if (_done_in_step.size() <= i) _done_in_step.resize(_steps[_current].size(), false);
            if (_done_in_step[i]) continue;
            if (_steps[_current][i]->advance(dt))
                _done_in_step[i] = true;
            else
                all_done = false;
            if (_killed || (_bound && _owner.expired())) return false; // a callback ended it
        }
        if (!all_done) return true;
        // The next step starts this same frame, so chained callbacks run without a lag.
        dt = 0;
        _done_in_step.clear();
        ++_current;
        if (_current < _steps.size()) continue;

        ++_loops_done;
        loop_finished.emit(_loops_done);
        // loop_finished is emitted for the last lap too, ahead of finished. With three loops, laps
        // one and two rewind below and the third ends the tween.
        if (_loops != 0 && _loops_done >= _loops) {
            _finished = true;
            finished.emit();
            return false;
        }
        _current = 0;
        // Reset also clears the started mark, so a tweener with a getter reads its starting value
        // anew each lap.
        for (auto& s : _steps)
            for (auto& w : s)
                w->reset();
        // At most one lap per frame, so a loop of zero-length steps cannot spin forever.
        return true;
    }
}

} // namespace engine
