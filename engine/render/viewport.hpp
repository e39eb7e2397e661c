#pragma once
// The one viewport: the window's pixel size, the content scale and the logical size the interface
// lays out against (pixels divided by the content scale). The application sets it on start and on
// every resize; tests set it directly. While a Renderer exists, window::set_content_scale (the
// interface scale setting) reaches content_scale here.

#include "engine/core/math.hpp"
#include "engine/core/signal.hpp"

namespace engine {

class Viewport {
public:
    // Logical size (pixel size / content scale).
    Vec2 size() const { return _pixel_size / _scale; }
    // Sets the logical size (the pixel size becomes size * content scale).
    void set_size(Vec2 logical);
    Vec2 pixel_size() const { return _pixel_size; }
    void set_pixel_size(Vec2 pixels);
    float content_scale() const { return _scale; }
    // Non-finite or non-positive values count as 1; the rest is limited to 0.25..4.
    void set_content_scale(float scale);

    // The pointer in window pixels (the input pump sets it).
    Vec2 mouse_position() const { return _mouse; }
    void set_mouse_position(Vec2 pixels) { _mouse = pixels; }

    Rect2 pixel_rect() const { return { {}, _pixel_size }; }

    Signal<> size_changed;

private:
    Vec2 _pixel_size { 1280, 720 };
    float _scale { 1 };
    Vec2 _mouse;
};

Viewport& viewport();
// A fresh viewport (1280x720, scale 1); tests. Handlers connected to the old one are dropped.
void reset_viewport();

} // namespace engine
