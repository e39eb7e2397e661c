#pragma once
// PlayerFighting: the local character's fighting. It keeps the targets (the monster, the other
// player, the player followed) and the class's attack kind and range; it chooses and changes
// targets, runs the combat step of each frame (the targets checked, then attacked or approached
// as the attack mode says), makes the attacks on a monster and on a player with their visuals
// and zone_effect messages, computes their damage and chooses where the chase walks. It is given
// the Player it serves, whose record, walk, cooldown timer and visuals it uses; the Player keeps
// its own names for these operations as one-line forwarders.
//
// The client computes each attack's damage and sends it; the server's answers (monster_hp,
// pvp_hit) show what it did.

#include "engine/core/math.hpp"
#include "engine/core/node.hpp"

#include <optional>

namespace vandor {

class Player;
class Enemy;
class RemotePlayer;

class PlayerFighting {
public:
    using Vec2i = engine::Vec2i;
    using Vec2 = engine::Vec2;

    static constexpr double DEFAULT_ATTACK_RANGE = 1.5; // tiles: all eight neighbours

    explicit PlayerFighting(Player& player)
        : _player(player) {}
    PlayerFighting(const PlayerFighting&) = delete;
    PlayerFighting& operator=(const PlayerFighting&) = delete;

    engine::NodeRef<Enemy> target_enemy;
    engine::NodeRef<RemotePlayer> target_player;
    engine::NodeRef<RemotePlayer> follow_player;
    // The class's attack kind and range, computed when the character is loaded.
    bool is_ranged { false };
    bool is_magic { false };
    double atk_range { DEFAULT_ATTACK_RANGE };

    // ---- targets
    void set_target(Enemy* enemy);
    // A monster chosen by a click: the walk dropped and the attack mode acts on it.
    void on_enemy_targeted(Enemy* enemy);
    // What the attack mode does with a monster target just chosen.
    void act_on_target_by_mode();
    void set_pvp_target(RemotePlayer* player);
    void set_follow_player(RemotePlayer* player);
    // The player target and the follow end (their marks off) and pvp_target_changed says none.
    void clear_pvp_target_and_follow();
    // The attack kind and range from the class and the weapon.
    void update_class_cache();

    // ---- the attack action and the combat step
    void try_attack();
    void update();
    void attack_or_walk_to_target();
    void do_attack_enemy(Enemy* m);
    void do_attack_player(RemotePlayer* target);

    // ---- damage (player_damage.cpp)
    int calc_melee_damage();
    int calc_ranged_damage();
    int calc_magic_damage();

    // ---- where the chase walks: next to a tile, into attack range of it, or keeping a distance
    // from it (from the monster target without a tile); nothing changes when no tile fits.
    void walk_to_approach_tile(Vec2i t);
    void walk_to_attack_range(Vec2i t);
    void dodge_step(std::optional<Vec2i> centre = std::nullopt);
    void ranged_step(std::optional<Vec2i> centre = std::nullopt);

private:
    int attack_damage();
    const char* attack_source() const;
    // The attack's local visuals at P and its zone_effect messages to tile T.
    void attack_visuals(Vec2 p, Vec2i t);

    Player& _player;
};

} // namespace vandor
