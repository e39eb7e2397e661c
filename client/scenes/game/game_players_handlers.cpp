// Server messages of the other players in view: arrival, moves, facing, leaving, bodies, hit
// points and skulls. The world's registry holds them by character id.
#include "client/scenes/entities/player.hpp"
#include "client/scenes/entities/remote_player.hpp"
#include "client/scenes/game/game.hpp"
#include "common/content_records.hpp"

namespace vandor {

namespace rec = engine::rec;
using engine::Record;

void Game::_register_players_handlers() {
    _messages.on("player_spawn", *this, &Game::_on_player_spawn);
    _messages.on("player_moved", *this, &Game::_on_player_moved);
    _messages.on("player_turned", *this, &Game::_on_player_turned);
    _messages.on("player_despawn", *this, &Game::_on_player_despawn);
    _messages.on("player_dead_body", *this, &Game::_on_player_dead_body);
    _messages.on("player_hp_changed", *this, &Game::_on_player_hp_changed);
    _messages.on("skull_update", *this, &Game::_on_skull_update);
}

void Game::_on_player_spawn(const Record& msg) {
    if (_world_is_ready()) {
        _world->spawn_remote_player(msg);
        return;
    }
    if (_pending_player_spawns.size() < MAX_PENDING_MESSAGES) _pending_player_spawns.push_back(msg);
}

void Game::_on_player_moved(const Record& msg) {
    const int id = read_int(msg, "id", 0);
    if (id == _own_id()) return; // the local player's steps are confirmed by player_move_ack
    if (World* w = _world.get())
        w->move_remote_player(id, read_int(msg, "x", 0), read_int(msg, "y", 0), rec::s(msg, "dir"));
}

void Game::_on_player_turned(const Record& msg) {
    const int id = read_int(msg, "id", 0);
    const std::string dir = rec::s(msg, "dir");
    if (World* w = _world.get(); w && id != _own_id() && !dir.empty()) w->apply_remote_facing(id, dir);
}

void Game::_on_player_despawn(const Record& msg) {
    if (World* w = _world.get()) w->despawn_remote_player(read_int(msg, "id", 0));
}

void Game::_on_player_dead_body(const Record& msg) {
    const std::string cls = rec::s(msg, "class");
    const int x = read_int(msg, "x", 0), y = read_int(msg, "y", 0);
    if (_world_is_ready()) {
        _spawn_dead_body_at(cls, x, y);
        return;
    }
    if (_pending_dead_bodies.size() < MAX_PENDING_MESSAGES)
        _pending_dead_bodies.push_back(Record { { "class", cls }, { "x", x }, { "y", y } });
}

void Game::_on_player_hp_changed(const Record& msg) {
    World* w = _world.get();
    if (!w) return;
    // The registry holds no entry under the local character's id, so its own report does nothing.
    if (RemotePlayer* rp = w->get_remote_player(read_int(msg, "id", 0)))
        rp->apply_pvp_hit(read_int(msg, "hp", 0), read_int(msg, "max_hp", 100));
}

void Game::_on_skull_update(const Record& msg) {
    const int id = read_int(msg, "id", 0);
    const int skull = read_int(msg, "skull", 0);
    if (id == _own_id()) {
        if (Player* p = _get_player()) p->update_skull(skull);
    } else if (World* w = _world.get()) {
        w->update_remote_player_skull(id, skull);
    }
}

} // namespace vandor
