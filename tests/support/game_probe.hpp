#pragma once
// GameProbe: the tests' one way into the game controller's insides (Game befriends it).

#include "client/scenes/game/game.hpp"
#include "client/scenes/game/game_handlers.hpp"

namespace vandor {

struct GameProbe {
    // What the handler families are given: the world, the local player, the service windows.
    static GameContext& context(Game& game) { return game._handlers->context; }
    static bool world_is_ready(Game& game) { return context(game).world_is_ready(); }
};

} // namespace vandor
