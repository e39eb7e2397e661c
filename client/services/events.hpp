#pragma once
// Events: the global bus through which parts that do not hold each other meet, and the few
// pieces of game state that several of them share. It raises nothing itself and never changes
// a field on its own; writers set a field first and raise its signal afterwards, so handlers
// read the new value.
//
// Argument kinds: whole numbers are int (int64_t for gold, experience and Unix times), reals
// double, texts const std::string&, records and lists const Record&, grid points Vec2i, world
// points Vec2, colours Color, and a live monster or player a Node* that may be null (valid only
// while the handler runs).

#include "engine/core/math.hpp"
#include "engine/core/record.hpp"
#include "engine/core/signal.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {
class Node;
}

namespace vandor {

using engine::Record;

// A protection zone in tiles, half-open: x <= tx < x + w, y <= ty < y + h.
struct PzRect {
    int x { 0 };
    int y { 0 };
    int w { 0 };
    int h { 0 };

    // Missing or wrong-typed keys count as 0; values are clamped into the int range.
    static PzRect read(const Record& r);
    // Every object entry of a list; anything that is not a list gives none.
    static std::vector<PzRect> read_list(const Record& list);
    bool has_tile(int tx, int ty) const;
};

class Events {
public:
    template <class... A> using Sig = engine::Signal<A...>;
    using Str = const std::string&;
    using Rec = const Record&;
    using Vec2 = engine::Vec2;
    using Vec2i = engine::Vec2i;
    using Color = engine::Color;
    using Object = engine::Node*;

    // --- shared state ---
    int attack_mode { 1 };
    Record active_quests = Record::object(); // quest id -> QuestProgress
    Record opened_chests = Record::object(); // map id -> list of {x, y}
    int online_player_count { 0 };
    int inventory_weight { 0 };
    int inventory_capacity { 0 };
    std::vector<PzRect> pz_rects;
    Record party_state = Record::object(); // PartyState {leader_id, members}; empty outside a party
    Record equip_stats = Record::object();
    Record gm_players = Record::array();

    // --- queries ---
    bool is_in_pz(int wx, int wy) const;
    // Adds the chest's tile to opened_chests under the map id, unless it is there already (or the
    // map id is empty); true when it was added.
    bool note_opened_chest(const std::string& map_id, int x, int y);
    bool in_party() const;
    std::vector<int> party_member_ids() const;
    bool is_party_member(int char_id) const;

    // --- the local player's state ---
    Sig<int, int> player_health_changed;           // hp, max_hp
    Sig<int, int> player_mana_changed;             // mp, max_mp
    Sig<int64_t, int64_t> player_xp_changed;       // xp, next_level
    Sig<int> player_level_up;                      // new_level
    Sig<int64_t> player_gold_changed;              // gold
    Sig<Str, int> player_class_changed;            // cls, level
    Sig<int, int, int, int> player_skills_changed; // weapon, shielding, magic_s, distance
    Sig<> equip_stats_changed;
    Sig<int, int> inventory_weight_changed;              // current, max_cap
    Sig<double, double> shield_value_changed;            // current, max_value
    Sig<int, Str, double, double> buff_applied;          // target_id, buff_type, value, duration
    Sig<int, Str> buff_expired_remote;                   // target_id, buff_type
    Sig<int64_t, int64_t, int64_t> status_timers_update; // pz_lock_until, white_skull_until, red_skull_until
    Sig<> player_died;
    Sig<> player_respawned;
    Sig<> death_screen_show;
    Sig<> death_screen_hide;
    Sig<> respawn_requested;

    // --- combat, targets and effects ---
    Sig<Str> battle_log_message;                      // text
    Sig<Vec2, Str, Color> damage_float_spawned;       // world_pos, text, color
    Sig<Vec2, Str, Str, double> spell_effect_spawned; // world_pos, element, effect_type, radius_tiles
    Sig<Object> enemy_targeted;                       // enemy
    Sig<Object> player_target_changed;                // enemy
    Sig<Object> pvp_player_targeted;                  // player
    Sig<Object> pvp_target_changed;                   // player
    Sig<int> attack_mode_changed;                     // mode
    Sig<Str, Str> pvp_kill_feed;                      // killer, victim
    Sig<Str> quest_kill_registered;                   // monster_type

    // --- maps, floors and walking ---
    Sig<Str, Vec2i> map_transition_requested;  // map_id, entry_pos
    Sig<Str> map_name_changed;                 // name
    Sig<Rec, int, int> minimap_loaded;         // map_data, map_width, map_height
    Sig<Rec> minimap_deco_loaded;              // deco_data
    Sig<Rec> minimap_objects_loaded;           // objects
    Sig<Rec> minimap_exits_loaded;             // exits
    Sig<int> minimap_floor_changed;            // floor
    Sig<double, Str> minimap_preload_progress; // percent, label
    Sig<> minimap_preload_done;
    Sig<Vec2i> minimap_clicked;     // grid_pos
    Sig<Vec2i> minimap_walk_target; // grid_pos
    Sig<Vec2i> player_grid_moved;   // grid_pos
    Sig<> toggle_world_map;

    // --- NPC services, quests and the market ---
    Sig<Rec, Str> shop_opened;                      // npc_cfg, npc_type
    Sig<Rec> market_opened;                         // npc_cfg
    Sig<Rec> transport_opened;                      // npc_cfg
    Sig<Rec> bank_opened;                           // npc_cfg
    Sig<Rec, Str> quest_offered;                    // quests, npc_name
    Sig<Rec> quest_accepted;                        // quest_cfg
    Sig<Str> quest_cancelled;                       // quest_id
    Sig<Rec> quest_started;                         // quest_cfg
    Sig<Str, int, int, Str> quest_progress_updated; // quest_id, kills, kills_needed, target_name
    Sig<Rec> quest_completed;                       // quest_cfg
    Sig<Str, Str, Rec> market_notification;         // kind, message, payload
    Sig<> market_state_refresh;

    // --- inventory, chat, spells and play control ---
    Sig<> inventory_updated;
    Sig<bool> bag_toggled;              // open
    Sig<Str, Str> chat_channel_message; // channel_key, text
    Sig<Str> chat_whisper_received;     // from_name
    Sig<Str> chat_whisper_target_set;   // char_name
    Sig<> chat_opened;
    Sig<> chat_closed;
    Sig<Str> spell_cast_by_name;               // spell_name
    Sig<Str> spell_cast_success;               // spell_key
    Sig<double> spell_global_cooldown_started; // duration
    Sig<> logout_requested;
    Sig<int> char_switch_requested; // char_id
    Sig<Vec2i> mobile_move_dir;     // dir
    Sig<> mobile_attack_pressed;
    Sig<> keybinds_changed;
    Sig<double> hotbar_scale_changed;   // scale (clamped)
    Sig<double> touch_ui_scale_changed; // scale (clamped)

    // --- the party ---
    Sig<Str, int> party_invite_received; // from_name, from_id
    Sig<Rec> party_updated;              // state
    Sig<Rec> party_stats_updated;        // members
    Sig<> party_disbanded;

    // --- declared for the one side that exists ---
    Sig<int64_t, Str, int> party_xp_share;   // amount, killer_name, member_count
    Sig<Rec> gm_players_updated;             // players
    Sig<Str, int64_t, int64_t> enemy_killed; // monster_type, xp, gold
    Sig<Str> player_chat_message;            // text
    Sig<> pause_menu_toggled;
    Sig<> save_requested;
    Sig<Rec, Vec2> item_dropped; // item_data, world_pos
};

} // namespace vandor
