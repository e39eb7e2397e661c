/*
 * Works out which part of the world a view shows and keeps one current camera per scene tree.
 * process() moves the smoothed position towards the node and fades the shake; the view methods
 * then limit that position, add the offset and shake, and apply the zoom. Entering a tree claims
 * the current slot if it is free, and leaving gives it up.
 */
#include "engine/render/camera_2d.hpp"

#include "engine/core/scene_tree.hpp"
#include "engine/render/viewport.hpp"

#include <unordered_map>

namespace engine {

namespace {

std::unordered_map<const SceneTree*, NodeRef<Camera2D>>& currents() {
    static std::unordered_map<const SceneTree*, NodeRef<Camera2D>> map;
    return map;
}

float finite_or(float v, float def) { return std::isfinite(v) ? v : def; }

} // namespace

Camera2D::~Camera2D() = default;

void Camera2D::set_zoom(Vec2 z) {
    // The lower bound keeps the divisions by zoom finite: 0 becomes 0.01, and NaN becomes 1.
    _zoom = { std::clamp(finite_or(z.x, 1), 0.01f, 100.0f), std::clamp(finite_or(z.y, 1), 0.01f, 100.0f) };
}

void Camera2D::set_limits(int left, int top, int right, int bottom) {
    _limit_left = left;
    _limit_top = top;
    _limit_right = right;
    _limit_bottom = bottom;
}

void Camera2D::reset_smoothing() {
    _smoothed = global_position();
    _smoothed_valid = true;
}

void Camera2D::shake(float strength, double duration) {
    if (!(strength > 0) || !(duration > 0)) return;
    strength = std::min(strength, 1000.0f);
    // The running shake's strength after fading. A shake of 10 at half time counts as 5, so a new
    // one of 4 is ignored and one of 6 replaces it.
    const float now = _shake_duration > 0 ? _shake_strength * float(_shake_left / _shake_duration) : 0.0f;
    if (is_shaking() && now > strength) return;
    _shake_strength = strength;
    _shake_duration = std::min(duration, 60.0);
    _shake_left = _shake_duration;
}

void Camera2D::stop_shake() {
    _shake_left = 0;
    // Cleared here because process() leaves the offset alone once no time is left.
    _shake_offset = {};
}

void Camera2D::make_current() {
    if (tree()) currents()[tree()] = NodeRef<Camera2D>(this);
}

bool Camera2D::is_current() const { return tree() && current(tree()) == this; }

Camera2D* Camera2D::current(const SceneTree* tree) {
    auto& m = currents();
    auto it = m.find(tree);
    if (it == m.end()) return nullptr;
    Camera2D* c = it->second.get();
    if (!c || c->tree() != tree) {
        m.erase(it);
        return nullptr;
    }
    return c;
}

void Camera2D::enter_tree() {
    if (!current(tree())) make_current();
    // Makes the next smoothing step snap to the node instead of gliding from an old position.
    _smoothed_valid = false;
}

void Camera2D::exit_tree() {
    auto& m = currents();
    auto it = m.find(tree());
    if (it != m.end() && it->second.get() == this) m.erase(it);
}

void Camera2D::process(double delta) {
    if (!(delta > 0)) return;
    if (_smoothing) {
        Vec2 target = global_position();
        if (!_smoothed_valid) {
            _smoothed = target;
            _smoothed_valid = true;
        } else {
            // Exponential easing does not depend on the frame rate: at speed 5, one step of 0.1
            // covers 39% of the way to a still target, and so do two of 0.05.
            float t = 1.0f - std::exp(-_smoothing_speed * float(delta));
            _smoothed = _smoothed.lerp(target, std::clamp(t, 0.0f, 1.0f));
        }
    }
    if (_shake_left > 0) {
        _shake_left = std::max(0.0, _shake_left - delta);
        const float k = _shake_strength * float(_shake_left / _shake_duration);
        auto rnd = [this] {
            _shake_seed ^= _shake_seed << 13;
            _shake_seed ^= _shake_seed >> 17;
            _shake_seed ^= _shake_seed << 5;
            return float(_shake_seed & 0xFFFFFF) / float(0xFFFFFF) * 2.0f - 1.0f;
        };
        _shake_offset = _shake_left > 0 ? Vec2 { rnd() * k, rnd() * k } : Vec2 {};
    }
}

Vec2 Camera2D::limited(Vec2 c, Vec2 view_pixels) const {
    const Vec2 half { view_pixels.x * 0.5f / _zoom.x, view_pixels.y * 0.5f / _zoom.y };
    auto axis = [](float v, float lo, float hi, float h) {
        // Centred between the limits, which also keeps clamp from getting a low bound above its
        // high one. With 1280 pixels at zoom 2, half is 320: limits 0..1000 allow 320..680, while
        // 0..500 gives 250.
        if (hi - lo <= 2 * h) return (lo + hi) * 0.5f; // the limits are narrower than the view
        return std::clamp(v, lo + h, hi - h);
    };
    return { axis(c.x, float(_limit_left), float(_limit_right), half.x),
             axis(c.y, float(_limit_top), float(_limit_bottom), half.y) };
}

Vec2 Camera2D::screen_center() const {
    Vec2 base = _smoothing && _smoothed_valid ? _smoothed : global_position();
    return limited(base, viewport().pixel_size()) + _offset + _shake_offset;
}

Rect2 Camera2D::visible_rect() const { return visible_rect(viewport().pixel_size()); }

Rect2 Camera2D::visible_rect(Vec2 px) const {
    Vec2 base = _smoothing && _smoothed_valid ? _smoothed : global_position();
    Vec2 c = limited(base, px) + _offset + _shake_offset;
    Vec2 size { px.x / _zoom.x, px.y / _zoom.y };
    return { c - size * 0.5f, size };
}

Transform2D Camera2D::view_transform(Vec2 px) const {
    Vec2 base = _smoothing && _smoothed_valid ? _smoothed : global_position();
    Vec2 c = limited(base, px) + _offset + _shake_offset;
    Transform2D t;
    t.x = { _zoom.x, 0 };
    t.y = { 0, _zoom.y };
    // Puts c in the middle of the view: for 800 pixels, zoom 2 and c.x 100 the origin is 200, and
    // 100 * 2 + 200 = 400.
    t.origin = { px.x * 0.5f - c.x * _zoom.x, px.y * 0.5f - c.y * _zoom.y };
    return t;
}

} // namespace engine
