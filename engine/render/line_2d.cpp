/*
 * Draws a polyline by one of two paths: flat lines reuse a cached mesh, other styles hand their
 * points to the canvas on every draw. Colours are passed separately from the mesh, so recolouring
 * does not rebuild it.
 */
#include "engine/render/line_2d.hpp"

#include "engine/render/canvas.hpp"

namespace engine {

void Line2D::draw(Canvas& canvas) {
    if (_points.size() < 2) return;
    if (_style == LineStyle::Flat) {
        if (!_mesh_valid) {
            Canvas::build_flat_line(_points, _width, _closed, _mesh);
            _mesh_valid = true;
        }
        if (_point_colors.empty()) {
            canvas.draw_line_mesh(_mesh, &_color, 1);
            return;
        }
        // With fewer colours than points the last colour repeats: with 5 points and 2 colours,
        // points 1 to 4 share colour 1.
        _scratch.resize(_points.size());
        for (size_t i = 0; i < _points.size(); ++i)
            _scratch[i] = _color * _point_colors[std::min(i, _point_colors.size() - 1)];
        canvas.draw_line_mesh(_mesh, _scratch.data(), _scratch.size());
        return;
    }
    if (_point_colors.empty()) {
        canvas.draw_polyline(_points, _color, _width, _closed, _style);
        return;
    }
    _scratch.resize(_points.size());
    for (size_t i = 0; i < _points.size(); ++i)
        _scratch[i] = _color * _point_colors[std::min(i, _point_colors.size() - 1)];
    canvas.draw_polyline_colors(_points, _scratch, _width, _closed, _style);
}

std::optional<Rect2> Line2D::local_bounds() const {
    if (_points.empty()) return Rect2 {};
    Vec2 a = _points[0], b = _points[0];
    for (Vec2 p : _points) {
        a = { std::min(a.x, p.x), std::min(a.y, p.y) };
        b = { std::max(b.x, p.x), std::max(b.y, p.y) };
    }
    // The points' box is grown by half the width plus one pixel, so a width of 10 adds 6 on every
    // side.
    return Rect2(a, b - a).grow(_width * 0.5f + 1);
}

} // namespace engine
