/*
 * Resolves what a canvas item inherits by walking up the node tree on every call; nothing is
 * cached here. Transform, modulate and z build on parent_item(), which skips plain nodes and ends
 * at a CanvasLayer, so a layer starts a fresh space for them. Global setters invert the parent's
 * global transform and store local values.
 */
#include "engine/render/canvas_item.hpp"

#include "engine/render/camera_2d.hpp"
#include "engine/render/canvas_layer.hpp"
#include "engine/render/viewport.hpp"

namespace engine {

CanvasItem* CanvasItem::parent_item() const {
    for (Node* p = parent(); p; p = p->parent()) {
        if (p->node_kind() == NodeKind::CanvasLayer) return nullptr;
        if (auto* ci = as_canvas_item(p)) return ci;
    }
    return nullptr;
}

CanvasLayer* CanvasItem::canvas_layer() const {
    for (Node* p = parent(); p; p = p->parent())
        if (p->node_kind() == NodeKind::CanvasLayer) return static_cast<CanvasLayer*>(p);
    return nullptr;
}

void CanvasItem::set_transform(const Transform2D& t) {
    _position = t.origin;
    _rotation = t.get_rotation();
    // Keep a mirrored basis mirrored: the sign goes on the y scale.
    float det = t.x.cross(t.y);
    // A basis of x (1, 0) and y (0, -2) has det -2 and gives scale (1, -2).
    _scale = { t.x.length(), det < 0 ? -t.y.length() : t.y.length() };
}

Transform2D CanvasItem::global_transform() const {
    Transform2D t = transform();
    for (const CanvasItem* p = parent_item(); p; p = p->parent_item())
        t = p->transform() * t;
    return t;
}

void CanvasItem::set_global_transform(const Transform2D& t) {
    const CanvasItem* p = parent_item();
    // The inverse goes on the left because global_transform() puts ancestors on the left; swapping
    // the order would give a different local transform.
    set_transform(p ? p->global_transform().affine_inverse() * t : t);
}

void CanvasItem::set_global_position(Vec2 pos) {
    const CanvasItem* p = parent_item();
    _position = p ? p->global_transform().affine_inverse().xform(pos) : pos;
}

Transform2D CanvasItem::canvas_transform() const {
    if (const CanvasLayer* l = canvas_layer()) return l->transform();
    return base_canvas_transform(tree());
}

Transform2D CanvasItem::base_canvas_transform(const SceneTree* tree) {
    if (const Camera2D* cam = Camera2D::current(tree)) return cam->view_transform(viewport().pixel_size());
    // Controls here lay out against the logical size (pixels over the content scale), so a screen
    // built of them without a camera (the start screens) is drawn at that scale to fill the window.
    const float s = viewport().content_scale();
    return { { s, 0 }, { 0, s }, {} };
}

Vec2 CanvasItem::get_global_mouse_position() const {
    return canvas_transform().affine_inverse().xform(viewport().mouse_position());
}

int CanvasItem::effective_z() const {
    int64_t z = _z_index;
    const CanvasItem* c = this;
    // An item that isn't relative still counts its own z but stops the climb: 5 (relative) under
    // 10 (not relative) under 100 gives 15.
    while (c->_z_relative) {
        c = c->parent_item();
        if (!c) break;
        z += c->_z_index;
    }
    // Summing in 64 bits keeps a deep chain from overflowing before the clamp.
    return int(std::clamp<int64_t>(z, Z_MIN, Z_MAX));
}

void CanvasItem::set_visible(bool on) {
    if (_visible == on) return;
    _visible = on;
    visibility_changed.emit();
}

bool CanvasItem::is_visible_in_tree() const {
    for (const Node* n = this; n; n = n->parent()) {
        // The layer's own flag decides here, so hidden nodes above the layer have no effect.
        if (n->node_kind() == NodeKind::CanvasLayer) return static_cast<const CanvasLayer*>(n)->visible();
        if (auto* ci = as_canvas_item(n); ci && !ci->_visible) return false;
    }
    return true;
}

Color CanvasItem::global_modulate() const {
    Color c = _modulate;
    for (const CanvasItem* p = parent_item(); p; p = p->parent_item())
        c = p->_modulate * c;
    return c;
}

} // namespace engine
