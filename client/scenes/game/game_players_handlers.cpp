// Server messages of the other players in view: arrival, moves, facing, leaving, bodies, hit
// points and skulls. The world's registry holds them by character id.
#include "client/scenes/game/game_players_handlers.hpp"

#include "client/scenes/world/entities/player.hpp"
#include "client/scenes/world/entities/remote_player.hpp"
#include "client/scenes/world/world.hpp"
#include "common/content_records.hpp"

namespace vandor {

namespace rec = engine::rec;
using engine::Record;

void PlayersHandlers::register_into(MessageTable& table) {
    table.on("player_spawn", *this, &PlayersHandlers::_on_player_spawn);
    table.on("player_moved", *this, &PlayersHandlers::_on_player_moved);
    table.on("player_turned", *this, &PlayersHandlers::_on_player_turned);
    table.on("player_despawn", *this, &PlayersHandlers::_on_player_despawn);
    table.on("player_dead_body", *this, &PlayersHandlers::_on_player_dead_body);
    table.on("player_hp_changed", *this, &PlayersHandlers::_on_player_hp_changed);
    table.on("skull_update", *this, &PlayersHandlers::_on_skull_update);
}

void PlayersHandlers::_on_player_spawn(const Record& msg) {
    // An arrival that comes before the world is ready is handed to the context to hold instead of
    // being dropped.
    if (_ctx.world_is_ready()) {
        _ctx.world()->spawn_remote_player(msg);
        return;
    }
    _ctx.hold_player_spawn(msg);
}

void PlayersHandlers::_on_player_moved(const Record& msg) {
    const int id = read_int(msg, "id", 0);
    if (id == _ctx.own_id()) return; // the local player's steps are confirmed by player_move_ack
    // A move needs only an existing world, not a ready one, and is dropped without one. Missing
    // coordinates read as 0.
    if (World* w = _ctx.world())
        w->move_remote_player(id, read_int(msg, "x", 0), read_int(msg, "y", 0), rec::s(msg, "dir"));
}

void PlayersHandlers::_on_player_turned(const Record& msg) {
    const int id = read_int(msg, "id", 0);
    const std::string dir = rec::s(msg, "dir");
    // The turn is ignored for the local character, whose id is not for the remote registry, and
    // for a message without a direction.
    if (World* w = _ctx.world(); w && id != _ctx.own_id() && !dir.empty()) w->apply_remote_facing(id, dir);
}

void PlayersHandlers::_on_player_despawn(const Record& msg) {
    if (World* w = _ctx.world()) w->despawn_remote_player(read_int(msg, "id", 0));
}

void PlayersHandlers::_on_player_dead_body(const Record& msg) {
    // The fields are read before the branch because both paths use them.
    const std::string cls = rec::s(msg, "class");
    const int x = read_int(msg, "x", 0), y = read_int(msg, "y", 0);
    if (_ctx.world_is_ready()) {
        _ctx.spawn_dead_body_at(cls, x, y);
        return;
    }
    // The held record has just the three values that spawn_dead_body_at takes, with defaults
    // already filled in: a message without x is held with x 0.
    _ctx.hold_dead_body(Record { { "class", cls }, { "x", x }, { "y", y } });
}

void PlayersHandlers::_on_player_hp_changed(const Record& msg) {
    World* w = _ctx.world();
    if (!w) return;
    // The registry holds no entry under the local character's id, so its own report does nothing.
    if (RemotePlayer* rp = w->get_remote_player(read_int(msg, "id", 0)))
        rp->apply_pvp_hit(read_int(msg, "hp", 0), read_int(msg, "max_hp", 100));
}

void PlayersHandlers::_on_skull_update(const Record& msg) {
    const int id = read_int(msg, "id", 0);
    const int skull = read_int(msg, "skull", 0);
    // Unlike moves and turns, a skull report also matters for the local character, which lives in
    // the context's player and not among the remote ones. With own id 7, a report for 7 goes to
    // the Player and one for 8 to the world. If it is for 7 and there is no player yet, nothing
    // happens; it does not fall through to the world.
    if (id == _ctx.own_id()) {
        if (Player* p = _ctx.player()) p->update_skull(skull);
    } else if (World* w = _ctx.world()) {
        w->update_remote_player_skull(id, skull);
    }
}

} // namespace vandor
