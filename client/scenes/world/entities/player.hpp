#pragma once
// Player: the character the user steers. The world places it under Entities (as
// "Entities/Player", group "player"), sets world_ref, puts it on its entry tile and loads it from
// the server's world_enter record (or the snapshot of the node of an earlier world).
//
// It walks the grid with prediction: a step is taken on screen at once and sent as player_move
// with a rising sequence number; the server's acknowledgement and corrections come back through
// the game controller. It walks by itself along a searched path (a click, the minimap, a held
// pointer, a thing to use, a pile to pick from) and shows its name, bars, skull and chat bubble
// over its head.
//
// The class is one node split by concern:
//   player.cpp              the record, entering the tree, loading, snapshot, class sprite,
//                           statistics, outfit and the own context menu
//   player_movement.cpp     the per-frame update in its order, the step timer, key steps, the step
//                           itself, set_grid_pos, facing and the walk animation, floor-change reset
//   player_input.cpp        pointer and key input the interface left
//   player_correction.cpp   the StepCorrections part (step_corrections.hpp): the steps'
//                           numbering, the server's acknowledgement and corrections
//   player_walk.cpp         the PlayerWalk part (player_walk.hpp): the path search, walks with
//                           and without a goal, hold-to-walk, walking to a thing to use or a pile
//                           to pick from, the walk again after a correction
//   player_overhead.cpp     the OverheadDisplay part (player_overhead.hpp): nameplate, bars,
//                           skull and chat bubble
//   player_targeting.cpp    the monster on a clicked tile, who stands where, another player's menu
//   player_combat.cpp       the PlayerFighting part (player_fighting.hpp): the targets and the
//                           following, the class's attack kind and range, the attack action, the
//                           combat update by attack mode, the attacks and where the chase walks
//   player_damage.cpp       the damage of the attacks (PlayerFighting), hits and stuns the server
//                           reports, the HP report
//   player_life.cpp         death, respawn, experience and levels
//   player_quests.cpp       the QuestBook part (player_quests.hpp): accepting, counting,
//                           completing and cancelling quests, and their progress across loads
//   player_spells.cpp       the PlayerCasting part (player_casting.hpp): casting with its tests,
//                           costs and cooldowns, the effects' shared rules, zone_effect
//   player_offensive_spells.cpp  the nine offensive effects (PlayerCasting)
//   player_support_spells.cpp    the eleven healing and buff effects (PlayerCasting), the own buff
//   player_buffs.cpp        the BuffKeeper part (player_buffs.hpp): the buff countdown, the
//                           three auras and the spawn-protection bubble
//   player_inventory.cpp    the PlayerBackpack part (player_backpack.hpp): the backpack rule,
//                           pickup, the interact key, a hotbar item's use; the hotbar's digit keys
//   player_effects.cpp      the local spell visuals and the local camera shake (their shapes are
//                           client/scenes/effects/, shared with the world's replay)

#include "client/scenes/effects/effect_family.hpp"
#include "client/scenes/world/entities/player_backpack.hpp"
#include "client/scenes/world/entities/player_buffs.hpp"
#include "client/scenes/world/entities/player_casting.hpp"
#include "client/scenes/world/entities/player_fighting.hpp"
#include "client/scenes/world/entities/player_overhead.hpp"
#include "client/scenes/world/entities/player_quests.hpp"
#include "client/scenes/world/entities/player_walk.hpp"
#include "client/scenes/world/entities/step_corrections.hpp"
#include "client/scenes/world/entities/tile_glide.hpp"
#include "common/path_search.hpp"
#include "common/tile_rules.hpp"
#include "engine/core/math.hpp"
#include "engine/core/node.hpp"
#include "engine/core/record.hpp"
#include "engine/core/task.hpp"
#include "engine/render/node_2d.hpp"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {
class Sprite2D;
class Timer;
class Camera2D;
struct InputEvent;
} // namespace engine

