#pragma once
// Polygon2D: a filled polygon (convex or not) with one colour or a colour per vertex, optionally
// textured (uv in texture pixels).

#include "engine/render/canvas_item.hpp"
#include "engine/render/texture.hpp"

#include <vector>

namespace engine {

class Polygon2D : public CanvasItem {
public:
    using CanvasItem::CanvasItem;

    const std::vector<Vec2>& polygon() const { return _polygon; }
    void set_polygon(std::vector<Vec2> pts) { _polygon = std::move(pts); }
    Color color() const { return _color; }
    void set_color(Color c) { _color = c; }
    // One per vertex (multiplied by color); empty: color alone.
    const std::vector<Color>& vertex_colors() const { return _vertex_colors; }
    void set_vertex_colors(std::vector<Color> c) { _vertex_colors = std::move(c); }
    Vec2 offset() const { return _offset; }
    void set_offset(Vec2 o) { _offset = o; }
    const TextureRef& texture() const { return _texture; }
    void set_texture(TextureRef t) { _texture = std::move(t); }
    const std::vector<Vec2>& uv() const { return _uv; }
    void set_uv(std::vector<Vec2> uv) { _uv = std::move(uv); }

    void draw(Canvas& canvas) override;
    std::optional<Rect2> local_bounds() const override;

private:
    std::vector<Vec2> _polygon;
    Color _color { Color::white() };
    std::vector<Color> _vertex_colors;
    Vec2 _offset;
    TextureRef _texture;
    std::vector<Vec2> _uv;
    std::vector<Vec2> _scratch;
    std::vector<Color> _scratch_colors;
};

} // namespace engine
