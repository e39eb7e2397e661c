#pragma once
// Bounds on the fields of reported effects that decide how much is drawn and for how long: a
// count of bolts, pillars or strikes, a radius, a depth and width of a wave, a duration, a list of
// wall tiles. They come from the server (and, through it, from other players), so each is held
// to what the game's own spells use, with room to spare, before anything is spawned. The world's
// ground effects and spell walls and the replay of other players' effects read the same table.

#include "engine/core/record.hpp"

#include <array>
#include <cstddef>
#include <string_view>

namespace vandor {

struct EffectFieldBound {
    std::string_view field;
    double lo;
    double hi;
};

inline constexpr double MAX_EFFECT_RADIUS_TILES = 8.0;
inline constexpr double MAX_EFFECT_SECONDS = 600.0;
inline constexpr size_t MAX_EFFECT_TILES = 64;

inline constexpr std::array<EffectFieldBound, 7> EFFECT_FIELD_BOUNDS { {
    { "count", 0, 32 },
    { "pillar_count", 0, 24 },
    { "radius", 0, MAX_EFFECT_RADIUS_TILES },
    { "depth", 0, 16 },
    { "width", 0, 9 },
    { "duration", 0, MAX_EFFECT_SECONDS },
    { "stun_duration", 0, 60 },
} };

// The message with each bounded field that holds a number brought into its bounds (a whole
// number stays whole) and `tiles` cut to its first MAX_EFFECT_TILES entries. Fields of another
// type are left for the readers' defaults.
engine::Record clamp_effect_fields(const engine::Record& msg);

} // namespace vandor