namespace vandor {

class World;
class Enemy;
class RemotePlayer;
class Nameplate;
class AuraNode;
class SpawnShield;
struct SpellConfig;
struct ShakeFields;

class Player : public engine::Node2D {
public:
    using Vec2i = engine::Vec2i;
    using Vec2 = engine::Vec2;
    using Record = engine::Record;

private:
    // The parts come first: the names further down refer into them.
    // The casting and its two cooldowns (player_spells.cpp); the cooldowns are the part's own.
    PlayerCasting _spells { *this };
    // The quests and their counters (player_quests.cpp); _active_quests is the part's table.
    QuestBook _quests { *this };
    PlayerWalk _walk { *this };
    // The buff countdown, the auras and the spawn-protection bubble (player_buffs.cpp); the aura
    // and bubble handles are the part's own.
    BuffKeeper _buffs { *this };
    // The targets, the attacks, the combat step and the damage (player_combat.cpp,
    // player_damage.cpp); the targets and the class's attack kind and range are the part's own.
    PlayerFighting _combat { *this };
    // The backpack's items and the potion cooldown, and what is done with them
    // (player_inventory.cpp); both are the part's own.
    PlayerBackpack _backpack { *this };
    // The nameplate, the skull and the chat bubble over the head (player_overhead.cpp).
    OverheadDisplay _overhead { *this };
    // The server's acknowledgements and corrections of the steps and their numbering
    // (player_correction.cpp).
    StepCorrections _corrections { *this };

    using PilePickup = PlayerWalk::PilePickup;

    // The character's tuning, read by its parts (and by the tests through their peer).
    static constexpr int TILE_SIZE = vandor::TILE_SIZE;
    static constexpr int HOTBAR_SLOTS = 12;
    static constexpr const char* GM_SPRITE = "res://assets/gm_sprite.png";

    // --- movement ---
    static constexpr double MOVE_DELAY = 0.18;         // one straight step
    static constexpr double DIAGONAL_PENALTY = 1.4142; // a diagonal step lasts this much longer
    static constexpr double MOVE_TWEEN_OVERLAP = 0.03; // the glide outlasts its step by this much
    static constexpr double ANIM_INTERVAL = 0.02;      // one column of the walk animation
    static constexpr double SNAP_GLIDE = 0.06;         // the glide of a hard server correction
    static constexpr int MAX_UNACKED_SILENT = 2;       // unacknowledged steps a silent correction allows

    // --- walking by path ---
    static constexpr int MAX_WALK_TILES = PathSearch::DEFAULT_RADIUS;
    static constexpr int WALK_MAX_VISITS_PER_TILE = 8;
    static constexpr int REPLAN_ITERATIONS = 5000;
    static constexpr int64_t HOLD_DETECT_MS = 150;
    static constexpr int64_t HOLD_THROTTLE_MS = 100;
    static constexpr int NEAREST_PASSABLE_MARKS = 800;
    static constexpr Vec2i NO_TILE { -1, -1 };

    // --- overhead display ---
    enum Skull { SKULL_NONE = 0, SKULL_WHITE = 1, SKULL_YELLOW = 2, SKULL_RED = 3, SKULL_BLACK = 4 };

    // --- targets and attacks ---
    static constexpr double ATTACK_COOLDOWN = 1.0; // between two attacks
    static constexpr double DEFAULT_ATTACK_RANGE = PlayerFighting::DEFAULT_ATTACK_RANGE; // tiles
    static constexpr double RANGED_CLASS_RANGE = 7.0;
    static constexpr double MAGIC_CLASS_RANGE = 6.0;
    static constexpr double DODGE_DIST = 3.0;  // attack mode 2 keeps this many tiles
    static constexpr double RANGED_DIST = 5.0; // attack mode 3
    static constexpr int DODGE_HALF_WIDTH = 5; // the square the keep-distance tile is looked for in
    static constexpr int RANGED_HALF_WIDTH = 8;
    static constexpr double KEEP_DISTANCE_SLACK = 0.5; // tiles off the kept distance before a new step
    static constexpr double FOLLOW_DISTANCE = 1.5;

