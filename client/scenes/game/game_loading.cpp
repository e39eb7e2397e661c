// Map and floor loading: one world at a time. A load replaces the world (a fixed map, or a floor
// of the streamed world) and carries across what the character must keep; a floor change inside
// the streamed world keeps the world and swaps the floor's content; a step onto a map exit tells
// the server and loads the destination.
#include "client/net/game_messages.hpp"
#include "client/scenes/game/game.hpp"
#include "client/scenes/ui/hud/hotkey_bar.hpp"
#include "client/scenes/world/entities/enemy.hpp"
#include "client/scenes/world/entities/player.hpp"
#include "client/services/game_data.hpp"
#include "client/services/named_values.hpp"
#include "client/services/network_manager.hpp"
#include "client/services/services.hpp"
#include "client/services/sound_manager.hpp"
#include "common/content_records.hpp"
#include "common/tile_rules.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/render/camera_2d.hpp"

#include <charconv>
#include <memory>

namespace vandor {

namespace rec = engine::rec;
using engine::Record;
using engine::Vec2i;

namespace {

// A fixed map's build runs as a task of its world, so that it ends with the world if another
// load replaces it half-way; `done` tells the waiting load that it finished.
engine::Task build_fixed_map(World* w, std::string map_id, Vec2i entry, std::shared_ptr<bool> done) {
    co_await w->setup(std::move(map_id), entry, -1);
    *done = true;
}

// The floor number of a world_floor map id; 0 when the rest is not a whole number.
int floor_of_world_map_id(const std::string& map_id) {
    const std::string_view rest = std::string_view(map_id).substr(std::string_view("world_floor").size());
    int f = 0;
    auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), f);
    if (ec != std::errc() || end != rest.data() + rest.size()) return 0;
    return f;
}

} // namespace

// ---------------------------------------------------------------- taking down and building

Game::Carried Game::_take_down_world() {
    Carried c;
    World* old = _world.get();
    if (!old) return c;

    if (!_char_switch_pending) {
        if (Player* p = _get_player()) {
            c.spell_state = true;
            c.spell_cd = p->_spell_cd;
            c.global_spell_cd = p->_global_spell_cd;
            c.haste_timer = p->_haste_timer;
            c.potion_cooldown = p->_potion_cooldown;
            c.active_buffs = p->_active_buffs;
            if (Enemy* pet = p->companion.get()) {
                c.companion = true;
                c.companion_type = pet->monster_type;
                c.companion_hp = pet->current_hp;
                c.companion_max_hp = pet->max_hp;
            }
            NamedValues(*tree()).set(named::net_world_enter, p->get_net_snapshot());
        }
        if (auto* bar = old->find_child_as<HotkeyBar>("LeftHotkeyBar", true))
            c.hotbar_cooldowns = bar->_cd_timers;
    }
    _world_ready = false;
    _camera->take_back_from(*old);
    _world.reset();
    std::unique_ptr<engine::Node> gone = remove_child(old);
    return c;
}

World* Game::_make_world() {
    auto* w = static_cast<World*>(add_child(WORLD_SCENE()));
    w->loading_progress.connect(*this, [this](double percent) { _update_loading_progress(percent); });
    _world.reset(w);
    return w;
}

void Game::_restore_carried(const Carried& c) {
    Player* p = _get_player();
    if (c.spell_state && p) {
        p->_spell_cd = c.spell_cd;
        p->_global_spell_cd = c.global_spell_cd;
        p->_haste_timer = c.haste_timer;
        p->_potion_cooldown = c.potion_cooldown;
        p->_active_buffs = c.active_buffs;
    }
    if (!c.hotbar_cooldowns.empty() && _world)
        if (auto* bar = _world->find_child_as<HotkeyBar>("LeftHotkeyBar", true))
            bar->restore_cooldowns(c.hotbar_cooldowns);
}

