#pragma once
// Fighting, as the server decides it. The client sends what its attacks deal; the server checks
// each one (target on the floor and within reach, neither side in a protection zone, the attack
// cooldown) and takes at most what the client's own damage model can make of the character's
// class, level, skills, equipment and buffs. Damage taken is the server's alone: armour, block and
// resistances reduce a hit, a shield and then a mana shield absorb it, and the hit points that
// remain go to everyone who sees the victim. It also keeps the points (regeneration, the client's
// reports checked against its own), experience, gold and loot of a kill, skill training, deaths
// with their drops, and the skulls of player against player.
//
// Rules of this server (also in server/README.md):
// - Attacking an unmarked player outside protection zones gives the attacker a white skull for
//   WHITE_SKULL; any attack on a player locks the attacker (no logout) for PZ_LOCK. Hitting a
//   skulled player, or back at one's aggressor (who carries the skull), is free.
// - Killing an unmarked player counts; RED_SKULL_KILLS such kills within KILL_WINDOW give a red
//   skull for RED_SKULL.
// - A monster's experience is shared by the killer's party members near the kill; its gold is
//   the killer's.
// - Drops on death: a red skull loses backpack and equipment (full_drop); a white skull killed by
//   a player loses the backpack; otherwise nothing is lost. Dropped items lie on the death tile.
//   Every death costs a tenth of a level's experience, as the client counts it.

#include "server/world/buffs.hpp"
#include "server/world/flags.hpp"
#include "server/world/ground_items.hpp"
#include "server/world/ledger.hpp"
#include "server/world/party.hpp"

namespace server::world {

class Combat {
public:
    // Of the client's 1.0 s attack cooldown, the part a server takes between two attacks (the
    // rest is network jitter).
    static constexpr double ATTACK_COST = 0.85;
    // Tiles a target may have moved while an attack was on its way.
    static constexpr double RANGE_SLACK = 1.5;
    static constexpr Seconds PZ_LOCK { 60.0 };
    static constexpr Seconds WHITE_SKULL { 900.0 };
    static constexpr Seconds RED_SKULL { 3600.0 };
    static constexpr int64_t KILL_WINDOW_S = 24 * 3600;
    static constexpr size_t RED_SKULL_KILLS = 3;
    static constexpr Seconds REGEN_EVERY { 2.0 };
    static constexpr Seconds SKILLS_EVERY { 1.0 };
    static constexpr Seconds BODY_STAYS { 300.0 };
    static constexpr size_t MAX_BODIES = 200;
    // A blocked physical hit loses half; the chance is the block value in percent, at most this.
    static constexpr int64_t MAX_BLOCK = 40;
    static constexpr int64_t MAX_RESIST = 80;

    Combat(WorldState& w, Presence& presence, Inventory& inventory, GroundItems& items, Ledger& ledger,
           Buffs& buffs, Parties& parties, Flags& flags)
        : _w(w)
        , _presence(presence)
        , _inventory(inventory)
        , _items(items)
        , _ledger(ledger)
        , _buffs(buffs)
        , _parties(parties)
        , _flags(flags) {}

    void on_monster_attack(Player& p, const Record& msg, TimePoint now);
    void on_pvp_attack(Player& p, const Record& msg, TimePoint now);
    // A purging arrow on a player: its hit, and one buff of the victim's gone.
    void on_pvp_purge(Player& p, const Record& msg, TimePoint now);
    void on_hp_update(Player& p, const Record& msg, TimePoint now);
    // Regeneration, skull ends, skill reports, bodies that go.
    void tick(TimePoint now);

    // A character comes into the world: its skulls and lock from its record.
    void entered(Player& p, TimePoint now);
    // Its skulls and lock as the record keeps them.
    PvpState pvp_state(const Player& p, TimePoint now) const;

    // What the client's damage model gives at most for one auto attack of the class's kind
    // ("melee", "ranged", "magic"), a critical hit included when the equipment can make one.
    int64_t attack_cap(const Player& p, TimePoint now) const;
    // The most a damage spell of p deals to one target.
    int64_t spell_cap(const Player& p, const vandor::SpellConfig& s) const;
    // The kind of the class's auto attacks and their range in tiles.
    static std::string_view attack_kind(const vandor::ClassConfig* c);
    double attack_range(const Player& p) const;

    // p may hurt q now: both alive and in the same zone, neither in a protection zone, q not
    // under spawn protection.
    bool may_attack(const Player& p, const Player& q, TimePoint now) const;

    // Damage a player (or nobody, for a fire whose caster left) deals to a monster, before the
    // monster's resistance to the element. `penetration` undoes that part of a resistance.
    void hurt_monster(Player* by, Zone& z, Monster& m, int64_t damage, std::string_view element,
                      double penetration, TimePoint now);
    // A monster's hit of `raw` points on a player.
    void monster_hits(Zone& z, Monster& m, Player& target, int64_t raw, TimePoint now);
    // A player's hit on another, already bounded: pvp_hit (or dot_tick for a ground fire).
    void player_hits(Player& by, Player& victim, int64_t damage, std::string_view element, bool dot,
                     TimePoint now);
    // Heals p; the client is told unless it healed itself.
    void heal(Player& p, int64_t amount, bool tell_self);
    // Sends p its points as the server holds them (hp_correction).
    void correct_points(Player& p);
    // Experience for p, with the client's rule of levels (a level-up fills the points).
    void gain_xp(Player& p, int64_t amount);
    enum class Skill { Weapon, Shielding, Magic, Distance };
    void train(Player& p, Skill s, int64_t amount);
    // An attack of p on q, for the skulls and the lock.
    void aggression(Player& p, const Player& q, TimePoint now);

private:
    struct Taken {
        int64_t damage { 0 }; // off the hit points
        int64_t shield { 0 };
        bool shield_hit { false };
        double shield_left { 0 };
        int64_t mana { 0 };
    };
    Taken take_hit(Player& v, int64_t raw, std::string_view element, TimePoint now);
    void kill_monster(Player* by, Zone& z, Monster& m, TimePoint now);
    void kill_player(Player& v, Player* killer, const Monster* monster, TimePoint now);
    void set_skull(Player& p, int skull);
    void send_timers(Player& p, TimePoint now);
    void regenerate(Player& p, TimePoint now);
    void expire_skulls(Player& p, TimePoint now);
    // A spell attack: the spell cast last by p, checked for this target; nullptr when refused.
    // `effect`: the one effect that may make it (else any that hurts such a target).
    const vandor::SpellConfig* spell_attack(Player& p, const Record& msg, int64_t target, bool player,
                                            double distance, TimePoint now, std::string_view effect = {});

    WorldState& _w;
    Presence& _presence;
    Inventory& _inventory;
    GroundItems& _items;
    Ledger& _ledger;
    Buffs& _buffs;
    Parties& _parties;
    Flags& _flags;
    TimePoint _next_sweep {};
};

} // namespace server::world
