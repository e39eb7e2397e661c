#pragma once
// Timer node: counts down and emits timeout. On game time (scaled, stopped at scale 0) unless
// set_real_time(true). A one-shot timer stops after firing; a repeating one starts over.

#include "engine/core/node.hpp"

namespace engine {

class Timer : public Node {
public:
    Timer() = default;
    explicit Timer(double wait_time, bool one_shot = false, bool autostart = false)
        : _wait_time(wait_time)
        , _one_shot(one_shot)
        , _autostart(autostart) {}

    void start(double wait_time = -1);
    void stop() { _running = false; }

    double wait_time() const { return _wait_time; }
    void set_wait_time(double t) { _wait_time = t; }
    bool one_shot() const { return _one_shot; }
    void set_one_shot(bool on) { _one_shot = on; }
    void set_autostart(bool on) { _autostart = on; }
    bool real_time() const { return _real_time; }
    void set_real_time(bool on) { _real_time = on; }
    bool is_stopped() const { return !_running; }
    double time_left() const { return _running ? _left : 0.0; }

    Signal<> timeout;

protected:
    void ready() override;
    void process(double delta) override;

private:
    double _wait_time { 1.0 };
    double _left { 0 };
    bool _one_shot { false };
    bool _autostart { false };
    bool _real_time { false };
    bool _running { false };
};

} // namespace engine