    // --- damage ---
    static constexpr double MELEE_SCALE_PER_LEVEL = 0.01;
    static constexpr double RANGED_SCALE_PER_LEVEL = 0.01;
    static constexpr double MAGIC_SCALE_PER_LEVEL = 0.05;
    static constexpr double MAX_STUN = 3600.0;

    // --- levels ---
    // The highest level a character reaches; it also keeps one huge experience gain from
    // looping through levels for ever.
    static constexpr int MAX_LEVEL = 1000;
    // The levels one experience gain announces one by one; any beyond come as one last step.
    static constexpr int ANNOUNCED_LEVELS_PER_GAIN = 10;

    // --- spells ---
    static constexpr double GLOBAL_SPELL_COOLDOWN = 1.0;
    static constexpr double DEFAULT_SPELL_COOLDOWN = 2.0;
    static constexpr double TARGETED_DAMAGE_RANGE = 8.0; // tiles, when the spell names none
    static constexpr double TARGETED_HEAL_RANGE = 7.0;

    // --- items ---
    static constexpr double POTION_COOLDOWN = 1.0;
    static constexpr double INTERACT_RANGE = 1.5; // tiles, the interact key's reach
    static constexpr bool COMPANION_SYSTEM_ENABLED = false;

    // --- quests ---
    // The most active quests a character holds; what a load takes from a saved record.
    static constexpr size_t MAX_ACTIVE_QUESTS = 256;

public:
    static constexpr const char* EQUIPMENT_SLOTS[8] = { "weapon", "shield", "head", "chest",
                                                        "legs",   "boots",  "ring", "amulet" };

    Player();
    ~Player() override;

    // ======================= record and loading =======================
    void load_from_net(const Record& net);
    Record get_net_snapshot() const;
    static int skill_level(int64_t xp);
    void _apply_outfit_shader();
    int64_t xp_to_next_level() const { return player_level <= 0 ? 500 : int64_t(player_level) * 500; }

    // ======================= movement =======================
    void set_grid_pos(Vec2i tile, bool instant = false);
    void reset_for_floor_transition();

    // ======================= server corrections (the StepCorrections part) =======================
    void confirm_move_ack(int seq) { _corrections.confirm_move_ack(seq); }
    void apply_authoritative_pos(int x, int y, int floor_) {
        _corrections.apply_authoritative_pos(x, y, floor_);
    }
    void snap_to(int x, int y, int seq = -1) { _corrections.snap_to(x, y, seq); }

    // ======================= path search and walks (the PlayerWalk part) =======================
    void _cancel_hold() { _walk.cancel_hold(); }
    void walk_to_and_interact(engine::Node* node) { _walk.walk_to_and_interact(node); }
    void walk_to_pile_and_pickup(int x, int y, const std::string& item_name) {
        _walk.walk_to_pile_and_pickup(x, y, item_name);
    }
    bool is_walking() const { return _walk.walking(); }

    // ======================= overhead display (the OverheadDisplay part) =======================
    void update_skull(int skull) { _overhead.update_skull(skull); }
    void show_chat_bubble(const std::string& text, engine::Color colour = { 1.0f, 1.0f, 0.7f }) {
        _overhead.show_chat_bubble(text, colour);
    }

    // ======================= targets =======================
    void _set_target(Enemy* enemy) { _combat.set_target(enemy); }
    // Straight-line distance between two tiles.
    static double tile_distance(Vec2i a, Vec2i b);

    // ======================= damage, hits and stuns =======================
    void apply_pvp_hit(int hp_remaining, int known_damage = -1);
    void apply_pvp_stun(double duration);
    // Reports health and mana to the server after a change made on the client.
    void _sync_hp_to_server();

    // ======================= death, respawn, experience =======================
    void gain_xp(int64_t amount);
    void respawn(Vec2i tile);

    // ======================= buffs, auras, spawn protection =======================
    void enable_spawn_protection(double duration);

