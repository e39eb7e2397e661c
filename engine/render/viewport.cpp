/*
 * Holds the one viewport, made on first use, and limits the sizes and scale it is given.
 * size_changed is emitted after the new value is stored, and only if it differs.
 */
#include "engine/render/viewport.hpp"

#include <memory>

namespace engine {

namespace {

std::unique_ptr<Viewport>& slot() {
    static std::unique_ptr<Viewport> v = std::make_unique<Viewport>();
    return v;
}

Vec2 sane_size(Vec2 s) {
    auto side = [](float v) { return std::isfinite(v) ? std::clamp(v, 1.0f, 16384.0f) : 1.0f; };
    return { side(s.x), side(s.y) };
}

} // namespace

void Viewport::set_size(Vec2 logical) { set_pixel_size(sane_size(logical) * _scale); }

void Viewport::set_pixel_size(Vec2 pixels) {
    pixels = sane_size(pixels);
    if (pixels == _pixel_size) return;
    _pixel_size = pixels;
    size_changed.emit();
}

void Viewport::set_content_scale(float scale) {
    if (!std::isfinite(scale) || scale <= 0) scale = 1;
    scale = std::clamp(scale, 0.25f, 4.0f);
    if (scale == _scale) return;
    _scale = scale;
    // The pixel size stays as it was, but the logical size derived from it has changed.
    size_changed.emit();
}

Viewport& viewport() { return *slot(); }

// References obtained from viewport() earlier dangle after this.
void reset_viewport() { slot() = std::make_unique<Viewport>(); }

} // namespace engine
