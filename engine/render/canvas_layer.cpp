/*
 * Computes the layer's window transform afresh on each call.
 */
#include "engine/render/canvas_layer.hpp"

#include "engine/render/viewport.hpp"

namespace engine {

Transform2D CanvasLayer::transform() const {
    const float s = viewport().content_scale();
    Transform2D scale;
    scale.x = { s, 0 };
    scale.y = { 0, s };
    // The offset is scaled too: at content scale 2, offset (10, 0) lands at (20, 0).
    return scale * Transform2D::make(_offset, _rotation, _scale);
}

} // namespace engine