engine::Task Game::_load_map(std::string map_id, Vec2i entry_pos) {
    const Carried carried = _take_down_world();
    World* w = _make_world();
    engine::NodeRef<World> ref(w);
    auto done = std::make_shared<bool>(false);
    w->start_task(build_fixed_map(w, map_id, entry_pos, done));
    // A large map is drawn over several frames.
    while (!*done) {
        if (!ref || _world.get() != w) co_return; // another load replaced it
        co_await engine::next_frame();
    }
    _world_ready = true;
    _arrivals->_flush_pending_ground_items();
    _restore_carried(carried);

    Player* p = _get_player();
    if (carried.companion && p) {
        const Vec2i at = _find_passable_near(entry_pos);
        if (Enemy* pet = w->_spawn_enemy(
                Record { { "type", carried.companion_type }, { "x", at.x }, { "y", at.y } })) {
            pet->current_hp = carried.companion_hp;
            pet->_update_hp_bar();
            pet->become_companion(p);
            p->companion.reset(pet);
        }
    }
    _camera->_attach_camera(_get_player(), GameCamera::FIXED_MAP_CAMERA_LIMIT);
}

void Game::_load_world_map(int world_x, int world_y, int floor_) {
    const Carried carried = _take_down_world();
    World* w = _make_world();
    w->setup_world_chunked(world_x, world_y, floor_, -1, {});
    _world_ready = true;
    _arrivals->_apply_pending_chunks();
    _arrivals->_flush_pending_ground_items();
    _restore_carried(carried);
    _camera->_attach_camera(_get_player(), GameCamera::WORLD_CAMERA_LIMIT);
    _update_music_for_floor(floor_);
}

// ---------------------------------------------------------------- a floor change in place

void Game::_transition_floor(int floor_, int wx, int wy, const Record& zone_data) {
    World* w = _world.get();
    if (!w) return;
    _update_music_for_floor(floor_);
    w->transition_floor(floor_, wx, wy);
    if (Player* p = _get_player()) {
        p->set_grid_pos({ wx, wy }, true);
        p->reset_for_floor_transition();
    }
    w->clear_remote_players();
    w->clear_server_monsters();
    w->clear_server_ground_items();
    _arrivals->_place_zone_record(zone_data);
    _arrivals->_apply_pending_chunks();
    _chunks->sync_until(now_ms() + ChunkStreamer::ARRIVAL_SYNC_WINDOW_MS);
}

// ---------------------------------------------------------------- a step onto a map exit

void Game::_on_map_transition(const std::string& map_id, Vec2i entry_pos) {
    if (_map_changing) return;
    _map_changing = true;
    start_task(_map_transition_flow(map_id, entry_pos));
}

engine::Task Game::_map_transition_flow(std::string map_id, Vec2i entry_pos) {
    _save_to_server();
    _arrivals->_clear_pending_zone_lists();
    net().send(msg::map_change(map_id, entry_pos.x, entry_pos.y));
    _show_loading("Carregando...");
    // The request comes from inside the world (the player's step): the world is replaced a
    // frame later, once that step has returned. Meanwhile the world counts as not ready, so the
    // server's answer waits in the pending lists for the new one.
    _world_ready = false;
    co_await engine::next_frame();

    if (map_id.starts_with("world_floor"))
        _load_world_map(entry_pos.x, entry_pos.y, floor_of_world_map_id(map_id));
    else
        co_await _load_map(map_id, entry_pos);

    _map_changing = false;
    _hide_loading();
    _arrivals->_place_pending_zone_lists({ .clear_monsters_when_none = true,
                                           .clear_ground_items_when_none = false,
                                           .with_player_spawns = true });
}

Vec2i Game::_find_passable_near(Vec2i origin) const {
    static constexpr Vec2i OFFSETS[] = { { 1, 0 }, { -1, 0 }, { 0, 1 }, { 0, -1 },
                                         { 2, 0 }, { -2, 0 }, { 0, 2 }, { 0, -2 } };
    if (World* w = _world.get())
        for (Vec2i d : OFFSETS)
            if (w->is_passable(origin.x + d.x, origin.y + d.y)) return origin + d;
    return origin + Vec2i { 1, 0 };
}

} // namespace vandor
