// World entry: the controller's start on the game screen, from the record that character
// selection kept as net_world_enter; and the per-frame work: the check for missing chunks and
// the deferred first population.
#include "client/net/game_messages.hpp"
#include "client/scenes/game/game.hpp"
#include "client/scenes/game/game_entry_state.hpp"
#include "client/scenes/game/game_handlers.hpp"
#include "client/scenes/world/entities/player.hpp"
#include "client/services/events.hpp"
#include "client/services/named_values.hpp"
#include "client/services/network_manager.hpp"
#include "client/services/services.hpp"
#include "common/content_records.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/core/timer.hpp"
#include "engine/platform/os.hpp"
#include "engine/platform/window.hpp"
#include "engine/ui/label.hpp"

#include <cmath>
#include <set>
#include <string>
#include <tuple>

namespace vandor {

namespace rec = engine::rec;
using engine::Record;
using engine::Vec2i;

namespace {

// The wait for the minimap's floor images after a world floor's load, at most.
constexpr int64_t MINIMAP_PRELOAD_TIMEOUT_MS = 15000;

} // namespace

void Game::ready() {
    // From here on a close request is the controller's to answer (save first, then quit).
    engine::window::set_quit_on_close(false);
    engine::NodeRef<Game> self(this);
    engine::window::set_close_hook([self] {
        if (Game* g = self.get(); g && g->is_inside_tree()) g->_exits->_on_close_requested();
    });

    _connect_event_handlers();
    _register_handlers();

    _saver->make_timers(*this);
    if (engine::os::is_web()) _web->_setup_web_close_handler();

    start_task(_enter_world());
}

void Game::exit_tree() {
    net().message_received.disconnect(*this);
    net().disconnected.disconnect(*this);
    net().save_ack_received.disconnect(*this);
    engine::window::set_close_hook(nullptr);
    engine::window::set_quit_on_close(true);
    _web->release();
    Node::exit_tree();
}

void Game::_connect_event_handlers() {
    Events& ev = events();
    ev.map_transition_requested.connect(
        *this, [this](const std::string& map_id, Vec2i entry) { _on_map_transition(map_id, entry); });
    ev.player_died.connect(*this, [this] { _death->_on_player_died(); });
    ev.player_respawned.connect(*this, [this] { _on_player_respawned(); });
    ev.logout_requested.connect(*this, [this] { _exits->_on_logout_requested(); });
    ev.char_switch_requested.connect(*this, [this](int id) { _on_char_switch_requested(id); });
    ev.save_requested.connect(*this, [this] { _auto_save(); });
    ev.inventory_updated.connect(*this, [this] { _saver->_on_inventory_updated(); });
    ev.player_level_up.connect(*this, [this](int lvl) { _saver->_on_player_level_up(lvl); });
    // The server pays a quest that leaves the saved list done, so a quest is saved as it is
    // taken and again as it ends: one taken and done between two timed saves is seen too.
    ev.quest_started.connect(*this, [this](const Record&) { _auto_save(); });
    ev.quest_completed.connect(*this, [this](const Record&) { _auto_save(); });
    net().message_received.connect(*this, [this](const Record& msg) { _on_net_message(msg); });
    net().disconnected.connect(*this, [this] {
        _saver->forget_awaited();
        _exits->_on_server_disconnected();
    });
    net().save_ack_received.connect(*this, [this] { _saver->on_save_ack(); });
}

engine::Task Game::_enter_world() {
    const Record record = NamedValues(*tree()).get(named::net_world_enter);
    const std::string map_id = rec::s(record, "map_id", "mapa_vandor");
    const Record& pos = rec::obj(record, "pos");
    const Vec2i entry { read_int(pos, "x", 15), read_int(pos, "y", 18) };
    read_entry_state(record);

    _show_loading("Carregando...");
    co_await engine::next_frame();

    Events& ev = events();
    _preload_done = false;
    ev.minimap_preload_progress.connect(*this, [this](double percent, const std::string& text) {
        _update_loading_progress(percent);
        _loading.set_text(text);
    });
    ev.minimap_preload_done.connect_once(*this, [this] { _preload_done = true; });

    const int world_x = read_int(record, "world_x", 0);
    const int world_y = read_int(record, "world_y", 0);
    const int floor_ = read_int(record, "floor", 0);
    if (world_x > 0 || world_y > 0)
        _load_world_map(world_x, world_y, floor_);
    else
        co_await _load_map(map_id, entry);

    // Only a world floor has floor images to bake; a fixed map starts no preload, so the
    // overlay does not wait for one there.
    const uint64_t reentries = _reentries;
    const int64_t load_ended = now_ms();
    while (_world && _world->_chunk_mode && !_preload_done &&
           now_ms() - load_ended < MINIMAP_PRELOAD_TIMEOUT_MS)
        co_await engine::next_frame();
    ev.minimap_preload_progress.disconnect(*this);
    ev.minimap_preload_done.disconnect(*this);
    if (!_reentering) _hide_loading();

    if (!_client_ready_sent) {
        _client_ready_sent = true;
        net().send(msg::client_ready());
    }
    // A character switch that replaced the world meanwhile places its own record.
    if (_reentries != reentries) co_return;
    if (rec::b(record, "is_creator") && engine::os::is_web()) start_task(_web->_delayed_recorder_init());
    _chunks->sync_until(now_ms() + ChunkStreamer::ENTRY_SYNC_WINDOW_MS);

    // The record again: what the server placed around the character.
    const Record& again = NamedValues(*tree()).get(named::net_world_enter);
    const Record now = again.is_object() ? again : record;
    if (const int skull = read_int(now, "skull", 0); skull != 0)
        if (Player* p = _get_player()) p->update_skull(skull);
    ev.status_timers_update.emit(rec::i(now, "pz_lock_until", 0), rec::i(now, "white_skull_until", 0),
                                 rec::i(now, "red_skull_until", 0));
    if (World* w = _world.get()) {
        // The server owns what lies on the ground: its list takes the place of the items the
        // fixed map laid out by itself, which would otherwise show each of them twice.
        if (!w->_chunk_mode) w->clear_map_ground_items();
        for (const Record& d : rec::list(now, "doors"))
            w->apply_door_state(read_int(d, "x", 0), read_int(d, "y", 0), rec::b(d, "open"));
        _arrivals->_place_walls_and_effects(now);
    }

    _arrivals->queue_entry_population(now);
    _handlers->market.apply_early_deliveries();
}

// ---------------------------------------------------------------- every frame

void Game::process(double) {
    _chunks->check(now_ms());
    _arrivals->_drain_deferred_spawns();
}

} // namespace vandor
