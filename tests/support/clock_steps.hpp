#pragma once
// Time that passes on the tree's clocks alone: one frame with the game's time stopped, so the
// real time and the wall clock move by `seconds` while nothing walks, fades or counts down.
// For the waits a test wants to skip (a press held, a cache growing old) between its frames.

#include "engine/core/scene_tree.hpp"

namespace testkit {

inline void let_real_time_pass(engine::SceneTree& tree, double seconds) {
    const double scale = tree.time_scale();
    tree.set_time_scale(0);
    tree.step(seconds);
    tree.set_time_scale(scale);
}

} // namespace testkit