    // ======================= backpack, pickup =======================
    void _add_to_backpack(const Record& item_data) { _backpack.add(item_data); }
    // The pickup key: asks the server for the nearest named item within one tile.
    void try_pickup() { _backpack.try_pickup(); }

    // ======================= the record =======================
    engine::NodeRef<World> world_ref;
    Vec2i grid_pos;
    std::string player_name;
    std::string player_class;
    bool is_gm { false };
    int player_level { 1 };
    int64_t player_xp { 0 };
    int player_hp { 100 };
    int player_max_hp { 100 };
    int player_mp { 100 };
    int player_max_mp { 100 };
    int player_damage { 10 };
    int64_t player_gold { 0 };
    int64_t weapon_skill { 0 };
    int64_t shielding_skill { 0 };
    int64_t magic_skill { 0 };
    int64_t distance_skill { 0 };
    Record equipment;                   // slot name -> ItemData; the eight empty slots at first
    Record& backpack = _backpack.items; // ItemData records, no empty entries
    Record hotbar = Record::array();    // 12 HotbarSlot entries once loaded
    int save_slot { 1 };                // -1 once loaded from the server
    bool is_dead { false };
    int attack_mode { 1 };
    engine::NodeRef<Enemy> companion;
    int skull_type { SKULL_NONE };
    std::map<std::string, engine::Color> outfit_colors; // "skin", "hair", "shirt", "pants"
    // What the game controller carries over a reload or sets back on a character switch.
    double& _potion_cooldown = _backpack.potion_cooldown;
    Record& _spell_cd = _spells.spell_cd; // spell key -> Unix seconds of its last cast
    double& _global_spell_cd = _spells.global_spell_cd;
    double _haste_timer { 0 };
    Record _active_buffs = Record::object(); // buff type -> BuffState
    double _stun_timer { 0 };
    engine::NodeRef<Enemy>& _target_enemy = _combat.target_enemy;
    engine::NodeRef<RemotePlayer>& _target_player = _combat.target_player;
    int& _move_seq = _corrections.move_seq;
    int& _last_ack_seq = _corrections.last_ack_seq;
    std::vector<Vec2i>& _walk_path = _walk.path;

    // Child nodes the rest of the client reaches.
    engine::Sprite2D* sprite() const { return _sprite; }
    Nameplate* nameplate() const { return _overhead.nameplate(); }
    engine::Node* chat_bubble() const { return _overhead.chat_bubble(); }

protected:
    void enter_tree() override;
    void process(double delta) override;
    void unhandled_input(engine::InputEvent& event) override;

private:
    // --- the parts (each reaches the character through its friendship) ---
    friend class PlayerWalk;
    friend class PlayerCasting;
    friend class QuestBook;
    friend class BuffKeeper;
    friend class PlayerFighting;
    friend class PlayerBackpack;
    friend class OverheadDisplay;
    friend class StepCorrections;
    friend struct PlayerProbe;
    // The camera-shake controller's functions run on the `_shake_*` fields below.
    template <class C> friend ShakeFields shake_fields(C& c);

    // --- the local camera shake (player_effects.cpp) ---
    engine::NodeRef<engine::Camera2D> _shake_cam;
    int64_t _shake_until_ms { 0 };
    int64_t _shake_start_ms { 0 };
    int64_t _shake_duration_ms { 0 };
    double _shake_magnitude { 0 };
    engine::Vec2 _shake_orig_offset;

