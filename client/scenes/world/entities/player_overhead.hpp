#pragma once
// OverheadDisplay: what floats over the local character's head. It owns the nameplate (the name
// and the health and mana bars, built over the two frames after the character enters the tree),
// the skull icon and the chat bubble, and keeps them in step with the character's health, mana
// and skull. It is given the Player it serves, whose name, bars and skull it shows and under which
// the three nodes hang; the Player keeps its own names for these operations as one-line
// forwarders.

#include "engine/core/math.hpp"
#include "engine/core/node.hpp"
#include "engine/core/task.hpp"

#include <string>

namespace engine {
class Sprite2D;
} // namespace engine

namespace vandor {

class Player;
class Nameplate;

class OverheadDisplay {
public:
    explicit OverheadDisplay(Player& player)
        : _player(player) {}
    OverheadDisplay(const OverheadDisplay&) = delete;
    OverheadDisplay& operator=(const OverheadDisplay&) = delete;

    // Builds the nameplate over two frames (the player's task: it ends with the node).
    engine::Task build_nameplate();
    void update_hp_bar();
    void update_mp_bar();
    void update_skull(int skull);
    void show_chat_bubble(const std::string& text, engine::Color colour);

    Nameplate* nameplate() const { return _nameplate.get(); }
    engine::Sprite2D* skull_sprite() const { return _skull.get(); }
    engine::Node* chat_bubble() const { return _chat_bubble.get(); }

private:
    Player& _player;
    engine::NodeRef<Nameplate> _nameplate;
    engine::NodeRef<engine::Sprite2D> _skull;
    engine::NodeRef<engine::Node> _chat_bubble;
};

} // namespace vandor
