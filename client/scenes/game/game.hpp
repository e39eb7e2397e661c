#pragma once
// Game: where character selection hands over on world_enter. The game controller that enters
// the world from the record kept as net_world_enter comes later; until then this scene only
// receives the hand-over and leaves the record in the tree's named values.

#include "engine/core/node.hpp"

#include <memory>

namespace vandor {

class Game : public engine::Node {
public:
    Game()
        : Node("Game") {}

protected:
    void ready() override;
};

std::unique_ptr<engine::Node> make_game_scene();

} // namespace vandor
