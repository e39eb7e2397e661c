#pragma once
// PlayerCasting: the local character's casting. It keeps the two spell cooldowns (one per spell
// key, stamped in Unix seconds, and the global one), tests a cast in its fixed order, pays for it
// and runs its effect: the nine offensive effects (player_offensive_spells.cpp), the eleven
// healing and buff effects (player_support_spells.cpp) and the rules they share (magic scaling,
// who an area holds, the fallback burst, the zone_effect sent to the other players). It is given
// the Player it serves, whose record, targets, buff table and visuals the effects use; the Player
// keeps its own names for these operations as one-line forwarders.

#include "engine/core/node.hpp"
#include "engine/core/record.hpp"

#include <string>
#include <vector>

namespace engine {
class Node2D;
}

namespace vandor {

class Player;
class Enemy;
class RemotePlayer;
struct SpellConfig;

class PlayerCasting {
public:
    using Record = engine::Record;

    struct AreaTargets {
        std::vector<Enemy*> monsters;
        std::vector<RemotePlayer*> players;
    };

    explicit PlayerCasting(Player& player)
        : _player(player) {}
    PlayerCasting(const PlayerCasting&) = delete;
    PlayerCasting& operator=(const PlayerCasting&) = delete;

    Record spell_cd = Record::object(); // spell key -> Unix seconds of its last cast
    double global_spell_cd { 0 };       // seconds before any spell may be cast again

    // The one entry point of a cast, whoever asked for it; each refusal writes its line.
    void cast(const std::string& spell_key);
    // The spell's effect, by its effect name; an unknown one does nothing.
    void apply(const SpellConfig& spell, const std::string& spell_key);
    // Every monster, then every other player, whose drawn position lies within the radius.
    AreaTargets area_targets(double radius_tiles) const;
    // Sends the visual's zone_effect record to the other players.
    static void broadcast_effect(Record data);

private:
    // The target of a targeted spell: the monster target, else the player target.
    engine::Node2D* spell_target() const;
    int magic_scaled(double base) const;
    // The visual without a flag: the burst at the player and its zone_effect of kind spell.
    void fallback_visual(const std::string& element, const std::string& fx, double radius_tiles);
    // A self-heal: HP up to the maximum, announced and reported to the server.
    void self_heal(int amount);

    void effect_aoe_damage(const SpellConfig& s, const std::string& key);
    void effect_targeted_damage(const SpellConfig& s, const std::string& key);
    void effect_targeted_damage_purge(const SpellConfig& s, const std::string& key);
    void effect_targeted_damage_mark(const SpellConfig& s, const std::string& key);
    void effect_aoe_stun(const SpellConfig& s, const std::string& key);
    void effect_aoe_dot(const SpellConfig& s, const std::string& key);
    void effect_dot_aoe(const SpellConfig& s, const std::string& key);
    void effect_taunt(const SpellConfig& s, const std::string& key);
    void effect_wall(const SpellConfig& s, const std::string& key);
    void effect_heal(const SpellConfig& s);
    void effect_heal_companion(const SpellConfig& s);
    void effect_conjure_food(const SpellConfig& s);
    void effect_haste(const SpellConfig& s);
    void effect_targeted_heal(const SpellConfig& s, const std::string& key);
    void effect_buff_shield(const SpellConfig& s, const std::string& key);
    void effect_buff_mana_shield(const SpellConfig& s, const std::string& key);
    void effect_buff_berserker(const SpellConfig& s, const std::string& key);
    void effect_heal_armor(const SpellConfig& s, const std::string& key);
    void effect_buff_group_shield(const SpellConfig& s, const std::string& key);
    void effect_aoe_heal_shield(const SpellConfig& s, const std::string& key);

    Player& _player;
};

} // namespace vandor
