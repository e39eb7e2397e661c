#pragma once
// CanvasItem: a node that is drawn. Position, rotation and scale make its local transform; the
// global transform is the product with the nearest canvas-item ancestor's (plain Nodes in between
// pass it through; a CanvasLayer starts a new canvas). Visibility and modulate are inherited.
// Draw order: lower z first, tree order within the same z.

#include "engine/core/math.hpp"
#include "engine/core/node.hpp"
#include "engine/core/signal.hpp"
#include "engine/render/texture.hpp"

#include <functional>
#include <optional>

namespace engine {

class Canvas;
class CanvasLayer;

class CanvasItem : public Node {
public:
    static constexpr int Z_MIN = -4096;
    static constexpr int Z_MAX = 4096;

    CanvasItem() { set_node_kind(NodeKind::CanvasItem); }
    explicit CanvasItem(std::string name)
        : Node(std::move(name)) {
        set_node_kind(NodeKind::CanvasItem);
    }

    // --- transform ---
    Vec2 position() const { return _position; }
    void set_position(Vec2 p) { _position = p; }
    float rotation() const { return _rotation; }
    void set_rotation(float radians) { _rotation = radians; }
    Vec2 scale() const { return _scale; }
    void set_scale(Vec2 s) { _scale = s; }
    void translate(Vec2 by) { _position += by; }

    Transform2D transform() const { return Transform2D::make(_position, _rotation, _scale); }
    void set_transform(const Transform2D& t);
    Transform2D global_transform() const;
    void set_global_transform(const Transform2D& t);
    Vec2 global_position() const { return global_transform().origin; }
    void set_global_position(Vec2 p);
    // Global (canvas) point to this item's local coordinates, and back.
    Vec2 to_local(Vec2 global) const { return global_transform().affine_inverse().xform(global); }
    Vec2 to_global(Vec2 local) const { return global_transform().xform(local); }

    // The nearest CanvasItem ancestor (through plain Nodes), stopping at a CanvasLayer.
    CanvasItem* parent_item() const;
    // The CanvasLayer this item is drawn in; nullptr for the world.
    CanvasLayer* canvas_layer() const;
    // From this item's canvas (world or layer) to window pixels, as the renderer draws it.
    Transform2D canvas_transform() const;
    // The world's canvas (what no layer holds) to window pixels: through the current camera, or
    // without one the screen at the content scale, as a layer is.
    static Transform2D base_canvas_transform(const SceneTree* tree);
    // The mouse in this item's canvas coordinates (world coordinates for world items).
    Vec2 get_global_mouse_position() const;
    Vec2 get_local_mouse_position() const { return to_local(get_global_mouse_position()); }

    // --- order ---
    int z_index() const { return _z_index; }
    void set_z_index(int z) { _z_index = std::clamp(z, Z_MIN, Z_MAX); }
    bool z_as_relative() const { return _z_relative; }
    void set_z_as_relative(bool on) { _z_relative = on; }
    // The z used for sorting: own z, plus the parent's when relative.
    int effective_z() const;
    // Children drawn in order of their y (lower first, tree order among equals) instead of tree
    // order, so that what stands further down the screen covers what stands behind it. A child
    // that sorts its own children too joins them to this sort (containers of figures).
    bool y_sort_enabled() const { return _y_sort; }
    void set_y_sort_enabled(bool on) { _y_sort = on; }

    // --- visibility and colour ---
    bool visible() const { return _visible; }
    void set_visible(bool on);
    void show() { set_visible(true); }
    void hide() { set_visible(false); }
    bool is_visible_in_tree() const;
    Color modulate() const { return _modulate; }
    void set_modulate(Color c) { _modulate = c; }
    Color self_modulate() const { return _self_modulate; }
    void set_self_modulate(Color c) { _self_modulate = c; }
    // The product of the ancestors' modulate and this item's (not self_modulate).
    Color global_modulate() const;

    // nullopt: every texture with its own filter.
    std::optional<TextureFilter> texture_filter() const { return _filter; }
    void set_texture_filter(std::optional<TextureFilter> f) { _filter = f; }

    // --- drawing ---
    // Own drawing in local coordinates, called every frame while visible.
    virtual void draw(Canvas& /*canvas*/) {}
    // The local rectangle that draw() covers, for culling; nullopt means "always draw".
    virtual std::optional<Rect2> local_bounds() const { return std::nullopt; }
    // A local rectangle that clips this item's children (a scrolling panel); nullopt: no clip.
    virtual std::optional<Rect2> children_clip_rect() const { return std::nullopt; }

private:
    // First, next to the node's own walk fields: every frame's drawing walk reads them.
    Vec2 _position;
    float _rotation { 0 };
    Vec2 _scale { 1, 1 };
    int _z_index { 0 };
    bool _z_relative { true };
    bool _y_sort { false };
    bool _visible { true };
    Color _modulate { Color::white() };
    Color _self_modulate { Color::white() };
    std::optional<TextureFilter> _filter;

public:
    // Custom-draw hook, called after draw().
    std::function<void(Canvas&)> on_draw;

    Signal<> visibility_changed;
};

// The node as a canvas item (or layer) without a cast's cost; nullptr when it is not one.
inline CanvasItem* as_canvas_item(Node* n) {
    const NodeKind k = n->node_kind();
    return k == NodeKind::CanvasItem || k == NodeKind::Control ? static_cast<CanvasItem*>(n) : nullptr;
}
inline const CanvasItem* as_canvas_item(const Node* n) { return as_canvas_item(const_cast<Node*>(n)); }

} // namespace engine
