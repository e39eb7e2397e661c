#pragma once
// Node2D: a plain 2D holder; its transform, opacity (modulate) and z apply to its children.

#include "engine/render/canvas_item.hpp"

namespace engine {

class Node2D : public CanvasItem {
public:
    using CanvasItem::CanvasItem;
};

} // namespace engine
