#include "client/scenes/game/game.hpp"

#include "client/services/named_values.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_tree.hpp"

#include <fmt/printf.h>

namespace vandor {

void Game::ready() {
    const engine::Record& world = NamedValues(*tree()).get(named::net_world_enter);
    engine::log::print(
        fmt::sprintf("Game: world_enter recebido (your_id=%d)", int(engine::rec::i(world, "your_id", -1))));
}

std::unique_ptr<engine::Node> make_game_scene() { return std::make_unique<Game>(); }

} // namespace vandor
