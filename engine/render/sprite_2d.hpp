#pragma once
// Sprite2D: a texture, a region of it, or one frame of a sprite sheet (hframes x vframes, frames
// counted left to right, top to bottom). Centred on its position by default.

#include "engine/render/canvas_item.hpp"
#include "engine/render/texture.hpp"

namespace engine {

class Sprite2D : public CanvasItem {
public:
    using CanvasItem::CanvasItem;

    const TextureRef& texture() const { return _texture; }
    void set_texture(TextureRef t);

    bool centered() const { return _centered; }
    void set_centered(bool on) { _centered = on; }
    Vec2 offset() const { return _offset; }
    void set_offset(Vec2 o) { _offset = o; }
    bool flip_h() const { return _flip_h; }
    void set_flip_h(bool on) { _flip_h = on; }
    bool flip_v() const { return _flip_v; }
    void set_flip_v(bool on) { _flip_v = on; }

    // Sheet layout; clamped to 1..4096. The frame is kept inside the sheet.
    int hframes() const { return _hframes; }
    void set_hframes(int n);
    int vframes() const { return _vframes; }
    void set_vframes(int n);
    int frame() const { return _frame; }
    void set_frame(int f);
    int frame_count() const { return _hframes * _vframes; }
    Vec2i frame_coords() const { return { _frame % _hframes, _frame / _hframes }; }
    void set_frame_coords(Vec2i c);

    // A sub-rectangle of the texture (before the sheet is split).
    bool region_enabled() const { return _region_enabled; }
    void set_region_enabled(bool on) { _region_enabled = on; }
    Rect2 region_rect() const { return _region; }
    void set_region_rect(Rect2 r) { _region = r; }

    // Draws the frame at exactly this size (local pixels) instead of its own; {0,0} turns it off.
    Vec2 draw_size() const { return _draw_size; }
    void set_draw_size(Vec2 s) { _draw_size = s; }
    // Sets scale so that the frame shows at this size in the parent's coordinates.
    void scale_to_size(Vec2 size);

    // The texture rectangle of the current frame, in texture pixels.
    Rect2 frame_region() const;
    // The rectangle drawn, in local coordinates.
    Rect2 get_rect() const;

    void draw(Canvas& canvas) override;
    std::optional<Rect2> local_bounds() const override { return get_rect(); }

    Signal<> frame_changed;
    Signal<> texture_changed;

private:
    TextureRef _texture;
    bool _centered { true };
    Vec2 _offset;
    bool _flip_h { false };
    bool _flip_v { false };
    int _hframes { 1 };
    int _vframes { 1 };
    int _frame { 0 };
    bool _region_enabled { false };
    Rect2 _region;
    Vec2 _draw_size;
};

} // namespace engine
