/*
 * Stores what is needed to draw a nine-patch and reports a minimum size taken from the patch
 * margins alone. Setters that touch the texture or the margins ask for the minimum size to be
 * updated; region, tiling and centre settings only change the drawing.
 */
#pragma once
// NinePatchRect: a texture cut in nine by patch margins; corners keep their size, edges and the
// centre stretch or tile.

#include "engine/render/texture.hpp"
#include "engine/ui/control.hpp"

#include <array>

namespace engine {

class NinePatchRect : public Control {
public:
    NinePatchRect() { set_mouse_filter(MouseFilter::Pass); }

    const TextureRef& texture() const { return _texture; }
    void set_texture(TextureRef t) {
        _texture = std::move(t);
        update_minimum_size();
    }
    float patch_margin(Side s) const { return _margin[size_t(s)]; }
    void set_patch_margin(Side s, float v) {
        // Negative margins become 0, so the minimum size cannot go below zero.
        _margin[size_t(s)] = std::max(0.0f, v);
        update_minimum_size();
    }
    void set_patch_margin_all(float v) {
        _margin.fill(std::max(0.0f, v));
        update_minimum_size();
    }
    Rect2 region() const { return _region; }
    void set_region(Rect2 r) { _region = r; }
    bool tile_h() const { return _tile_h; }
    void set_tile_h(bool on) { _tile_h = on; }
    bool tile_v() const { return _tile_v; }
    void set_tile_v(bool on) { _tile_v = on; }
    bool draw_center() const { return _draw_center; }
    void set_draw_center(bool on) { _draw_center = on; }

    // Entries 0 and 2 add up to the width, 1 and 3 to the height, so the numeric order of Side
    // must match.
    Vec2 get_minimum_size() const override { return { _margin[0] + _margin[2], _margin[1] + _margin[3] }; }

protected:
    std::string_view theme_type() const override { return "NinePatchRect"; }
    void draw_control(Canvas& canvas) override;

private:
    TextureRef _texture;
    std::array<float, 4> _margin { 0, 0, 0, 0 };
    Rect2 _region;
    bool _tile_h { false };
    bool _tile_v { false };
    bool _draw_center { true };
};

} // namespace engine
