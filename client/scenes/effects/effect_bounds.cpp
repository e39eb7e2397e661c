/*
 * Limits the numeric fields and tile list in a copy of a message, leaving the caller's own message
 * unchanged.
 */
#include "client/scenes/effects/effect_bounds.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace vandor {

using engine::Record;

Record clamp_effect_fields(const Record& msg) {
    Record out = msg;
    if (!out.is_object()) return out;
    for (const EffectFieldBound& b : EFFECT_FIELD_BOUNDS) {
        auto it = out.find(std::string(b.field));
        if (it == out.end() || !it->is_number()) continue;
        if (it->is_number_float()) {
            const double v = it->get<double>();
            *it = std::isnan(v) ? b.lo : std::clamp(v, b.lo, b.hi);
        } else if (it->is_number_unsigned()) {
            *it = uint64_t(std::min(double(it->get<uint64_t>()), b.hi));
        } else {
            *it = std::clamp<int64_t>(it->get<int64_t>(), int64_t(b.lo), int64_t(b.hi));
        }
    }
    if (auto tiles = out.find("tiles");
        tiles != out.end() && tiles->is_array() && tiles->size() > MAX_EFFECT_TILES)
        tiles->erase(tiles->begin() + long(MAX_EFFECT_TILES), tiles->end());
    return out;
}

} // namespace vandor
