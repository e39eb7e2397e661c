/*
 * Keeps a value within its bounds and on its step grid; a changed bound sends the current value
 * through set_value again.
 */
#include "engine/ui/range.hpp"

#include <cmath>

namespace engine {

void Range::set_min(double v) {
    if (!std::isfinite(v)) return;
    _min = v;
    if (_max < _min) _max = _min;
    set_value(_value);
}

void Range::set_max(double v) {
    if (!std::isfinite(v)) return;
    _max = std::max(v, _min);
    set_value(_value);
}

double Range::snapped(double v) const {
    if (!std::isfinite(v)) return _value;
    // The grid starts at the minimum, not at zero: with min 1 and step 2, 4.2 becomes 1 +
    // round(1.6) * 2 = 5.
    if (_step > 0) v = _min + std::round((v - _min) / _step) * _step;
    if (_rounded) v = std::round(v);
    return std::clamp(v, _min, _max);
}

void Range::set_value_no_signal(double v) {
    _value = snapped(v);
    value_updated();
}

void Range::set_value(double v) {
    if (std::isnan(v)) return;
    double s = snapped(v);
    if (s == _value) return;
    _value = s;
    value_updated();
    value_changed.emit(_value);
}

double Range::ratio() const { return _max > _min ? (_value - _min) / (_max - _min) : 0; }

} // namespace engine
