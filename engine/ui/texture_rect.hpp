#pragma once
// TextureRect: a texture (or a region of one) drawn in the rectangle by a stretch mode.

#include "engine/render/texture.hpp"
#include "engine/ui/control.hpp"

namespace engine {

enum class StretchMode : uint8_t {
    Scale,
    Tile,
    Keep,
    KeepCentered,
    KeepAspect,
    KeepAspectCentered,
    KeepAspectCovered
};

class TextureRect : public Control {
public:
    TextureRect() { set_mouse_filter(MouseFilter::Pass); }
    explicit TextureRect(TextureRef tex)
        : TextureRect() {
        _texture = std::move(tex);
    }

    const TextureRef& texture() const { return _texture; }
    void set_texture(TextureRef t);
    StretchMode stretch_mode() const { return _stretch; }
    void set_stretch_mode(StretchMode m) { _stretch = m; }
    // Empty: the whole texture.
    Rect2 region() const { return _region; }
    void set_region(Rect2 r);
    // When on, the texture's size is not the minimum (the control may be any size).
    bool expand() const { return _expand; }
    void set_expand(bool on);
    bool flip_h() const { return _flip_h; }
    void set_flip_h(bool on) { _flip_h = on; }
    bool flip_v() const { return _flip_v; }
    void set_flip_v(bool on) { _flip_v = on; }

    Vec2 get_minimum_size() const override;
    // Where the texture lands in local coordinates, and which part of it (for tests and hit areas).
    void draw_rects(Rect2& dest, Rect2& src) const;

protected:
    std::string_view theme_type() const override { return "TextureRect"; }
    void draw_control(Canvas& canvas) override;

private:
    Rect2 source() const;

    TextureRef _texture;
    StretchMode _stretch { StretchMode::Scale };
    Rect2 _region;
    bool _expand { false };
    bool _flip_h { false };
    bool _flip_v { false };
};

} // namespace engine
