/*
 * Reaches through Game to its own flags and to the state held by its parts, such as the arrivals,
 * the chunks and the saver. Accessors that return a non-const reference hand out the live member,
 * so a test can arrange a state as well as read it. The steps forward to one method each, with the
 * caller choosing the order. Nothing is stored here, and the part an accessor goes through must
 * already exist.
 */
#pragma once
// GameProbe: the tests' one way into the game controller's insides (Game befriends it): the
// state its parts share, the steps a test drives one at a time, and what the handler families
// are given.

#include "client/scenes/game/game.hpp"
#include "client/scenes/game/game_handlers.hpp"

#include <deque>
#include <string>
#include <vector>

namespace vandor {

struct GameProbe {
    using Record = engine::Record;

    // What the handler families are given: the world, the local player, the service windows.
    static GameContext& context(Game& g) { return g._handlers->context; }
    // Asks the handlers' context, whereas world_ready below reaches the game's own flag; setting
    // that flag is not the same as calling this.
    static bool world_is_ready(Game& g) { return context(g).world_is_ready(); }

    // The shared state.
    static bool loading_shown(const Game& g) { return g._loading.shown(); }
    static engine::NodeRef<World>& world(Game& g) { return g._world; }
    static bool& world_ready(Game& g) { return g._world_ready; }
    static bool& map_changing(Game& g) { return g._map_changing; }
    static bool& client_ready_sent(Game& g) { return g._client_ready_sent; }
    static bool& char_switch_pending(Game& g) { return g._char_switch_pending; }
    static bool& respawn_zone_received(Game& g) { return g._respawn_zone_received; }
    static auto& deferred_spawn_queue(Game& g) { return g._arrivals->_deferred_spawn_queue; }
    static std::vector<Record>& pending_player_spawns(Game& g) { return g._arrivals->_pending_player_spawns; }
    // One Record holds all of these, unlike the player and ground item lists around it, which are
    // vectors of Records.
    static Record& pending_dead_bodies(Game& g) { return g._arrivals->_pending_dead_bodies; }
    static std::vector<Record>& pending_ground_item_spawns(Game& g) {
        return g._arrivals->_pending_ground_item_spawns;
    }
    static std::vector<Record>& pending_ground_item_removes(Game& g) {
        return g._arrivals->_pending_ground_item_removes;
    }
    static std::vector<ChunkData>& pending_chunks(Game& g) { return g._arrivals->_pending_chunks; }
    // A reference, so a test can shift the stored time instead of waiting for it to pass.
    static int64_t& transition_sync_chunks_until_ms(Game& g) {
        return g._chunks->_transition_sync_chunks_until_ms;
    }
    static int64_t& last_chunk_check_ms(Game& g) { return g._chunks->_last_chunk_check_ms; }
    // Returns the pointer by value: a test can act on the timer but cannot swap it for another
    // through this.
    static engine::Timer* auto_save_timer(Game& g) { return g._saver->_auto_save_timer; }

    // Lookups and steps.
    static Player* get_player(const Game& g) { return g._get_player(); }
    static int own_id(Game& g) { return context(g).own_id(); }
    // Feeds one record straight to the game's message entry, so a test decides which messages
    // arrive and in what order.
    static void on_net_message(Game& g, const Record& msg) { g._on_net_message(msg); }
    static bool save_to_server(Game& g) { return g._save_to_server(); }
    static int saves_unacked(const Game& g) { return g._saver->saves_unacked(); }
    static void auto_save(Game& g) { g._auto_save(); }
    static engine::Vec2i find_passable_near(const Game& g, engine::Vec2i origin) {
        return g._find_passable_near(origin);
    }
    static void flush_pending_ground_items(Game& g) { g._arrivals->_flush_pending_ground_items(); }
    // The caller picks the kind of placement, which is passed on unchanged.
    static void place_pending_zone_lists(Game& g, ZoneArrivals::PendingZonePlacement how) {
        g._arrivals->_place_pending_zone_lists(how);
    }
    static void update_music_for_floor(Game& g, int floor_) { g._update_music_for_floor(floor_); }
    static void on_player_died(Game& g) { g._death->_on_player_died(); }
    // This and the next step can be run without on_player_died, so each clearing can be checked by
    // itself.
    static void clear_backpack_on_death(Game& g) { g._death->_clear_backpack_on_death(); }
    static void clear_all_inventory_on_death(Game& g) { g._death->_clear_all_inventory_on_death(); }
    static void on_web_close(Game& g, const std::vector<Record>& args) { g._web->_on_web_close(args); }
};

} // namespace vandor
