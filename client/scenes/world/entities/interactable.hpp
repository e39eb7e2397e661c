#pragma once
// Interactable: a thing of the world that the local player uses (a chest, a door, an NPC, an item
// on the ground). The player's interact key and the end of a walk towards it call interact(); a
// press on it is tested by the thing itself before the player's own click handling sees it:
// within 12 px of its centre the press is consumed, presses within 250 ms of the last one taken
// are ignored, and within 1.5 tiles of the local player it is used at once, else the player walks
// next to it first. The interface sits above the world: a press that lands on one of its controls
// (or while a popup or a modal window is open) is left to the interface.

#include "engine/render/node_2d.hpp"

#include <cstdint>
#include <optional>

namespace vandor {

class Player;

class Interactable : public engine::Node2D {
public:
    static constexpr int64_t INTERACT_DEBOUNCE_MS = 250;
    static constexpr float PRESS_RADIUS = 12.0f;  // pixels from the centre, 0.75 of a tile
    static constexpr float INTERACT_RANGE = 1.5f; // tiles

    using Node2D::Node2D;

    virtual void interact(Player* player) = 0;

    int64_t _last_interact_ms { 0 };

protected:
    void input(engine::InputEvent& event) override;
    // Whether presses are taken now (an opened chest takes none).
    virtual bool takes_presses() const { return true; }

    // A pointer event's position in world pixels; nullopt for other events and for a pointer that
    // an interface control above the world keeps.
    std::optional<engine::Vec2> world_point(const engine::InputEvent& event) const;
    // A left mouse press or a touch press, as world pixels.
    std::optional<engine::Vec2> press_point(const engine::InputEvent& event) const;
    // True (and the time noted) unless a press was taken less than 250 ms ago.
    bool take_debounced();
    // Used at once within reach of the local player, else the player walks next to it first.
    void use_or_walk(Player* player);
};

} // namespace vandor
