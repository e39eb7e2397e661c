// The respawn at the temple and the switch to another character of the account: the flows that
// replace the world or move the player for them (the death itself is PlayerDeath's, the ways out
// GameExits').
#include "client/net/account_messages.hpp"
#include "client/net/game_messages.hpp"
#include "client/scenes/game/game.hpp"
#include "client/scenes/game/game_entry_state.hpp"
#include "client/scenes/world/entities/enemy.hpp"
#include "client/scenes/world/entities/player.hpp"
#include "client/scenes/world/entities/remote_player.hpp"
#include "client/services/events.hpp"
#include "client/services/named_values.hpp"
#include "client/services/network_manager.hpp"
#include "client/services/screens.hpp"
#include "client/services/services.hpp"
#include "common/tile_rules.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/core/timer.hpp"

#include <fmt/printf.h>

namespace vandor {

using engine::Record;

namespace {

constexpr int RESPAWN_ZONE_WAIT_FRAMES = 60;
constexpr engine::Vec2i RESPAWN_TILE { 280, 251 }; // the temple on world floor 0
constexpr int RESPAWN_FLOOR = 0;
// A switch whose world_enter has not come by then is given up (real seconds).
constexpr double CHAR_SWITCH_TIMEOUT = 10.0;

} // namespace

// ---------------------------------------------------------------- respawn

void Game::_on_player_respawned() { start_task(_respawn_flow()); }

engine::Task Game::_respawn_flow() {
    _death->mark_respawned();
    tree()->set_time_scale(1);
    events().death_screen_hide.emit();
    if (Player* p = _get_player()) {
        p->_move_seq = 0;
        p->_last_ack_seq = 0;
        p->_walk_path.clear();
        p->_target_enemy.reset();
        p->_target_player.reset();
        p->is_dead = false;
    }
    _map_changing = true;
    _respawn_zone_received = false;
    _arrivals->_clear_pending_zone_lists();
    net().send(msg::map_change(world_floor_map_id(RESPAWN_FLOOR), RESPAWN_TILE.x, RESPAWN_TILE.y, true));

    if (_world && !_world->_chunk_mode) {
        // The temple lies on world floor 0: a fixed map's grid has no such tile, so the world
        // floor is loaded. The respawn was raised from inside the world, which is replaced a
        // frame later, once that call has returned; meanwhile the world counts as not ready.
        _world_ready = false;
        co_await engine::next_frame();
        _load_world_map(RESPAWN_TILE.x, RESPAWN_TILE.y, RESPAWN_FLOOR);
    } else if (_world) {
        if (Player* p = _get_player()) p->set_grid_pos(RESPAWN_TILE, true);
    }

    int waited = 0;
    while (!_respawn_zone_received && waited < RESPAWN_ZONE_WAIT_FRAMES) {
        co_await engine::next_frame();
        ++waited;
    }
    engine::log::debug(fmt::sprintf("[respawn] zone_enter=%s após %d frames",
                                    _respawn_zone_received ? "true" : "false", waited));
    _map_changing = false;
    if (_world_ready && !_arrivals->_pending_chunks.empty()) _arrivals->_apply_pending_chunks();
    if (_world) {
        if (!_arrivals->_pending_zone_monsters.empty())
            engine::log::debug(fmt::sprintf("[respawn] flush tardio: %d monstros",
                                            int(_arrivals->_pending_zone_monsters.size())));
        _arrivals->_place_pending_zone_lists({ .clear_monsters_when_none = false,
                                               .clear_ground_items_when_none = false,
                                               .with_player_spawns = true });
    }
}

// ---------------------------------------------------------------- character switch

void Game::_on_char_switch_requested(int char_id) {
    if (_exits->leaving()) return;
    _saver->stop_inventory_timer();
    NamedValues(*tree()).set(named::net_selected_char_id, char_id);
    _save_to_server();
    _arrivals->_pending_zone_players = Record::array();
    _arrivals->_pending_dead_bodies = Record::array();
    _arrivals->_pending_player_spawns.clear();
    _char_switch_pending = true;
    if (net().is_connected_to_server()) _saver->await(GameSaver::Awaited::Switch);
    net().send(msg::char_select(char_id));
    start_task(_char_switch_deadline(++_char_switch_serial));
}

engine::Task Game::_char_switch_deadline(uint64_t serial) {
    // On the real clock: a switch made while dead waits with the game frozen.
    co_await engine::real_seconds(CHAR_SWITCH_TIMEOUT);
    if (serial != _char_switch_serial || !_char_switch_pending || _reentering) co_return;
    // Still pending, later loads would carry nothing of the character in play and roll it back
    // to the last world_enter record.
    _char_switch_pending = false;
    engine::log::warn("[switch] world_enter não chegou; troca de personagem cancelada");
}

engine::Task Game::_reenter_world(Record msg) {
    _reentering = true;
    ++_reentries;
    ++_char_switch_serial;
    NamedValues values(*tree());
    values.set(named::net_world_enter, msg);
    if (const int64_t id = engine::rec::i(msg, "your_id", -1); id != -1)
        values.set(named::net_selected_char_id, id);
    read_entry_state(msg);
    tree()->set_time_scale(1);
    _show_loading("Carregando...");
    // The new character's record is loaded as the server sent it, also when the switch had
    // been given up before this answer came.
    _char_switch_pending = true;
    _arrivals->_deferred_spawn_queue.clear();

    const int world_x = read_int(msg, "world_x", 0);
    const int world_y = read_int(msg, "world_y", 0);
    if (world_x > 0 || world_y > 0) {
        _load_world_map(world_x, world_y, read_int(msg, "floor", 0));
    } else {
        const engine::Record& pos = engine::rec::obj(msg, "pos");
        co_await _load_map(engine::rec::s(msg, "map_id", "mapa_vandor"),
                           { read_int(pos, "x", 15), read_int(pos, "y", 18) });
    }
    _char_switch_pending = false;
    _reentering = false;

    _chunks->sync_until(now_ms() + ChunkStreamer::ARRIVAL_SYNC_WINDOW_MS);
    net().send(msg::client_ready());
    _hide_loading();

    if (World* w = _world.get()) {
        events().status_timers_update.emit(engine::rec::i(msg, "pz_lock_until", 0),
                                           engine::rec::i(msg, "white_skull_until", 0),
                                           engine::rec::i(msg, "red_skull_until", 0));
        // The server's list is what lies on a fixed map's ground, as on the first entry.
        if (!w->_chunk_mode) w->clear_map_ground_items();
        _arrivals->_place_zone_record(msg);
        std::vector<Record> spawns = std::move(_arrivals->_pending_player_spawns);
        _arrivals->_pending_player_spawns.clear();
        for (const Record& s : spawns)
            w->spawn_remote_player(s);
        if (const int skull = read_int(msg, "skull", 0); skull != 0)
            if (Player* p = _get_player()) p->update_skull(skull);
    }
}

} // namespace vandor
