/*
 * Ends a node through queue_free, after a plain wait or at the end of an alpha fade; a node
 * outside the tree is queued at once, with no wait or fade.
 */
#include "client/scenes/effects/effect_life.hpp"

#include "engine/core/node.hpp"
#include "engine/core/task.hpp"
#include "engine/core/tween.hpp"
#include "engine/render/canvas_item.hpp"

namespace vandor {

namespace {
engine::Task free_later(engine::Node* node, double seconds) {
    co_await engine::seconds(seconds);
    node->queue_free();
}
} // namespace

void free_after(engine::Node& node, double seconds) {
    if (!node.is_inside_tree()) {
        node.queue_free();
        return;
    }
    node.start_task(free_later(&node, seconds));
}

void fade_and_free(engine::CanvasItem& item, double seconds) {
    if (!item.is_inside_tree()) {
        item.queue_free();
        return;
    }
    engine::CanvasItem* it = &item;
    // The colour is read once, so red, green and blue are written back at their starting values in
    // each step, over any change made to them during the fade.
    const engine::Color c = item.modulate();
    auto& tw = item.create_tween();
    tw.tween_method<float>(
        [it, c](const float& a) {
            it->set_modulate({ c.r, c.g, c.b, a });
        },
        c.a, 0.0f, seconds);
    tw.tween_callback([it] { it->queue_free(); });
}

} // namespace vandor
