// Server messages of doors and chests.
#include "client/scenes/game/game.hpp"
#include "common/content_records.hpp"

namespace vandor {

namespace rec = engine::rec;
using engine::Record;

void Game::_register_doors_handlers() {
    _messages.on("door_state", *this, &Game::_on_door_state);
    _messages.on("chest_ok", *this, &Game::_on_chest_ok);
    _messages.on("chest_denied", *this, &Game::_on_chest_denied);
}

void Game::_on_door_state(const Record& msg) {
    if (World* w = _world.get())
        w->apply_door_state(read_int(msg, "x", 0), read_int(msg, "y", 0), rec::b(msg, "open"));
}

void Game::_on_chest_ok(const Record& msg) {
    if (!_world_is_ready()) return;
    _world->open_chest_at(read_int(msg, "x", 0), read_int(msg, "y", 0), rec::list(msg, "loot"));
}

void Game::_on_chest_denied(const Record& msg) {
    if (World* w = _world.get()) w->deny_chest_at(read_int(msg, "x", 0), read_int(msg, "y", 0));
}

} // namespace vandor
