#pragma once
// Door: one door of the loaded map or floor, in the groups "doors" and "interactables". The world
// places it from the map objects and enters a closed door's cell into its blocked cells; the
// server's door states reach it through the world's apply_door_state. It draws its open or closed
// picture; pressing it and asking the server to toggle it come with the door's own work on this
// same class.

#include "engine/core/node.hpp"
#include "engine/render/node_2d.hpp"

#include <string>

namespace engine {
class Sprite2D;
}

namespace vandor {

class World;
class Player;

class Door : public engine::Node2D {
public:
    static constexpr const char* TEX_CLOSED = "res://assets/Tiles/deco_door_closed.png";
    static constexpr const char* TEX_OPEN = "res://assets/Tiles/deco_door_open.png";
    static constexpr float CLOSED_W_PX = 16.0f;
    static constexpr float CLOSED_H_PX = 16.0f;
    static constexpr float TARGET_H_PX = 19.0f;

    Door();

    void setup(int gx, int gy, bool open, World* wr, const std::string& direction = "v");
    // Keeps the state, tells the world's blocked cells and draws it. The door moves nobody.
    void set_state(bool open, Player* player = nullptr);

    engine::Vec2i grid_pos;
    bool is_open { false };
    std::string dir { "v" };
    engine::NodeRef<World> world_ref;

private:
    void draw_state();

    engine::Sprite2D* _sprite { nullptr };
};

} // namespace vandor
