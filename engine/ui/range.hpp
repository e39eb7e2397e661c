#pragma once
// Range: a value between min and max, snapped to step; the base of bars, sliders and spin boxes.

#include "engine/core/signal.hpp"
#include "engine/ui/control.hpp"

namespace engine {

class Range : public Control {
public:
    double min_value() const { return _min; }
    void set_min(double v);
    double max_value() const { return _max; }
    void set_max(double v);
    // 0: no snapping.
    double step() const { return _step; }
    void set_step(double s) {
        _step = s > 0 ? s : 0;
        set_value(_value);
    }
    double value() const { return _value; }
    // Clamped and snapped; emits value_changed when it changes. NaN is ignored.
    void set_value(double v);
    void set_value_no_signal(double v);
    bool rounded() const { return _rounded; }
    void set_rounded(bool on) {
        _rounded = on;
        set_value(_value);
    }
    // 0..1 of the way from min to max.
    double ratio() const;
    void set_ratio(double r) { set_value(_min + (_max - _min) * r); }

    Signal<double> value_changed;

protected:
    virtual void value_updated() {}

private:
    double snapped(double v) const;

    double _min { 0 };
    double _max { 100 };
    double _step { 1 };
    double _value { 0 };
    bool _rounded { false };
};

} // namespace engine
