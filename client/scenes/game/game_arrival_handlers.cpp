// Server messages of arrival and of the account: world_enter (a character switch's answer),
// zone_enter (a map change, a respawn, a floor change), the streamed chunks, the character list
// that ends a logout, a kick, and the error that can end a switch.
#include "client/scenes/entities/player.hpp"
#include "client/scenes/game/game.hpp"
#include "client/services/battle_log.hpp"
#include "client/services/events.hpp"
#include "client/services/named_values.hpp"
#include "client/services/services.hpp"
#include "common/content_records.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/ui/rich_text_label.hpp"

#include <fmt/printf.h>

namespace vandor {

namespace rec = engine::rec;
using engine::Record;

void Game::_register_arrival_handlers() {
    _messages.on("world_enter", *this, &Game::_on_world_enter);
    _messages.on("zone_enter", *this, &Game::_on_zone_enter);
    _messages.on("chunk_load", *this, &Game::_on_chunk_load);
    _messages.on("chunk_unload", *this, &Game::_on_chunk_unload);
    _messages.on("char_list", *this, &Game::_on_char_list);
    _messages.on("kicked", *this, &Game::_on_kicked);
    _messages.on("error", *this, &Game::_on_error);
}

void Game::_on_world_enter(const Record& msg) {
    if (_leaving) return;
    _take_answer(Awaited::Switch);
    start_task(_reenter_world(msg));
}

// ---------------------------------------------------------------- zone_enter

void Game::_on_zone_enter(const Record& msg) {
    World* w = _world.get();
    const int wx = read_int(msg, "world_x", 0);
    const int wy = read_int(msg, "world_y", 0);
    if (rec::has(msg, "floor") && w) {
        const int floor_ = read_int(msg, "floor", 0);
        // A fixed map counts as floor 0, but a place it cannot hold ("/templo", a respawn) is
        // on the streamed world's floor: that is loaded.
        const bool beyond_fixed_map = !w->_chunk_mode && (wx >= w->map_width || wy >= w->map_height);
        if (floor_ != w->_current_world_floor() || beyond_fixed_map) {
            if (w->_chunk_mode) {
                _map_changing = true;
                _transition_floor(floor_, wx, wy, msg);
                _map_changing = false;
                _respawn_zone_received = true;
                return;
            }
            _pending_zone_players = rec::list(msg, "players");
            _pending_dead_bodies = rec::list(msg, "dead_bodies");
            _pending_zone_monsters = rec::list(msg, "monsters");
            _pending_zone_doors = rec::list(msg, "doors");
            _pending_zone_ground_items = rec::list(msg, "ground_items");
            start_task(_zone_enter_load(floor_, wx, wy, msg));
            return;
        }
    }

    // The same floor (or none named): the arrival's population replaces what is shown.
    if (w && _world_ready && w->_chunk_mode) {
        w->reset_chunk_state(false);
        w->respawn_world_decos(w->_current_world_floor());
        _apply_pending_chunks();
    }
    _transition_sync_chunks_until_ms = now_ms() + ARRIVAL_SYNC_WINDOW_MS;
    if (wx > 0 && wy > 0 && w)
        if (Player* p = _get_player()) p->set_grid_pos({ wx, wy }, true);
    _pending_zone_players = rec::list(msg, "players");
    _pending_dead_bodies = rec::list(msg, "dead_bodies");
    _pending_zone_monsters = rec::list(msg, "monsters");
    _pending_zone_doors = rec::list(msg, "doors");
    _pending_zone_ground_items = rec::list(msg, "ground_items");
    if (w && _world_ready)
        _place_pending_zone_lists({ .clear_monsters_when_none = true,
                                    .clear_ground_items_when_none = true,
                                    .with_player_spawns = true });
    _respawn_zone_received = true;
    _map_changing = false;
}

engine::Task Game::_zone_enter_load(int floor_, int wx, int wy, Record msg) {
    // A fixed map is shown and the server put the character on a floor of the streamed world.
    _map_changing = true;
    _show_loading("Carregando...");
    co_await engine::next_frame();
    _load_world_map(wx, wy, floor_);
    if (_world_ready) {
        _place_pending_zone_lists({ .clear_monsters_when_none = true,
                                    .clear_ground_items_when_none = true,
                                    .with_player_spawns = false });
        _place_walls_and_effects(msg);
    }
    _hide_loading();
    _map_changing = false;
    _respawn_zone_received = true;
}

// ---------------------------------------------------------------- chunks

void Game::_on_chunk_load(const Record& msg) {
    ChunkData chunk = ChunkData::read(msg);
    if (!chunk.is_valid()) {
        engine::log::warn(
            fmt::sprintf("Game: chunk_load inválido (%d,%d,%d) descartado", chunk.cx, chunk.cy, chunk.floor));
        return;
    }
    World* w = _world.get();
    auto hold = [this](ChunkData c) {
        if (_pending_chunks.size() >= MAX_PENDING_CHUNKS) _pending_chunks.erase(_pending_chunks.begin());
        _pending_chunks.push_back(std::move(c));
    };
    if (_map_changing) {
        hold(std::move(chunk));
    } else if (w && _world_ready) {
        if (!_is_drawn_floor(chunk.floor))
            hold(std::move(chunk));
        else if (now_ms() < _transition_sync_chunks_until_ms)
            w->_apply_chunk_sync(chunk);
        else
            w->apply_chunk(std::move(chunk));
    } else if (w) {
        hold(std::move(chunk));
    }
    // With no world the chunk is dropped; the next chunk check asks for it again.
}

void Game::_on_chunk_unload(const Record& msg) {
    World* w = _world.get();
    if (!w || !_world_ready) return;
    const int chunk_floor = read_int(msg, "floor", 0);
    if (!_is_drawn_floor(chunk_floor)) return;
    w->unload_chunk(read_int(msg, "cx", 0), read_int(msg, "cy", 0), chunk_floor);
}

// ---------------------------------------------------------------- account

void Game::_on_char_list(const Record& msg) {
    NamedValues(*tree()).set(named::net_char_list, rec::list(msg, "characters"));
    // The connection stays open: character selection plays on it.
    _intentional_disconnect = true;
    _leave_to_class_select();
}

void Game::_on_kicked(const Record& msg) {
    NamedValues(*tree()).set(named::kick_message, rec::s(msg, "message", "Sessão encerrada pelo servidor."));
    _go_to_class_select_disconnected();
}

void Game::_on_error(const Record& msg) {
    // An error answers the oldest request still owed an answer: a save or the switch.
    if (_awaited.empty()) return;
    const Awaited answered = _awaited.front();
    _awaited.pop_front();
    const std::string text = rec::s(msg, "message");
    if (answered == Awaited::Save) {
        engine::log::warn("[save] char_save recusado pelo servidor: " + text);
        _save_answered.emit();
        return;
    }
    _on_switch_refused(text, true);
}

void Game::_on_switch_refused(const std::string& reason, bool to_battle_log) {
    if (!_char_switch_pending || _reentering) return;
    _char_switch_pending = false;
    ++_char_switch_serial;
    engine::log::warn("[switch] troca de personagem recusada: " + reason);
    if (to_battle_log && !reason.empty())
        battle_log("[color=#ff8866]" + engine::RichTextLabel::escape(reason) + "[/color]");
}

} // namespace vandor