    // --- the record, the actions the character's own keys start, its timers ---
    // 12 entries: the class's spells in order, then empty entries.
    Record default_hotbar() const;
    static const char* direction_name(Vec2i step);
    static int64_t _manhattan(Vec2i a, Vec2i b) { return PathSearch::manhattan(a, b); }
    // A class key made readable: "dark_knight" and "darkKnight" become "Dark Knight".
    static std::string readable_class_name(const std::string& key);
    // The attack action: the nearest other monster on screen becomes the target, which is then
    // acted on by the attack mode.
    void try_attack() { _combat.try_attack(); }
    // Whether the character may act now: not dead and not stunned. Every way to attack, cast or
    // use an item asks it, whatever started the action.
    bool can_act() const { return !is_dead && _stun_timer <= 0; }
    void cast_spell(const std::string& spell_key) { _spells.cast(spell_key); }
    // Unix seconds with fraction (the tree's wall clock), the stamps of the per-spell cooldowns.
    double unix_now() const;
    // The interact key: the first thing within reach is used, else an item beside is picked up.
    void try_interact() { _backpack.try_interact(); }
    // The digit keys: 1 to 9 use slots 0 to 8, 0 uses slot 9.
    void use_hotbar(int idx);
    engine::Timer* anim_timer() const { return _anim_timer; }
    engine::Timer* attack_cooldown() const { return _attack_cooldown; }
    engine::Sprite2D* skull_sprite() const { return _overhead.skull_sprite(); }

    // --- reached only by the character itself and its parts ---
    // The i-th spell key of the class, "" past the end of its list.
    std::string _class_spell(int i) const;
    // How long a move by `step` takes: MOVE_DELAY (halved by haste), a diagonal that much longer.
    double _step_duration(Vec2i step) const;
    // A step a walk may take: one tile, target passable and free of monsters, no cut corner.
    bool _is_valid_step(Vec2i s) const;
    void _try_move(Vec2i s);
    void _on_minimap_clicked(Vec2i t) { _walk.on_minimap_clicked(t); }
    void _cancel_walk() { _walk.cancel(); }
    void _on_enemy_targeted(Enemy* enemy) { _combat.on_enemy_targeted(enemy); }
    void _set_pvp_target(RemotePlayer* player) { _combat.set_pvp_target(player); }
    void _set_follow_player(RemotePlayer* player) { _combat.set_follow_player(player); }
    void _update_class_cache() { _combat.update_class_cache(); }
    // The combat update of one frame: the targets checked, attacked or approached.
    void _combat_update() { _combat.update(); }
    void _do_attack_enemy(Enemy* m) { _combat.do_attack_enemy(m); }
    int _calc_melee_damage() { return _combat.calc_melee_damage(); }
    int _calc_ranged_damage() { return _combat.calc_ranged_damage(); }
    int _calc_magic_damage() { return _combat.calc_magic_damage(); }
    void _on_quest_offered(const Record& quest);
    void _on_quest_kill(const std::string& monster_type);
    void _check_gather_progress();
    void _check_explore_progress();
    void _update_buff_auras();
    void _tick_spawn_shield(double delta);
    // The entry of a buff of the character's own cast (max_value only when given).
    void _write_own_buff(const std::string& type, double value, double duration,
                         std::optional<double> max_value = std::nullopt);
    engine::NodeRef<RemotePlayer>& _follow_player = _combat.follow_player;
    Record& _active_quests = _quests.active; // quest id -> QuestProgress, in acceptance order
    engine::NodeRef<AuraNode>& _shield_aura = _buffs.shield_aura;
    engine::NodeRef<AuraNode>& _berserker_aura = _buffs.berserker_aura;
    engine::NodeRef<AuraNode>& _haste_aura = _buffs.haste_aura;
    engine::NodeRef<SpawnShield>& _spawn_shield = _buffs.spawn_shield;
    double& _spawn_shield_timer = _buffs.spawn_shield_timer;
    double _move_timer { 0 };
    int _anim_row { 2 };
    int _anim_frame { 0 };
    int _sprite_hframes { 9 };
    // Sheet row by direction, indexed (dx + 1) * 3 + (dy + 1).
    std::array<int, 9> _dir_row {};
    bool _chat_open { false };
    Vec2i& _walk_goal = _walk.goal;
    engine::NodeRef<engine::Node>& _pending_interact = _walk.pending_interact;
    std::vector<PilePickup>& _pending_pile_pickups = _walk.pending_pile_pickups;
    int& _walk_steps = _walk.steps;
    Vec2i& _walk_last_replan_pos = _walk.last_replan_pos;
    int64_t& _hold_press_ms = _walk.hold_press_ms;
    bool& _hold_active = _walk.hold_active;
    // The local camera-shake controller (the world has one of its own); the per-frame update
    // steps it while the player is alive, not stunned and not typing.
    void _shake_camera(double duration, double magnitude);
    void _process_camera_shake();

