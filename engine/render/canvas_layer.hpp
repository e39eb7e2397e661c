#pragma once
// CanvasLayer: a canvas of its own above (or below) the world, drawn in screen space without the
// camera and scaled by the viewport's content scale. The world is layer 0; the interface uses a
// higher number (10). Layers draw in order of their number, the world before layers of the same.

#include "engine/core/math.hpp"
#include "engine/core/node.hpp"

namespace engine {

class CanvasLayer : public Node {
public:
    CanvasLayer() { set_node_kind(NodeKind::CanvasLayer); }
    explicit CanvasLayer(std::string name)
        : Node(std::move(name)) {
        set_node_kind(NodeKind::CanvasLayer);
    }

    int layer() const { return _layer; }
    void set_layer(int layer) { _layer = layer; }
    Vec2 offset() const { return _offset; }
    void set_offset(Vec2 o) { _offset = o; }
    Vec2 scale() const { return _scale; }
    void set_scale(Vec2 s) { _scale = s; }
    float rotation() const { return _rotation; }
    void set_rotation(float r) { _rotation = r; }
    bool visible() const { return _visible; }
    void set_visible(bool on) { _visible = on; }
    void show() { _visible = true; }
    void hide() { _visible = false; }

    // Layer coordinates to window pixels: content scale, then offset, rotation and scale.
    Transform2D transform() const;

private:
    int _layer { 1 };
    Vec2 _offset;
    Vec2 _scale { 1, 1 };
    float _rotation { 0 };
    bool _visible { true };
};

} // namespace engine
