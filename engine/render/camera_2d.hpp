#pragma once
// Camera2D: the world's view. Its global position (plus offset and shake) is the centre of the
// screen, zoom > 1 magnifies, limits keep the view inside a world rectangle, and smoothing lets
// the view follow its target. One camera is current per tree; the renderer draws the world
// through it. The first camera to enter a tree becomes current unless another already is.

#include "engine/render/canvas_item.hpp"

#include <limits>

namespace engine {

class Camera2D : public CanvasItem {
public:
    static constexpr int NO_LIMIT = 10'000'000;

    using CanvasItem::CanvasItem;
    ~Camera2D() override;

    Vec2 zoom() const { return _zoom; }
    // Components are limited to 0.01..100 (a zero zoom would divide by zero).
    void set_zoom(Vec2 z);
    Vec2 offset() const { return _offset; }
    void set_offset(Vec2 o) { _offset = o; }

    int limit_left() const { return _limit_left; }
    int limit_top() const { return _limit_top; }
    int limit_right() const { return _limit_right; }
    int limit_bottom() const { return _limit_bottom; }
    void set_limit_left(int v) { _limit_left = v; }
    void set_limit_top(int v) { _limit_top = v; }
    void set_limit_right(int v) { _limit_right = v; }
    void set_limit_bottom(int v) { _limit_bottom = v; }
    void set_limits(int left, int top, int right, int bottom);
    void clear_limits() { set_limits(-NO_LIMIT, -NO_LIMIT, NO_LIMIT, NO_LIMIT); }

    bool position_smoothing_enabled() const { return _smoothing; }
    void set_position_smoothing_enabled(bool on) { _smoothing = on; }
    float position_smoothing_speed() const { return _smoothing_speed; }
    void set_position_smoothing_speed(float s) { _smoothing_speed = std::clamp(s, 0.0f, 1000.0f); }
    // Jumps the smoothed view to the target (after a teleport or a map change).
    void reset_smoothing();

    // A random offset of up to `strength` pixels that fades out over `duration` seconds; adds to
    // offset(). A new shake replaces a weaker running one.
    void shake(float strength, double duration);
    void stop_shake();
    Vec2 shake_offset() const { return _shake_offset; }
    bool is_shaking() const { return _shake_left > 0; }

    void make_current();
    bool is_current() const;
    // The tree's current camera, or nullptr.
    static Camera2D* current(const SceneTree* tree);

    // The world point at the centre of the screen (smoothed, limited, with offset and shake).
    Vec2 screen_center() const;
    // The world rectangle the camera shows on the viewport.
    Rect2 visible_rect() const;
    Rect2 visible_rect(Vec2 viewport_pixels) const;
    // World to window pixels for a viewport of that size.
    Transform2D view_transform(Vec2 viewport_pixels) const;

protected:
    void enter_tree() override;
    void exit_tree() override;
    void process(double delta) override;

private:
    Vec2 limited(Vec2 center, Vec2 view_pixels) const;

    Vec2 _zoom { 1, 1 };
    Vec2 _offset;
    int _limit_left { -NO_LIMIT };
    int _limit_top { -NO_LIMIT };
    int _limit_right { NO_LIMIT };
    int _limit_bottom { NO_LIMIT };
    bool _smoothing { false };
    float _smoothing_speed { 5 };
    bool _smoothed_valid { false };
    Vec2 _smoothed;
    float _shake_strength { 0 };
    double _shake_duration { 0 };
    double _shake_left { 0 };
    Vec2 _shake_offset;
    uint32_t _shake_seed { 0x9E3779B9u };
};

} // namespace engine
