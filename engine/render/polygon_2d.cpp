/*
 * Draws a filled polygon with the canvas call that suits its texture and colours, and gives the
 * bounds the renderer culls by; both add the offset, so they must agree.
 */
#include "engine/render/polygon_2d.hpp"

#include "engine/render/canvas.hpp"

namespace engine {

void Polygon2D::draw(Canvas& canvas) {
    if (_polygon.size() < 3) return;
    const std::vector<Vec2>* pts = &_polygon;
    if (_offset != Vec2 {}) {
        _scratch.resize(_polygon.size());
        for (size_t i = 0; i < _polygon.size(); ++i)
            _scratch[i] = _polygon[i] + _offset;
        pts = &_scratch;
    }
    // A texture wins over vertex colours, which are then ignored.
    if (_texture) {
        canvas.draw_textured_polygon(_texture, *pts, _uv, _color);
        return;
    }
    if (_vertex_colors.empty()) {
        canvas.draw_colored_polygon(*pts, _color);
        return;
    }
    _scratch_colors.resize(pts->size());
    // Missing colours repeat the last one: 2 colours over 4 points pick 0, 1, 1, 1.
    for (size_t i = 0; i < pts->size(); ++i)
        _scratch_colors[i] = _color * _vertex_colors[std::min(i, _vertex_colors.size() - 1)];
    canvas.draw_polygon(*pts, _scratch_colors);
}

std::optional<Rect2> Polygon2D::local_bounds() const {
    if (_polygon.empty()) return Rect2 {};
    Vec2 a = _polygon[0], b = _polygon[0];
    for (Vec2 p : _polygon) {
        a = { std::min(a.x, p.x), std::min(a.y, p.y) };
        b = { std::max(b.x, p.x), std::max(b.y, p.y) };
    }
    // The offset moves the corner, not the size.
    return Rect2(a + _offset, b - a);
}

} // namespace engine
