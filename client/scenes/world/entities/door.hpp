#pragma once
// Door: one door of the loaded map or floor, in the groups "doors" and "interactables" for its
// whole life, open or closed. The world places it from the map objects and enters a closed door's
// cell into its blocked cells; the server's door states reach it through the world's
// apply_door_state. Using it (a press on it, the interact key, the end of a walk to it) only asks
// the server to toggle it: nothing changes here until the server's door_state. Closed it is drawn
// exactly 16 x 16 px; open, 19 px high with its proportions kept; an "h" door turned a quarter
// turn anticlockwise.

#include "client/scenes/world/entities/interactable.hpp"
#include "engine/core/node.hpp"

#include <string>

namespace engine {
class Sprite2D;
}

namespace vandor {

class World;
class Player;

class Door : public Interactable {
public:
    static constexpr const char* TEX_CLOSED = "res://assets/Tiles/deco_door_closed.png";
    static constexpr const char* TEX_OPEN = "res://assets/Tiles/deco_door_open.png";
    static constexpr float CLOSED_W_PX = 16.0f;
    static constexpr float CLOSED_H_PX = 16.0f;
    static constexpr float TARGET_H_PX = 19.0f;

    Door();

    void setup(int gx, int gy, bool open, World* wr, const std::string& direction = "v");
    // Asks the server to toggle the door.
    void interact(Player* player) override;
    // Keeps the state, tells the world's blocked cells and draws it. The door moves nobody.
    void set_state(bool open, Player* player = nullptr);

    engine::Vec2i grid_pos;
    bool is_open { false };
    std::string dir { "v" };
    engine::NodeRef<World> world_ref;

    engine::Sprite2D* sprite() const { return _sprite; }

private:
    void draw_state();

    engine::Sprite2D* _sprite { nullptr };
};

} // namespace vandor
