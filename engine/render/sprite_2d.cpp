/*
 * Cuts one cell out of a texture, or out of a region of it, and draws it into a local rectangle.
 * Setters clamp their input, and the texture and frame signals fire only on a real change.
 */
#include "engine/render/sprite_2d.hpp"

#include "engine/render/canvas.hpp"

namespace engine {

void Sprite2D::set_texture(TextureRef t) {
    if (t == _texture) return;
    _texture = std::move(t);
    texture_changed.emit();
}

void Sprite2D::set_hframes(int n) {
    _hframes = std::clamp(n, 1, 4096);
    // Re-clamps the current frame to the new grid, emitting frame_changed only if it had to move.
    set_frame(_frame);
}

void Sprite2D::set_vframes(int n) {
    _vframes = std::clamp(n, 1, 4096);
    set_frame(_frame);
}

void Sprite2D::set_frame(int f) {
    f = std::clamp(f, 0, frame_count() - 1);
    if (f == _frame) return;
    _frame = f;
    frame_changed.emit();
}

void Sprite2D::set_frame_coords(Vec2i c) {
    // Row-major: with 4 columns, cell (1, 1) is frame 1 * 4 + 1 = 5.
    set_frame(std::clamp(c.y, 0, _vframes - 1) * _hframes + std::clamp(c.x, 0, _hframes - 1));
}

Rect2 Sprite2D::frame_region() const {
    Rect2 base = _region_enabled ? _region : Rect2({}, _texture ? _texture->size() : Vec2 {});
    Vec2 cell { base.size.x / float(_hframes), base.size.y / float(_vframes) };
    Vec2i fc = frame_coords();
    return { base.position + Vec2 { cell.x * float(fc.x), cell.y * float(fc.y) }, cell };
}

Rect2 Sprite2D::get_rect() const {
    // Both sides must be positive to override the cell's size.
    Vec2 size = _draw_size.x > 0 && _draw_size.y > 0 ? _draw_size : frame_region().size;
    Vec2 pos = _offset;
    if (_centered) pos -= size * 0.5f;
    return { pos, size };
}

void Sprite2D::scale_to_size(Vec2 size) {
    Vec2 own = frame_region().size;
    // Without a texture or region the size is zero; the scale stays as it was rather than dividing
    // by it.
    if (own.x <= 0 || own.y <= 0) return;
    set_scale({ size.x / own.x, size.y / own.y });
}

void Sprite2D::draw(Canvas& canvas) {
    if (!_texture) return;
    canvas.draw_texture_region(_texture.get(), get_rect(), frame_region(), Color::white(), _flip_h, _flip_v);
}

} // namespace engine
