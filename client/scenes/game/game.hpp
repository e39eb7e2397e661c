#pragma once
// Game: the game screen's controller (its root node, named "Game"). Character selection hands
// over to it with the server's world_enter record kept as net_world_enter. It owns the one World,
// enters it, tells the server it is ready, streams the chunks around the player, saves the
// character, replaces the world on a map change, changes floors in place, and ends play: death
// and respawn, character switch, logout, a kick, a lost connection and the window's close.
//
// It is also the game's one listener of server messages: every message reaches _on_net_message,
// which hands it to the handler that its type has in `_messages`. The handlers come in families,
// each a small class of its own (game_<family>_handlers.hpp: players, corrections, monsters, doors
// and chests, combat, spells, progression, items, services, chat, party, notices, market) given
// the GameContext (the current world, the local player, what the controller does for them) and
// registering its types with register_into(MessageTable&):
//
//     table.on("chat_message", *this, &ChatHandlers::_handle_chat_message);
//
// The arrival family (world_enter, zone_enter, the chunks, the account's answers) drives the
// controller's loads and ways out and so works on the controller itself. GameHandlers
// (game_handlers.hpp) holds them all; _register_handlers() (game.cpp) registers them once at entry.
//
// The controller keeps the flow (entry, loads, floor changes, respawn, the character switch) and
// the state its steps share; each other concern is a part of its own, beside it in this folder,
// given what it needs and owning its state and constants: LoadingOverlay, GameSaver (saving and
// the account requests owed an answer), ZoneArrivals (the zone lists and what waits for a ready
// world), ChunkStreamer, GameCamera, PlayerDeath, GameExits (the ways out), WebPageHooks, and
// game_music and game_entry_state. The flow's files: game.cpp (construction, lookups, messages),
// game_entry.cpp (world entry and per-frame work), game_loading.cpp (map and floor loads),
// game_leaving.cpp (respawn and the character switch).
//
// Times are milliseconds of the controller's clock (the application's, tests set their own).

#include "client/net/message_table.hpp"
#include "client/scenes/game/game_camera.hpp"
#include "client/scenes/game/game_chunk_streamer.hpp"
#include "client/scenes/game/game_death.hpp"
#include "client/scenes/game/game_exits.hpp"
#include "client/scenes/game/game_loading_overlay.hpp"
#include "client/scenes/game/game_music.hpp"
#include "client/scenes/game/game_saver.hpp"
#include "client/scenes/game/game_web_hooks.hpp"
#include "client/scenes/game/game_zone_arrivals.hpp"
#include "client/scenes/world/world.hpp"
#include "engine/core/math.hpp"
#include "engine/core/node.hpp"
#include "engine/core/record.hpp"
#include "engine/core/task.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vandor {

class Player;
struct GameHandlers;

class Game : public engine::Node {
    friend class GameContext;
    friend class ArrivalHandlers;
    friend struct GameProbe;

public:
    // The world scene, made once per map or world-floor load.
    static inline const std::function<std::unique_ptr<World>()> WORLD_SCENE = [] {
        return std::make_unique<World>();
    };

    Game();
    ~Game() override;

    // Milliseconds of the tree's real time.
    int64_t now_ms() const;

    // The current world; null before the first load and during one.
    World* world() const { return _world.get(); }
    // The server's messages by type, as the handler families registered them.
    const MessageTable& messages() const { return _messages; }

protected:
    void ready() override;
    void exit_tree() override;
    void process(double delta) override;

private:
    // ======================= state shared by the controller's steps =======================
    engine::NodeRef<World> _world; // the current world; empty before the first load and during one
    bool _world_ready { false };   // the current world finished its build
    bool _map_changing { false };  // a map change, floor change or respawn is under way
    bool _client_ready_sent { false };
    bool _char_switch_pending { false };
    bool _respawn_zone_received { false };
    bool _preload_done { false }; // the minimap's floor images are made (world entry)
    bool _reentering { false };   // a world_enter record taken in the game is being loaded
    uint64_t _reentries { 0 };    // world_enter records taken in the game
    uint64_t _char_switch_serial { 0 };

    // ======================= the parts =======================
    LoadingOverlay _loading { *this }; // shown over loads
    // The server's messages by type; the game's only in-game listener.
    MessageTable _messages;
    // The families of handlers beside the controller's own (game_handlers.hpp).
    std::unique_ptr<GameHandlers> _handlers;
    std::unique_ptr<GameCamera> _camera; // the controller's own camera, made at construction
    // The character's saving and the account requests owed an answer.
    std::unique_ptr<GameSaver> _saver;
    // The zone lists, the held-back messages and chunks and the deferred first population.
    std::unique_ptr<ZoneArrivals> _arrivals;
    // The chunks asked for around the local player.
    std::unique_ptr<ChunkStreamer> _chunks;
    // The ways out: logout, a lost connection, a kick, the window's close.
    std::unique_ptr<GameExits> _exits;
    // The local player's death: the death screen, the freeze, the dropped inventory.
    std::unique_ptr<PlayerDeath> _death;
    std::unique_ptr<WebPageHooks> _web; // the hosting web page's hooks

    // ======================= shared services =======================
    // The local player of the current world (Entities/Player); null without one.
    Player* _get_player() const;
    void _show_loading(const std::string& initial_text = "Carregando...");
    void _update_loading_progress(double percent);
    void _hide_loading();
    bool _save_to_server() { return _saver->_save_to_server(); }
    void _auto_save() { _saver->_auto_save(); }
    engine::Task _wait_save_ack(double timeout_sec, bool& acked) {
        return _saver->_wait_save_ack(timeout_sec, acked);
    }

    // ======================= world entry and server messages (game_entry.cpp, game.cpp) ======
    engine::Task _enter_world();
    void _connect_event_handlers();
    void _on_net_message(const engine::Record& msg);
    void _register_handlers();

    // ======================= map and floor loading (game_loading.cpp) =======================
    // What a load carries from the old world to the new one.
    struct Carried {
        bool spell_state { false };
        engine::Record spell_cd = engine::Record::object();
        double global_spell_cd { 0 };
        double haste_timer { 0 };
        double potion_cooldown { 0 };
        engine::Record active_buffs = engine::Record::object();
        std::vector<double> hotbar_cooldowns;
        bool companion { false };
        std::string companion_type;
        int companion_hp { 0 };
        int companion_max_hp { 0 };
    };
    Carried _take_down_world();
    World* _make_world();
    void _restore_carried(const Carried& carried);
    engine::Task _load_map(std::string map_id, engine::Vec2i entry_pos);
    void _load_world_map(int world_x, int world_y, int floor_);
    void _transition_floor(int floor_, int wx, int wy, const engine::Record& zone_data);
    void _on_map_transition(const std::string& map_id, engine::Vec2i entry_pos);
    engine::Task _map_transition_flow(std::string map_id, engine::Vec2i entry_pos);
    engine::Task _zone_enter_load(int floor_, int wx, int wy, engine::Record msg);
    void _update_music_for_floor(int floor_) { play_floor_music(floor_); }
    engine::Vec2i _find_passable_near(engine::Vec2i origin) const;

    // ======================= respawn and the character switch (game_leaving.cpp) ============
    void _on_player_respawned();
    engine::Task _respawn_flow();
    void _on_char_switch_requested(int char_id);
    engine::Task _char_switch_deadline(uint64_t serial);
    engine::Task _reenter_world(engine::Record msg);
    // The server turned the switch down (an error, or skull_locked, which shows its own line).
    void _on_switch_refused(const std::string& reason, bool to_battle_log);
};

std::unique_ptr<engine::Node> make_game_scene();

} // namespace vandor