    // --- record and loading ---
    void _open_context_menu(Vec2 screen_pos);
    // A window point as the point a menu at the root opens at (the world's canvas, camera and all).
    Vec2 _popup_point(Vec2 screen_pos) const;

    // --- movement ---
    // A key step resolved against walls and monsters (zero: no step possible).
    Vec2i _resolve_key_step(Vec2i s) const;
    // The held direction of the keys (or the joystick); zero while a text field has the keys.
    Vec2i _input_direction() const;

    // --- path search and walks (the PlayerWalk part) ---
    std::vector<Vec2i> _bfs_path(Vec2i from, Vec2i to, bool avoid_enemies = false,
                                 int max_iter_override = -1) {
        return _walk.find_path(from, to, avoid_enemies, max_iter_override);
    }
    Vec2i _nearest_passable(Vec2i t) const { return _walk.nearest_passable(t); }
    void _maybe_update_hold_walk(Vec2 screen_pos) { _walk.maybe_update_hold_walk(screen_pos); }
    void _cancel_walk_at_goal() { _walk.cancel_at_goal(); }
    void _request_walk_replan() { _walk.request_replan(); }
    void _do_walk_replan() { _walk.do_replan(); }

    // --- overhead display ---
    static std::string _wrap_chat_text(const std::string& text, int width);
    void _update_hp_bar() { _overhead.update_hp_bar(); }
    void _update_mp_bar() { _overhead.update_mp_bar(); }

    // --- targets, attack kind and range ---
    void _try_target_enemy_at(Vec2i tile);
    void _on_pvp_player_targeted(RemotePlayer* player) { _set_pvp_target(player); }
    void _open_player_context_menu(Vec2 screen_pos, RemotePlayer* player);
    // What a choice of that menu does (its ids 0 to 6); nothing for a player who has gone.
    void _on_player_menu_choice(int id, RemotePlayer* player);
    // your_id of the kept world_enter record; -1 without one.
    int _get_our_id() const;
    RemotePlayer* _get_remote_player_at(Vec2i tile) const;
    Enemy* _enemy_at(Vec2i tile) const;
    bool _enemy_stands_on(Vec2i tile) const;
    double _get_attack_range() const { return _atk_range; }
    bool _is_ranged_class() const { return _is_ranged; }
    bool _is_magic_class() const { return _is_magic; }

    // --- attacks (the PlayerFighting part) ---
    void _attack_or_walk_to_target() { _combat.attack_or_walk_to_target(); }
    void _do_attack_player(RemotePlayer* p) { _combat.do_attack_player(p); }
    void _walk_to_attack_range(Vec2i t) { _combat.walk_to_attack_range(t); }
    void _dodge_step(std::optional<Vec2i> centre = std::nullopt) { _combat.dodge_step(centre); }
    void _ranged_step(std::optional<Vec2i> centre = std::nullopt) { _combat.ranged_step(centre); }

    // --- damage, hits and stuns ---
    // The item completed from the catalogue: the catalogue's values win, the item's own keys
    // fill in what the catalogue lacks.
    Record _resolve_item_full(const Record& item) const;
    int64_t _equip_bonus(const std::string& key) const;

    // --- death, respawn, experience ---
    void _check_level_up();

    // --- quests ---
    void _complete_quest(const std::string& quest_id);
    void _consume_from_backpack(const std::string& item_name, int64_t qty);
    void _cancel_quest(const std::string& quest_id);
    // The saved progress of a load (quest id -> QuestProgress); anything malformed is left out.
    void _load_quests(const Record& quests);

