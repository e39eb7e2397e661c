/*
 * Draws a plain coloured rectangle for ColorRect, and for TextureRect a texture or part of one.
 * source picks the usable part, draw_rects turns it into a destination and source pair by stretch
 * mode, and draw_control draws that pair once or repeats it as tiles. Setters that affect the
 * natural size also refresh the minimum size.
 */
#include "engine/ui/texture_rect.hpp"

#include "engine/render/canvas.hpp"
#include "engine/ui/color_rect.hpp"

namespace engine {

void ColorRect::draw_control(Canvas& canvas) { canvas.draw_rect({ {}, size() }, _color); }

void TextureRect::set_texture(TextureRef t) {
    _texture = std::move(t);
    update_minimum_size();
}

void TextureRect::set_region(Rect2 r) {
    _region = r;
    update_minimum_size();
}

void TextureRect::set_expand(bool on) {
    _expand = on;
    update_minimum_size();
}

Rect2 TextureRect::source() const {
    if (!_texture) return {};
    Rect2 full { {}, _texture->size() };
    if (_region.size.x <= 0 || _region.size.y <= 0) return full;
    // Clipped to the texture: a 32x32 region at x 48 of a 64x64 texture yields 16x32.
    return _region.intersection(full);
}

Vec2 TextureRect::get_minimum_size() const {
    if (_expand || !_texture) return {};
    return source().size;
}

void TextureRect::draw_rects(Rect2& dest, Rect2& src) const {
    src = source();
    const Vec2 s = size();
    const Vec2 ts = src.size;
    dest = { {}, s };
    if (ts.x <= 0 || ts.y <= 0) return;
    switch (_stretch) {
    case StretchMode::Scale:
    case StretchMode::Tile:
        // Both keep the whole control as destination; draw_control does the repeating for Tile.
        break;
    case StretchMode::Keep:
        dest = { {}, ts };
        break;
    case StretchMode::KeepCentered:
        // A texture larger than the control gets a negative offset and sticks out on both sides;
        // floor keeps the offset whole.
        dest = { { std::floor((s.x - ts.x) * 0.5f), std::floor((s.y - ts.y) * 0.5f) }, ts };
        break;
    case StretchMode::KeepAspect:
    case StretchMode::KeepAspectCentered: {
        float k = std::min(s.x / ts.x, s.y / ts.y);
        Vec2 d = ts * k;
        Vec2 p = _stretch == StretchMode::KeepAspectCentered ? (s - d) * 0.5f : Vec2 {};
        dest = { p, d };
        break;
    }
    case StretchMode::KeepAspectCovered: {
        // Fills the rectangle; the part of the texture that overflows is cut from the source.
        float k = std::max(s.x / ts.x, s.y / ts.y);
        // The control's size in texture units: for 100x50 and a 40x40 texture the scale is 2.5, so
        // 40x20 is shown, starting at y 10.
        Vec2 shown = s / k;
        src = { src.position + (ts - shown) * 0.5f, shown };
        break;
    }
    }
}

void TextureRect::draw_control(Canvas& canvas) {
    if (!_texture) return;
    Rect2 dest, src;
    draw_rects(dest, src);
    if (dest.size.x <= 0 || dest.size.y <= 0) return;
    if (_stretch == StretchMode::Tile) {
        // Tiles of the source's size from the top-left; the last row and column are cut.
        const Vec2 ts = src.size;
        // Counts tiles across both loops and caps them at 10000, which also ends the loops if a
        // tile side is zero.
        int guard = 0;
        for (float y = 0; y < dest.size.y && guard < 10000; y += ts.y)
            for (float x = 0; x < dest.size.x && guard < 10000; x += ts.x, ++guard) {
                // Source and destination are cut alike, so an edge tile is cropped, not squeezed:
                // a width of 100 with 40-wide tiles gives 40, 40 and 20.
                float w = std::min(ts.x, dest.size.x - x), h = std::min(ts.y, dest.size.y - y);
                canvas.draw_texture_region(_texture, { x, y, w, h }, { src.position, { w, h } },
                                           Color::white(), _flip_h, _flip_v);
            }
        return;
    }
    canvas.draw_texture_region(_texture, dest, src, Color::white(), _flip_h, _flip_v);
}

} // namespace engine
