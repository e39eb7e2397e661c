#include "client/scenes/effects/camera_shake.hpp"

#include "engine/core/random.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/render/camera_2d.hpp"

#include <cmath>

namespace vandor {

int64_t shake_now_ms(const engine::SceneTree& tree) { return int64_t(std::floor(tree.real_time() * 1000.0)); }

namespace {

// A controller holds the camera from its start until its step puts the offset back: past its
// end time too, while its steps stand still (a stunned or chatting player), the camera shows the
// offset it last set.
bool holds(const ShakeFields& s, const engine::Camera2D* cam) { return cam && s.cam.get() == cam; }

} // namespace

void start_camera_shake(ShakeFields self, const ShakeFields* other, engine::SceneTree* tree, double duration,
                        double magnitude) {
    if (!tree) return;
    // The game camera is the current one; the search of the whole tree is for a tree where it is not.
    engine::Camera2D* cam = engine::Camera2D::current(tree);
    if (!cam || cam->name() != GAME_CAMERA_NODE)
        cam = dynamic_cast<engine::Camera2D*>(tree->root().find_child(GAME_CAMERA_NODE, true));
    if (!cam) return;
    const int64_t now = shake_now_ms(*tree);
    // A shaken offset is never taken for the resting one: while this controller holds the camera
    // it keeps the offset it found, and while the other one does that one lends its own.
    if (!holds(self, cam)) {
        if (engine::Camera2D* old = self.cam.get()) old->set_offset(self.orig_offset);
        self.orig_offset = other && holds(*other, cam) ? other->orig_offset : cam->offset();
    }
    self.cam.reset(cam);
    self.start_ms = now;
    self.duration_ms = std::isfinite(duration) ? int64_t(std::clamp(duration, 0.0, 60.0) * 1000.0) : 0;
    self.until_ms = now + self.duration_ms;
    self.magnitude = std::isfinite(magnitude) ? std::clamp(magnitude, 0.0, 64.0) : 0.0;
}

void step_camera_shake(ShakeFields self, engine::SceneTree* tree) {
    if (!self.cam) {
        self.cam.reset();
        return;
    }
    engine::Camera2D* cam = self.cam.get();
    const int64_t now = tree ? shake_now_ms(*tree) : self.until_ms;
    if (now >= self.until_ms) {
        cam->set_offset(self.orig_offset);
        self.cam.reset();
        return;
    }
    const double f = 1.0 - double(now - self.start_ms) / double(self.duration_ms);
    engine::Random& rng = engine::rng();
    const double u = rng.randf_range(-1, 1), v = rng.randf_range(-1, 1);
    cam->set_offset(self.orig_offset +
                    engine::Vec2 { float(u * self.magnitude * f), float(v * self.magnitude * f) });
}

void end_camera_shake(ShakeFields self) {
    if (engine::Camera2D* cam = self.cam.get()) cam->set_offset(self.orig_offset);
    self.cam.reset();
    self.until_ms = 0;
}

} // namespace vandor
