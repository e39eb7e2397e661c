// Server messages of arrival and of the account: world_enter (a character switch's answer),
// zone_enter (a map change, a respawn, a floor change), the streamed chunks, the character list
// that ends a logout, a kick, and the error that can end a switch.
#include "client/scenes/game/game_arrival_handlers.hpp"

#include "client/scenes/game/game.hpp"
#include "client/scenes/world/entities/player.hpp"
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

void ArrivalHandlers::register_into(MessageTable& table) {
    table.on("world_enter", *this, &ArrivalHandlers::_on_world_enter);
    table.on("zone_enter", *this, &ArrivalHandlers::_on_zone_enter);
    table.on("chunk_load", *this, &ArrivalHandlers::_on_chunk_load);
    table.on("chunk_unload", *this, &ArrivalHandlers::_on_chunk_unload);
    table.on("char_list", *this, &ArrivalHandlers::_on_char_list);
    table.on("kicked", *this, &ArrivalHandlers::_on_kicked);
    table.on("error", *this, &ArrivalHandlers::_on_error);
}

void ArrivalHandlers::_on_world_enter(const Record& msg) {
    Game& g = _ctx.controller();
    if (g._exits->leaving()) return;
    g._saver->take_answer(GameSaver::Awaited::Switch);
    g.start_task(g._reenter_world(msg));
}

// ---------------------------------------------------------------- zone_enter

void ArrivalHandlers::_on_zone_enter(const Record& msg) {
    Game& g = _ctx.controller();
    World* w = g._world.get();
    const int wx = read_int(msg, "world_x", 0);
    const int wy = read_int(msg, "world_y", 0);
    if (rec::has(msg, "floor") && w) {
        const int floor_ = read_int(msg, "floor", 0);
        // A fixed map counts as floor 0, but a place it cannot hold ("/templo", a respawn) is
        // on the streamed world's floor: that is loaded.
        const bool beyond_fixed_map = !w->_chunk_mode && (wx >= w->map_width || wy >= w->map_height);
        if (floor_ != w->_current_world_floor() || beyond_fixed_map) {
            if (w->_chunk_mode) {
                g._map_changing = true;
                g._transition_floor(floor_, wx, wy, msg);
                g._map_changing = false;
                g._respawn_zone_received = true;
                return;
            }
            g._arrivals->keep_zone_lists(msg);
            g.start_task(g._zone_enter_load(floor_, wx, wy, msg));
            return;
        }
    }

    // The same floor (or none named): the arrival's population replaces what is shown.
    if (w && g._world_ready && w->_chunk_mode) {
        w->reset_chunk_state(false);
        w->respawn_world_decos(w->_current_world_floor());
        g._arrivals->_apply_pending_chunks();
    }
    g._chunks->sync_until(g.now_ms() + ChunkStreamer::ARRIVAL_SYNC_WINDOW_MS);
    if (wx > 0 && wy > 0 && w)
        if (Player* p = g._get_player()) p->set_grid_pos({ wx, wy }, true);
    g._arrivals->keep_zone_lists(msg);
    if (w && g._world_ready)
        g._arrivals->_place_pending_zone_lists({ .clear_monsters_when_none = true,
                                                 .clear_ground_items_when_none = true,
                                                 .with_player_spawns = true });
    g._respawn_zone_received = true;
    g._map_changing = false;
}

engine::Task Game::_zone_enter_load(int floor_, int wx, int wy, Record msg) {
    // A fixed map is shown and the server put the character on a floor of the streamed world.
    _map_changing = true;
    _show_loading("Carregando...");
    co_await engine::next_frame();
    _load_world_map(wx, wy, floor_);
    if (_world_ready) {
        _arrivals->_place_pending_zone_lists({ .clear_monsters_when_none = true,
                                               .clear_ground_items_when_none = true,
                                               .with_player_spawns = false });
        _arrivals->_place_walls_and_effects(msg);
    }
    _hide_loading();
    _map_changing = false;
    _respawn_zone_received = true;
}

// ---------------------------------------------------------------- chunks

void ArrivalHandlers::_on_chunk_load(const Record& msg) {
    Game& g = _ctx.controller();
    ChunkData chunk = ChunkData::read(msg);
    if (!chunk.is_valid()) {
        engine::log::warn(
            fmt::sprintf("Game: chunk_load inválido (%d,%d,%d) descartado", chunk.cx, chunk.cy, chunk.floor));
        return;
    }
    World* w = g._world.get();
    auto hold = [&g](ChunkData c) { g._arrivals->hold_chunk(std::move(c)); };
    if (g._map_changing) {
        hold(std::move(chunk));
    } else if (w && g._world_ready) {
        if (!g._arrivals->_is_drawn_floor(chunk.floor))
            hold(std::move(chunk));
        else if (g._chunks->syncing(g.now_ms()))
            w->_apply_chunk_sync(chunk);
        else
            w->apply_chunk(std::move(chunk));
    } else if (w) {
        hold(std::move(chunk));
    }
    // With no world the chunk is dropped; the next chunk check asks for it again.
}

void ArrivalHandlers::_on_chunk_unload(const Record& msg) {
    Game& g = _ctx.controller();
    World* w = g._world.get();
    if (!w || !g._world_ready) return;
    const int chunk_floor = read_int(msg, "floor", 0);
    if (!g._arrivals->_is_drawn_floor(chunk_floor)) return;
    w->unload_chunk(read_int(msg, "cx", 0), read_int(msg, "cy", 0), chunk_floor);
}

// ---------------------------------------------------------------- account

void ArrivalHandlers::_on_char_list(const Record& msg) {
    Game& g = _ctx.controller();
    NamedValues(*g.tree()).set(named::net_char_list, rec::list(msg, "characters"));
    // The connection stays open: character selection plays on it.
    g._exits->disconnect_on_purpose();
    g._exits->_leave_to_class_select();
}

void ArrivalHandlers::_on_kicked(const Record& msg) {
    Game& g = _ctx.controller();
    NamedValues(*g.tree()).set(named::kick_message,
                               rec::s(msg, "message", "Sessão encerrada pelo servidor."));
    g._exits->_go_to_class_select_disconnected();
}

void ArrivalHandlers::_on_error(const Record& msg) {
    Game& g = _ctx.controller();
    // An error answers the oldest request still owed an answer: a save or the switch.
    const std::string text = rec::s(msg, "message");
    if (g._saver->take_error(text)) g._on_switch_refused(text, true);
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
