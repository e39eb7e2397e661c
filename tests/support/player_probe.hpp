/*
 * Gives tests direct reach into a live Player through static functions, while the probe itself
 * keeps nothing. The accessor templates hand back references to the player's own members; the
 * plain functions pass their arguments straight to one method and return what it returns. A test
 * can thus set state through a reference, drive one step by a call and read the outcome through
 * another reference. Writing through a reference runs no method of Player, so whatever a setter
 * would do alongside the write does not happen.
 */
#pragma once
// PlayerProbe: the tests' one way into the local character's insides (Player befriends it): the
// state its parts keep, the steps a test drives one at a time, and the local visuals a test draws
// on their own. Each accessor is named after the member it reaches, without the underscore.

#include "client/scenes/world/entities/player.hpp"

#include <optional>
#include <string>
#include <vector>

namespace vandor {

// Friendship covers this struct alone: it is not inherited and does not pass to callers. A test
// helper that needs another private member therefore needs another accessor here, and the struct's
// name and namespace have to stay as Player's friend declaration has them.
struct PlayerProbe {
    using Record = engine::Record;
    using Vec2i = engine::Vec2i;

    // The character's tuning the tests time their steps, attacks and levels by.
    static constexpr double MOVE_DELAY = Player::MOVE_DELAY;
    // The values are taken from Player at compile time, so retuning Player retunes the tests with
    // it. Player has to keep them usable in constant expressions, or this struct stops compiling.
    static constexpr double DIAGONAL_PENALTY = Player::DIAGONAL_PENALTY;
    static constexpr double ATTACK_COOLDOWN = Player::ATTACK_COOLDOWN;
    static constexpr double POTION_COOLDOWN = Player::POTION_COOLDOWN;
    static constexpr int MAX_LEVEL = Player::MAX_LEVEL;
    static constexpr int ANNOUNCED_LEVELS_PER_GAIN = Player::ANNOUNCED_LEVELS_PER_GAIN;
    static constexpr double DEFAULT_ATTACK_RANGE = Player::DEFAULT_ATTACK_RANGE;
    static constexpr int MAX_WALK_TILES = Player::MAX_WALK_TILES;
    // Compare against this name and not against written-out coordinates, since the value is
    // Player's to choose.
    static constexpr Vec2i NO_TILE = Player::NO_TILE;

