#pragma once
// Interactable: what the local player uses when it reaches a thing of the world (a door, a chest,
// an NPC, an item on the ground): a click next to it uses it at once, a click farther away walks
// the player there first (Player::walk_to_and_interact), and the player calls interact on arrival.

namespace vandor {

class Player;

class Interactable {
public:
    virtual ~Interactable() = default;
    virtual void interact(Player* player) = 0;
};

} // namespace vandor
