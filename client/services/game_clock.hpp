#pragma once
// The game's one clock is its scene tree's: the real time the frames step (tests step them by
// hand) for intervals and time-outs. The wall clock for the server's stamps is the system's,
// unless the tree was given an origin (tests give one), from which it moves with the frames.
// A node outside a tree reads zero real time and the system's wall clock.

#include "engine/core/node.hpp"
#include "engine/core/scene_tree.hpp"

#include <cmath>
#include <cstdint>

namespace vandor {

// Milliseconds of real time since the tree began, to the nearest (a sum of frame deltas does
// not then lose one to rounding).
inline int64_t clock_ms(const engine::Node& n) {
    return n.tree() ? std::llround(n.tree()->real_time() * 1e3) : 0;
}
// Microseconds of the same.
inline uint64_t clock_us(const engine::Node& n) {
    return n.tree() ? uint64_t(std::llround(n.tree()->real_time() * 1e6)) : 0;
}
// Unix seconds with fraction.
double wall_clock(const engine::Node& n);
// From now on the tree's wall clock reads `unix_seconds` and moves with its real time; a value
// that is not finite gives the system's clock back.
void set_wall_clock(engine::SceneTree& tree, double unix_seconds);

} // namespace vandor