    // --- spells (the PlayerCasting part) ---
    void _apply_spell(const SpellConfig& spell, const std::string& spell_key) {
        _spells.apply(spell, spell_key);
    }
    void _broadcast_effect(Record data) { PlayerCasting::broadcast_effect(std::move(data)); }

    // --- buffs, auras, spawn protection ---
    std::unique_ptr<AuraNode> _create_aura_node(engine::Color inner, engine::Color outer, float radius);
    std::unique_ptr<SpawnShield> _create_spawn_shield();

    // --- backpack, pickup, interaction, hotbar ---
    void _try_feed_with_item(int food_idx) { _backpack.try_feed_with_item(food_idx); }

    // --- the record ---
    // The class's attack kind and range (the PlayerFighting part's), computed when the character
    // is loaded.
    bool& _is_ranged = _combat.is_ranged;
    bool& _is_magic = _combat.is_magic;
    double& _atk_range = _combat.atk_range;

    // --- movement ---
    TileGlide _move_tween;
    Vec2i _mobile_dir;

    // --- walking ---
    int64_t& _walk_max_steps = _walk.max_steps;
    std::unordered_map<int64_t, int>& _walk_visit_count = _walk.visit_count;
    bool& _pending_replan = _walk.pending_replan;
    int64_t& _hold_last_update_ms = _walk.hold_last_update_ms;

    // --- spell visuals (bodies in player_effects.cpp) ---
    // The local copies of the effects: drawn the moment the player acts, at live pixel positions,
    // beside the player in the world's Entities; each frees itself, and the values that size it
    // are held to the effects' bounds. Shapes shared with the world's replay copies.
    void _spawn_aoe_radius_ring(engine::Node* parent, engine::Vec2 center, float radius_px, double lifetime);
    void _spawn_arrow(engine::Vec2 target_pos);
    void _spawn_magic_bolt(engine::Vec2 target_pos);
    void _spawn_fire_bolt(engine::Vec2 target_pos);
    void _spawn_holy_arrow(engine::Vec2 target_pos);
    void _spawn_purify_ray(engine::Vec2 target_pos);
    void _spawn_ice_bolt(engine::Vec2 target_pos);
    void _spawn_death_bolt(engine::Vec2 target_pos);
    void _spawn_nature_blast(engine::Vec2 target_pos);
    // "purify_ray" draws the purify ray, any other type the holy arrow.
    void _spawn_projectile_by_type(const std::string& proj_type, engine::Vec2 target_pos);
    void _spawn_arcane_missile(engine::Vec2 target_pos, float aoe_radius_px);
    void _spawn_arrow_volley(engine::Vec2 origin, float radius_px, int count);
    void _spawn_light_rain(engine::Vec2 center, float radius_px, int count);
    void _spawn_cathedral_of_light(engine::Vec2 center, float radius_px);
    void _spawn_aegis_burst(engine::Vec2 center, float radius_px);
    void _spawn_slash_aoe(engine::Vec2 center, float radius_px, const std::string& element);
    void _spawn_blessed_strike(engine::Vec2 center, float radius_px);
    void _spawn_taunt_burst(engine::Vec2 center, float radius_px, double duration);
    void _spawn_earthquake(engine::Vec2 center, float radius_px, double stun_dur);
    void _spawn_vital_heal(engine::Vec2 center);
    void _spawn_armor_ring(engine::Node2D* target, double duration);
    void _spawn_divine_heal(engine::Vec2 center, const std::string& tier);
    void _spawn_energy_heal(engine::Vec2 center);
    void _spawn_conjure_burst(engine::Vec2 pos);
    void _spawn_nature_companion_heal(engine::Vec2 from_pos, engine::Node2D* target);
    void _spawn_floating_leaf(engine::Node* parent, engine::Vec2 from_pos, engine::Node2D* target);
    void _spawn_chain_lightning(engine::Vec2 caster_pos, float radius_px,
                                const std::vector<engine::Vec2>& targets);
    void _spawn_lightning_rain(engine::Vec2 center, float radius_px, int count, double duration);
    void _spawn_fire_vortex(engine::Vec2 center, float radius_px, int pillar_count);
    // Tiles as [x, y] pairs, as the wall spell sends them in place_wall.
    void _spawn_electric_wall(const engine::Record& tiles, double duration);
    FxFamily _local_fx();
    int _spell_session_token() const;
    bool _spell_session_valid(int session) const;
    void _spawn_ice_shatter(engine::Vec2 q);
    void _spawn_death_burst(engine::Vec2 q);
    void _spawn_purify_burst(engine::Vec2 q);
    void _spawn_arcane_burst(engine::Vec2 q, float radius_px);
    void _spawn_volley_arrow(engine::Vec2 from, engine::Vec2 to, engine::Vec2 dir);
    void _spawn_telegraph_then_beam(engine::Node* parent, engine::Vec2 ground);
    std::unique_ptr<engine::Node2D> _make_telegraph_rune(engine::Vec2 pos);
    void _strike_light_beam(engine::Node* parent, engine::Vec2 ground);
    void _spawn_cathedral_pillar(engine::Node* parent, engine::Vec2 pos);
    void _spawn_cathedral_rays(engine::Node* parent, engine::Vec2 center, float radius_px);
    void _spawn_ally_dome(engine::Node* parent, engine::Node2D* ally);
    void _spawn_aegis_shockwave(engine::Node* parent, engine::Vec2 center, float radius_px);
    void _spawn_hex_shield(engine::Node* parent, engine::Node2D* ally);
    void _spawn_blessed_impact(engine::Node* parent, engine::Vec2 center, float radius_px);
    void _spawn_taunt_marker(engine::Node2D* target, double duration);
    void _spawn_stun_marker(engine::Node2D* target, double duration);
    void _spawn_nature_burst(engine::Node* parent, engine::Vec2 pos);
    void _spawn_lightning_arc(engine::Node* parent, engine::Vec2 from_pos, engine::Vec2 to_pos, float width,
                              engine::Color outer_color, engine::Color core_color);
    void _spawn_electric_burst(engine::Node* parent, engine::Vec2 pos);
    void _spawn_lightning_strike(engine::Node* parent, engine::Vec2 ground);
    void _strike_lightning_bolt(engine::Node* parent, engine::Vec2 ground);
    void _spawn_electric_field(engine::Node* parent, engine::Vec2 center, float radius_px, double duration);
    void _spawn_fire_pillar(engine::Node* parent, engine::Vec2 ground);
    engine::Node2D* _spawn_electric_pillar(engine::Node* parent, engine::Vec2 pos);

