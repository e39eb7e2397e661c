#pragma once
// ColorRect2D: a filled rectangle from its position (top-left) in world space.

#include "engine/render/canvas_item.hpp"

namespace engine {

class ColorRect2D : public CanvasItem {
public:
    using CanvasItem::CanvasItem;

    Vec2 size() const { return _size; }
    void set_size(Vec2 s) { _size = s; }
    Color color() const { return _color; }
    void set_color(Color c) { _color = c; }

    void draw(Canvas& canvas) override;
    std::optional<Rect2> local_bounds() const override { return Rect2({}, _size); }

private:
    Vec2 _size { 16, 16 };
    Color _color { Color::white() };
};

} // namespace engine
