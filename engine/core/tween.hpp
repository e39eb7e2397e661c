#pragma once
// Tween: animates values over time. Steps run one after another; tweeners added with
// parallel() (or all of them, after set_parallel()) run together with the step before.
//
//   auto& tw = node->create_tween();
//   tw.tween_property<float>([=]{ return label->alpha(); }, [=](float a){ label->set_alpha(a); }, 0.0f, 0.4)
//     .set_trans(Trans::Quad).set_ease(Ease::Out);
//   tw.tween_callback([=]{ label->queue_free(); });
//
// A tween bound to a node dies with it; it runs on game time (scaled, stopped at scale 0)
// unless set_ignore_time_scale().

#include "engine/core/lifetime.hpp"
#include "engine/core/math.hpp"
#include "engine/core/signal.hpp"

#include <functional>
#include <memory>
#include <vector>

namespace engine {

enum class Trans { Linear, Quad, Cubic, Sine, Expo, Back };
enum class Ease { In, Out, InOut };

// Eased progress for t in [0, 1].
float ease(float t, Trans trans, Ease ease);

class Tweener {
public:
    virtual ~Tweener() = default;
    Tweener& set_trans(Trans t) {
        _trans = t;
        return *this;
    }
    Tweener& set_ease(Ease e) {
        _ease = e;
        return *this;
    }
    Tweener& set_delay(double d) {
        _delay = d;
        return *this;
    }

    // Advances by dt; returns true when finished.
    bool advance(double dt);
    virtual void reset() {
        _elapsed = 0;
        _started = false;
    }
    double total() const { return _delay + _duration; }

protected:
    virtual void start() {}
    virtual void apply(float eased) = 0;
    double _duration { 0 };
    double _delay { 0 };
    Trans _trans { Trans::Linear };
    Ease _ease { Ease::InOut };

private:
    double _elapsed { 0 };
    bool _started { false };
};

template <class T> class ValueTweener : public Tweener {
public:
    using Getter = std::function<T()>;
    using Setter = std::function<void(const T&)>;
    ValueTweener(Getter get, Setter set, T to, double duration)
        : _get(std::move(get))
        , _set(std::move(set))
        , _to(to) {
        _duration = duration;
    }
    ValueTweener(Setter set, T from, T to, double duration)
        : _set(std::move(set))
        , _from(from)
        , _to(to) {
        _duration = duration;
    }
    // Start from a fixed value instead of the value found when the step begins.
    ValueTweener& from(T v) {
        _from = v;
        _get = nullptr;
        return *this;
    }

protected:
    void start() override {
        if (_get) _from = _get();
    }
    void apply(float e) override { _set(lerp(_from, _to, e)); }

private:
    Getter _get;
    Setter _set;
    T _from {};
    T _to {};
};

class Tween {
public:
    Tween() = default;
    Tween(const Tween&) = delete;
    Tween& operator=(const Tween&) = delete;

    // Animates from the value read when the step starts to `to`.
    template <class T>
    ValueTweener<T>& tween_property(std::function<T()> get, std::function<void(const T&)> set, T to,
                                    double duration) {
        return add(std::make_unique<ValueTweener<T>>(std::move(get), std::move(set), to, duration));
    }
    // Calls fn with the blended value from `from` to `to`.
    template <class T>
    ValueTweener<T>& tween_method(std::function<void(const T&)> fn, T from, T to, double duration) {
        return add(std::make_unique<ValueTweener<T>>(std::move(fn), from, to, duration));
    }
    Tweener& tween_interval(double seconds);
    Tweener& tween_callback(std::function<void()> fn);

    // The next tweener runs together with the previous one.
    Tween& parallel() {
        _next_parallel = true;
        return *this;
    }
    // Every tweener added from now on runs together with the one before (or, with false, after it).
    Tween& set_parallel(bool on = true) {
        _all_parallel = on;
        return *this;
    }
    Tween& chain() {
        _next_parallel = false;
        _force_chain = true;
        return *this;
    }
    // 0 = loop forever.
    Tween& set_loops(int loops = 0) {
        _loops = loops;
        return *this;
    }
    Tween& set_ignore_time_scale(bool on = true) {
        _ignore_time_scale = on;
        return *this;
    }
    Tween& set_speed_scale(double s) {
        _speed = s;
        return *this;
    }
    // Default transition and easing for tweeners added afterwards.
    Tween& set_trans(Trans t) {
        _default_trans = t;
        return *this;
    }
    Tween& set_ease(Ease e) {
        _default_ease = e;
        return *this;
    }
    Tween& bind(const Lifetime& owner) {
        _owner = owner.life_token();
        _bound = true;
        return *this;
    }

    void kill() { _killed = true; }
    // Kills the tween and drops its tweeners (and what their functions hold).
    void discard() {
        _killed = true;
        _steps.clear();
        _done_in_step.clear();
    }
    void pause() { _paused = true; }
    void play() { _paused = false; }
    bool is_running() const { return !_killed && !_finished && !_paused; }
    bool is_valid() const { return !_killed && !_finished && !(_bound && _owner.expired()); }
    int loops_done() const { return _loops_done; }

    // Advances the tween; returns false once it is over (finished, killed, or its node died).
    bool step(double game_delta, double real_delta);

    Signal<> finished;
    Signal<int> loop_finished;

private:
    template <class W> W& add(std::unique_ptr<W> w) {
        W& ref = *w;
        ref.set_trans(_default_trans).set_ease(_default_ease);
        bool together = (_next_parallel || (_all_parallel && !_force_chain)) && !_steps.empty();
        if (!together) _steps.emplace_back();
        _steps.back().push_back(std::move(w));
        _next_parallel = false;
        _force_chain = false;
        return ref;
    }

    std::vector<std::vector<std::unique_ptr<Tweener>>> _steps;
    std::vector<bool> _done_in_step;
    size_t _current { 0 };
    int _loops { 1 };
    int _loops_done { 0 };
    double _speed { 1.0 };
    Trans _default_trans { Trans::Linear };
    Ease _default_ease { Ease::InOut };
    std::weak_ptr<void> _owner;
    bool _bound { false };
    bool _next_parallel { false };
    bool _all_parallel { false };
    bool _force_chain { false };
    bool _ignore_time_scale { false };
    bool _killed { false };
    bool _paused { false };
    bool _finished { false };
};

} // namespace engine