    // --- loading ---
    void _load_inventory_rows(const Record& rows);
    void _apply_class_sprite();
    void _announce_stats();
    void _connect_events();

    // --- the per-frame update ---
    // Counts the potion, spell, haste and buff timers down, with their lines and signals.
    void _run_timers(double delta);
    void _tick_buffs(double delta);
    void _advance_move_timer(double d);
    void _movement_tick();
    void _key_step(Vec2i dir, bool ctrl);
    void _face(Vec2i dir);
    void _refresh_frame();
    void _on_anim_tick();

    // --- walks ---
    void _drop_pending_interact() { _walk.drop_pending_interact(); }
    Vec2i _tile_at_screen(Vec2 screen_pos) const;

    // --- input ---
    void _on_left_press(Vec2 screen_pos);
    void _on_right_press(Vec2 screen_pos);
    void _on_key_press(int32_t keycode);
    void _on_escape();

    // --- overhead ---
    engine::Task _build_nameplate() { return _overhead.build_nameplate(); }

    // --- life ---
    void _die();
    void _free_auras();
    void _free_spawn_shield();

    engine::Sprite2D* _sprite { nullptr };
    engine::Timer* _anim_timer { nullptr };
    engine::Timer* _attack_cooldown { nullptr };
    bool _events_connected { false };
};

// The local character of the tree that holds `from` (the first of the node group "player"); null
// when there is none. Everything that is not given the player finds it this way.
Player* local_player(const engine::Node& from);

} // namespace vandor
