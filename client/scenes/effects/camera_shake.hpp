#pragma once
// The earthquake's camera shake. It has two controllers of one design, the local player's (for
// its own earthquake) and the world's (for a replayed one near the local player), each with its
// own fields of the same names (`_shake_cam`, `_shake_until_ms`, `_shake_start_ms`,
// `_shake_duration_ms`, `_shake_magnitude`, `_shake_orig_offset`); these functions run either on
// them. The shake moves only the game camera's offset (the camera node named "Camera", searched
// from the tree's root), a new random displacement every step that shrinks linearly to nothing.
//
// The two controllers share one resting offset: a shake that starts while the other controller
// still holds that camera (from its start until its step has put the camera back, which may be
// later than its end time when its steps stood still) takes the other's resting offset, not the
// shaken one the camera shows then, so overlapping shakes end at rest. Times are the tree's
// real-time clock in milliseconds, which tests drive with the frame time.

#include "engine/core/math.hpp"
#include "engine/core/node.hpp"

#include <cstdint>

namespace engine {
class Camera2D;
class SceneTree;
} // namespace engine

namespace vandor {

struct ShakeFields {
    engine::NodeRef<engine::Camera2D>& cam;
    int64_t& until_ms;
    int64_t& start_ms;
    int64_t& duration_ms;
    double& magnitude;
    engine::Vec2& orig_offset;
};

template <class C> ShakeFields shake_fields(C& c) {
    return { c._shake_cam,         c._shake_until_ms,  c._shake_start_ms,
             c._shake_duration_ms, c._shake_magnitude, c._shake_orig_offset };
}

inline constexpr const char* GAME_CAMERA_NODE = "Camera";

int64_t shake_now_ms(const engine::SceneTree& tree);
// Starts (or restarts) a shake of `duration` seconds and `magnitude` pixels; `other` is the
// other controller, whose running shake lends its resting offset.
void start_camera_shake(ShakeFields self, const ShakeFields* other, engine::SceneTree* tree, double duration,
                        double magnitude);
// One step, once a frame.
void step_camera_shake(ShakeFields self, engine::SceneTree* tree);
// Ends a running shake at once (a floor change): the camera back at rest, the controller idle.
void end_camera_shake(ShakeFields self);

} // namespace vandor
