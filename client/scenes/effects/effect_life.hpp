#pragma once
// How effect nodes end: each frees itself when its time is up, on game time, with a task of its
// own (so nothing is left waiting when the node goes earlier). The node must be in the tree.

namespace engine {
class Node;
class CanvasItem;
} // namespace engine

namespace vandor {

void free_after(engine::Node& node, double seconds);
// Fades the item's alpha to 0 over the time, then frees it.
void fade_and_free(engine::CanvasItem& item, double seconds);

} // namespace vandor
