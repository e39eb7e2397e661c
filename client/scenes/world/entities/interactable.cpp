/*
 * Decides whether a press belongs to a thing of the world and what follows from it. The default
 * input goes through press_point, the radius test, the debounce and use_or_walk in that order; a
 * subclass with its own input can use the same steps singly.
 */
#include "client/scenes/world/entities/interactable.hpp"

#include "client/scenes/world/entities/player.hpp"
#include "client/scenes/world/world.hpp"
#include "client/services/game_clock.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/input/input_event.hpp"
#include "engine/ui/gui_root.hpp"

namespace vandor {

using engine::InputEvent;

std::optional<engine::Vec2> Interactable::world_point(const InputEvent& event) const {
    if (!event.is_pointer() || !tree()) return std::nullopt;
    if (const engine::GuiRoot* gui = engine::GuiRoot::find(tree());
        gui && gui->takes_pointer_at(event.position))
        return std::nullopt;
    return canvas_transform().affine_inverse().xform(event.position);
}

std::optional<engine::Vec2> Interactable::press_point(const InputEvent& event) const {
    const bool press = event.is_mouse_press(engine::MouseButton::Left) ||
                       (event.type == InputEvent::Type::Touch && event.pressed);
    return press ? world_point(event) : std::nullopt;
}

bool Interactable::take_debounced() {
    const int64_t now = clock_ms(*this);
    // Zero means no press taken yet. After one at 1000 ms, 1249 is refused and 1250 taken; a
    // refused press does not extend the wait.
    if (_last_interact_ms != 0 && now - _last_interact_ms < INTERACT_DEBOUNCE_MS) return false;
    _last_interact_ms = now;
    return true;
}

void Interactable::use_or_walk(Player* player) {
    if (!player) return;
    // The limit is inclusive, so a diagonal neighbour, about 1.41 tiles away, is in reach.
    const float tiles = player->global_position().distance_to(global_position()) / float(World::TILE_SIZE);
    if (tiles <= INTERACT_RANGE)
        interact(player);
    else
        player->walk_to_and_interact(this);
}

void Interactable::input(InputEvent& event) {
    if (!takes_presses()) return;
    const std::optional<engine::Vec2> at = press_point(event);
    if (!at || at->distance_to(global_position()) > PRESS_RADIUS) return;
    // Marked before the debounce, so an ignored second press is consumed too.
    event.handled = true;
    if (!take_debounced()) return;
    use_or_walk(local_player(*this));
}

} // namespace vandor