    // P is deduced as Player or const Player, so one template serves both: a const player gives a
    // const reference, any other a writable one. Bind the result with auto& to see later changes;
    // plain auto takes a copy at that moment. The reference lives no longer than the player. The
    // member is looked up when a test uses the accessor, so a renamed member breaks the build
    // there and not in this header.
    template <class P> static auto& active_buffs(P& p) { return p._active_buffs; }
    template <class P> static auto& active_quests(P& p) { return p._active_quests; }
    // Returning a call from a void function compiles only while the called method returns void
    // too. If one of these methods starts to return a value, its forwarder has to change its
    // return type.
    static void add_to_backpack(Player& p, const Record& item_data) { return p._add_to_backpack(item_data); }
    template <class P> static auto& anim_frame(P& p) { return p._anim_frame; }
    template <class P> static auto& anim_row(P& p) { return p._anim_row; }
    // Goes through Player's own getter and returns a pointer by value: a test can act on the
    // timer, even from a const Player, but cannot put another timer in its place.
    static engine::Timer* anim_timer(const Player& p) { return p.anim_timer(); }
    static void apply_outfit_shader(Player& p) { return p._apply_outfit_shader(); }
    template <class P> static auto& berserker_aura(P& p) { return p._berserker_aura; }
    static int calc_magic_damage(Player& p) { return p._calc_magic_damage(); }
    static int calc_melee_damage(Player& p) { return p._calc_melee_damage(); }
    static int calc_ranged_damage(Player& p) { return p._calc_ranged_damage(); }
    static void cancel_walk(Player& p) { return p._cancel_walk(); }
    // Runs the whole cast as Player does it, with whatever checks the method makes. To draw one
    // effect without a cast, call the matching spawn function below.
    static void cast_spell(Player& p, const std::string& spell_key) { return p.cast_spell(spell_key); }
    static engine::Timer* attack_cooldown(const Player& p) { return p.attack_cooldown(); }
    template <class P> static auto& chat_bubble(P& p) { return p._chat_bubble; }
    template <class P> static auto& chat_open(P& p) { return p._chat_open; }
    static void check_explore_progress(Player& p) { return p._check_explore_progress(); }
    static void check_gather_progress(Player& p) { return p._check_gather_progress(); }
    // The index goes to Player unchecked, and the name comes back as the caller's own string.
    static std::string class_spell(const Player& p, int i) { return p._class_spell(i); }
    template <class P> static auto& dir_row(P& p) { return p._dir_row; }
    static void do_attack_enemy(Player& p, Enemy* m) { return p._do_attack_enemy(m); }
    template <class P> static auto& follow_player(P& p) { return p._follow_player; }
    template <class P> static auto& global_spell_cd(P& p) { return p._global_spell_cd; }
    template <class P> static auto& haste_aura(P& p) { return p._haste_aura; }
    template <class P> static auto& haste_timer(P& p) { return p._haste_timer; }
    template <class P> static auto& hold_active(P& p) { return p._hold_active; }
    template <class P> static auto& hold_press_ms(P& p) { return p._hold_press_ms; }
    static void combat_update(Player& p) { return p._combat_update(); }
    // Takes the player as const, so a test can ask about a step without making it; try_move is the
    // call that attempts it.
    static bool is_valid_step(const Player& p, Vec2i s) { return p._is_valid_step(s); }
    template <class P> static auto& last_ack_seq(P& p) { return p._last_ack_seq; }
    // The one forwarder that needs no Player, because the method is static.
    static int64_t manhattan(Vec2i a, Vec2i b) { return Player::_manhattan(a, b); }
    template <class P> static auto& move_seq(P& p) { return p._move_seq; }
    template <class P> static auto& move_timer(P& p) { return p._move_timer; }
    template <class P> static auto& move_tween(P& p) { return p._move_tween; }
    // Calls the handler directly with a tile, so a test needs no minimap on screen and no mouse
    // event.
    static void on_minimap_clicked(Player& p, Vec2i tile) { return p._on_minimap_clicked(tile); }
    static void on_enemy_targeted(Player& p, Enemy* enemy) { return p._on_enemy_targeted(enemy); }
    // Takes the monster's type as text, so quest progress can be driven without an Enemy object.
    static void on_quest_kill(Player& p, const std::string& monster_type) {
        return p._on_quest_kill(monster_type);
    }
    static void on_quest_offered(Player& p, const Record& quest) { return p._on_quest_offered(quest); }
    template <class P> static auto& pending_interact(P& p) { return p._pending_interact; }
    template <class P> static auto& pending_pile_pickups(P& p) { return p._pending_pile_pickups; }
    template <class P> static auto& potion_cooldown(P& p) { return p._potion_cooldown; }
    // Runs Player's setter; assigning through follow_player changes the pointer and nothing else.
    // The same holds for set_pvp_target beside target_player and for set_target beside
    // target_enemy.
    static void set_follow_player(Player& p, RemotePlayer* player) { return p._set_follow_player(player); }
    static void set_pvp_target(Player& p, RemotePlayer* player) { return p._set_pvp_target(player); }
    static void set_target(Player& p, Enemy* enemy) { return p._set_target(enemy); }
    template <class P> static auto& shake_cam(P& p) { return p._shake_cam; }
    // Starts a shake through Player's method; shake_cam and shake_orig_offset expose the members,
    // so a test can look at them before and after.
    static void shake_camera(Player& p, double duration, double magnitude) {
        return p._shake_camera(duration, magnitude);
    }
    template <class P> static auto& shake_orig_offset(P& p) { return p._shake_orig_offset; }
    template <class P> static auto& shield_aura(P& p) { return p._shield_aura; }
    static engine::Sprite2D* skull_sprite(const Player& p) { return p.skull_sprite(); }
    // The visuals from here on take engine::Vec2 positions and radii in pixels, while the movement
    // calls take engine::Vec2i steps and tiles. Convert a grid position before passing it in.
    static void spawn_aegis_burst(Player& p, engine::Vec2 center, float radius_px) {
        return p._spawn_aegis_burst(center, radius_px);
    }
    // The caller names the parent node here, as with spawn_floating_leaf; most other visuals take
    // no parent and leave that to Player.
    static void spawn_aoe_radius_ring(Player& p, engine::Node* parent, engine::Vec2 center, float radius_px,
                                      double lifetime) {
        return p._spawn_aoe_radius_ring(parent, center, radius_px, lifetime);
    }
    static void spawn_arcane_missile(Player& p, engine::Vec2 target_pos, float aoe_radius_px) {
        return p._spawn_arcane_missile(target_pos, aoe_radius_px);
    }
    static void spawn_armor_ring(Player& p, engine::Node2D* target, double duration) {
        return p._spawn_armor_ring(target, duration);
    }
    static void spawn_arrow(Player& p, engine::Vec2 target_pos) { return p._spawn_arrow(target_pos); }
    // The radius comes before the count. Both are plain numbers that convert into each other, so
    // swapped arguments may still compile; the same order holds for the fire vortex, light rain
    // and lightning rain.
    static void spawn_arrow_volley(Player& p, engine::Vec2 origin, float radius_px, int count) {
        return p._spawn_arrow_volley(origin, radius_px, count);
    }
    static void spawn_blessed_strike(Player& p, engine::Vec2 center, float radius_px) {
        return p._spawn_blessed_strike(center, radius_px);
    }
    static void spawn_cathedral_of_light(Player& p, engine::Vec2 center, float radius_px) {
        return p._spawn_cathedral_of_light(center, radius_px);
    }
    // The targets are positions and not enemies, so the effect can be drawn in a world without
    // any.
    static void spawn_chain_lightning(Player& p, engine::Vec2 caster_pos, float radius_px,
                                      const std::vector<engine::Vec2>& targets) {
        return p._spawn_chain_lightning(caster_pos, radius_px, targets);
    }
    static void spawn_conjure_burst(Player& p, engine::Vec2 pos) { return p._spawn_conjure_burst(pos); }
    static void spawn_death_bolt(Player& p, engine::Vec2 target_pos) {
        return p._spawn_death_bolt(target_pos);
    }
    static void spawn_divine_heal(Player& p, engine::Vec2 center, const std::string& tier) {
        return p._spawn_divine_heal(center, tier);
    }
    static void spawn_earthquake(Player& p, engine::Vec2 center, float radius_px, double stun_dur) {
        return p._spawn_earthquake(center, radius_px, stun_dur);
    }
    // The tiles travel as an engine::Record, in the layout Player's method reads, and not as a
    // vector of Vec2i.
    static void spawn_electric_wall(Player& p, const engine::Record& tiles, double duration) {
        return p._spawn_electric_wall(tiles, duration);
    }
    static void spawn_energy_heal(Player& p, engine::Vec2 center) { return p._spawn_energy_heal(center); }
    static void spawn_fire_bolt(Player& p, engine::Vec2 target_pos) { return p._spawn_fire_bolt(target_pos); }
    static void spawn_fire_vortex(Player& p, engine::Vec2 center, float radius_px, int pillar_count) {
        return p._spawn_fire_vortex(center, radius_px, pillar_count);
    }
    static void spawn_floating_leaf(Player& p, engine::Node* parent, engine::Vec2 from_pos,
                                    engine::Node2D* target) {
        return p._spawn_floating_leaf(parent, from_pos, target);
    }
    static void spawn_holy_arrow(Player& p, engine::Vec2 target_pos) {
        return p._spawn_holy_arrow(target_pos);
    }
    static void spawn_ice_bolt(Player& p, engine::Vec2 target_pos) { return p._spawn_ice_bolt(target_pos); }
    static void spawn_light_rain(Player& p, engine::Vec2 center, float radius_px, int count) {
        return p._spawn_light_rain(center, radius_px, count);
    }
    static void spawn_lightning_rain(Player& p, engine::Vec2 center, float radius_px, int count,
                                     double duration) {
        return p._spawn_lightning_rain(center, radius_px, count, duration);
    }
    static void spawn_magic_bolt(Player& p, engine::Vec2 target_pos) {
        return p._spawn_magic_bolt(target_pos);
    }
    static void spawn_nature_blast(Player& p, engine::Vec2 target_pos) {
        return p._spawn_nature_blast(target_pos);
    }
    static void spawn_nature_companion_heal(Player& p, engine::Vec2 from_pos, engine::Node2D* target) {
        return p._spawn_nature_companion_heal(from_pos, target);
    }
    // Chooses the projectile by a text key at run time, whereas the bolt and arrow functions above
    // each go to one fixed method.
    static void spawn_projectile_by_type(Player& p, const std::string& proj_type, engine::Vec2 target_pos) {
        return p._spawn_projectile_by_type(proj_type, target_pos);
    }
    static void spawn_purify_ray(Player& p, engine::Vec2 target_pos) {
        return p._spawn_purify_ray(target_pos);
    }
    // Despite its neighbours' names this spawns nothing: it is a reference to a member, like
    // spawn_shield_timer below. tick_spawn_shield is the call that runs Player's code for it.
    template <class P> static auto& spawn_shield(P& p) { return p._spawn_shield; }
    template <class P> static auto& spawn_shield_timer(P& p) { return p._spawn_shield_timer; }
    static void spawn_slash_aoe(Player& p, engine::Vec2 center, float radius_px, const std::string& element) {
        return p._spawn_slash_aoe(center, radius_px, element);
    }
    static void spawn_taunt_burst(Player& p, engine::Vec2 center, float radius_px, double duration) {
        return p._spawn_taunt_burst(center, radius_px, duration);
    }
    static void spawn_vital_heal(Player& p, engine::Vec2 center) { return p._spawn_vital_heal(center); }
    template <class P> static auto& spell_cd(P& p) { return p._spell_cd; }
    template <class P> static auto& sprite(P& p) { return p._sprite; }
    template <class P> static auto& sprite_hframes(P& p) { return p._sprite_hframes; }
    // Gives the time Player assigns to a step without taking it, so a test can work out how long
    // to run instead of assuming a figure.
    static double step_duration(const Player& p, Vec2i step) { return p._step_duration(step); }
    template <class P> static auto& stun_timer(P& p) { return p._stun_timer; }
    template <class P> static auto& target_enemy(P& p) { return p._target_enemy; }
    template <class P> static auto& target_player(P& p) { return p._target_player; }
    // The test supplies the elapsed time itself, so it can cross a time limit in one call.
    // combat_update takes no such argument.
    static void tick_spawn_shield(Player& p, double delta) { return p._tick_spawn_shield(delta); }
    // Takes no target, so Player has to find one from its own state; do_attack_enemy is the call
    // that is handed the enemy.
    static void try_attack(Player& p) { return p.try_attack(); }
    static void try_interact(Player& p) { return p.try_interact(); }
    static void try_move(Player& p, Vec2i s) { return p._try_move(s); }
    static void update_class_cache(Player& p) { return p._update_class_cache(); }
    static void use_hotbar(Player& p, int idx) { return p.use_hotbar(idx); }
    // Gives the goal alone. The path, the step count and the last replanning position are separate
    // members, so a test that sets up a walk by hand has to keep them consistent itself;
    // cancel_walk runs Player's own way of ending one.
    template <class P> static auto& walk_goal(P& p) { return p._walk_goal; }
    template <class P> static auto& walk_last_replan_pos(P& p) { return p._walk_last_replan_pos; }
    template <class P> static auto& walk_path(P& p) { return p._walk_path; }
    template <class P> static auto& walk_steps(P& p) { return p._walk_steps; }
    // Without a max_value the method receives an explicit nullopt, so a default of Player's own
    // would not come into play. Adding an entry through active_buffs instead skips this method.
    static void write_own_buff(Player& p, const std::string& type, double value, double duration,
                               std::optional<double> max_value = std::nullopt) {
        return p._write_own_buff(type, value, duration, max_value);
    }
};

} // namespace vandor
