#pragma once
// Line2D: a polyline with a width; one colour or one per point. Its bends and ends are round by
// default, or mitred and cut square (LineStyle::Flat).

#include "engine/render/canvas.hpp"
#include "engine/render/canvas_item.hpp"

#include <vector>

namespace engine {

class Line2D : public CanvasItem {
public:
    using CanvasItem::CanvasItem;

    const std::vector<Vec2>& points() const { return _points; }
    void set_points(std::vector<Vec2> pts) {
        _points = std::move(pts);
        _mesh_valid = false;
    }
    void add_point(Vec2 p) {
        _points.push_back(p);
        _mesh_valid = false;
    }
    void set_point_position(size_t i, Vec2 p) {
        if (i < _points.size()) _points[i] = p;
        _mesh_valid = false;
    }
    void remove_point(size_t i) {
        if (i < _points.size()) _points.erase(_points.begin() + long(i));
        _mesh_valid = false;
    }
    void clear_points() {
        _points.clear();
        _mesh_valid = false;
    }
    size_t point_count() const { return _points.size(); }

    float width() const { return _width; }
    void set_width(float w) {
        _width = std::isfinite(w) ? std::clamp(w, 0.0f, 10000.0f) : 1.0f;
        _mesh_valid = false;
    }
    Color default_color() const { return _color; }
    void set_default_color(Color c) { _color = c; }
    // One per point (multiplied by default_color); empty: default_color alone.
    const std::vector<Color>& point_colors() const { return _point_colors; }
    void set_point_colors(std::vector<Color> c) { _point_colors = std::move(c); }
    bool closed() const { return _closed; }
    void set_closed(bool on) {
        _closed = on;
        _mesh_valid = false;
    }
    LineStyle line_style() const { return _style; }
    void set_line_style(LineStyle s) { _style = s; }

    void draw(Canvas& canvas) override;
    std::optional<Rect2> local_bounds() const override;

private:
    std::vector<Vec2> _points;
    float _width { 2 };
    Color _color { Color::white() };
    std::vector<Color> _point_colors;
    bool _closed { false };
    LineStyle _style { LineStyle::Round };
    std::vector<Color> _scratch;
    // A flat line's triangles, made again only when its points, width or closing change.
    LineMesh _mesh;
    bool _mesh_valid { false };
};

} // namespace engine
