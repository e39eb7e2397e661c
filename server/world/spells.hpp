#pragma once
// Spells. `spell_cast` is checked against the character's class (its spells and their levels),
// protection zones, the global and the spell's own cooldown and the mana, which it takes; the
// server then applies what the spell does to the caster itself (its heal, haste, conjured food)
// and accepts the messages of its effect for a short while after (Player::cast_of), each
// bounded by what the spell can do for this caster: buffs on the caster and its allies, heals of
// allies, ground fires that burn monsters and players in their radius, walls that block walking
// and paths, taunts. The drawing of every attack and spell (`zone_effect`) is relayed to the
// others who see the caster, rebuilt from the known fields of its kind with each number bounded.
//
// Allies: the caster and, when it is in a party, its living party members within the spell's
// radius; outside a party, every living player within the radius.

#include "server/world/monsters.hpp"
#include "server/world/party.hpp"

namespace server::world {

class Spells {
public:
    // Of the client's cooldowns, the part a server takes (the rest is network jitter).
    static constexpr double COOLDOWN_SLACK = 0.85;
    static constexpr Seconds GLOBAL_COOLDOWN { 1.0 };
    static constexpr size_t MAX_DOTS_PER_ZONE = 256;
    static constexpr size_t MAX_DOTS_PER_PLAYER = 3;
    static constexpr int MAX_DOT_RADIUS = 8;
    static constexpr size_t MAX_WALLS_PER_ZONE = 1024;
    static constexpr Seconds MAX_LASTING { 60.0 }; // a fire or a wall
    static constexpr int WALL_REACH = 2;           // tiles from the caster

    Spells(WorldState& w, Presence& presence, Inventory& inventory, Ledger& ledger, Combat& combat,
           Buffs& buffs, Monsters& monsters, Parties& parties)
        : _w(w)
        , _presence(presence)
        , _inventory(inventory)
        , _ledger(ledger)
        , _combat(combat)
        , _buffs(buffs)
        , _monsters(monsters)
        , _parties(parties) {}

    void on_spell_cast(Player& p, const Record& msg, TimePoint now);
    void on_cast_buff(Player& p, const Record& msg, TimePoint now);
    void on_aoe_heal_shield(Player& p, const Record& msg, TimePoint now);
    void on_heal_ally(Player& p, const Record& msg, TimePoint now);
    void on_ground_dot(Player& p, const Record& msg, TimePoint now);
    void on_place_wall(Player& p, const Record& msg, TimePoint now);
    void on_taunt(Player& p, const Record& msg, TimePoint now);
    void on_zone_effect(Player& p, const Record& msg, TimePoint now);
    // Ground fires burn; walls and fires end.
    void tick(TimePoint now);

    // p and the living players of its zone within `radius` of it: its party's members when it is
    // in one, anyone otherwise.
    std::vector<Player*> allies_near(Player& p, double radius);

private:
    // The spell cast last when it is the message's and its effect is one of `effects`, and its one
    // effect message has not come yet; nullptr (refused) otherwise.
    const vandor::SpellConfig* effect_of(Player& p, const Record& msg,
                                         std::initializer_list<std::string_view> effects, TimePoint now);
    void refuse_cast(Player& p, std::string_view why);
    void burn(Zone& z, const GroundDot& d, TimePoint now);

    WorldState& _w;
    Presence& _presence;
    Inventory& _inventory;
    Ledger& _ledger;
    Combat& _combat;
    Buffs& _buffs;
    Monsters& _monsters;
    Parties& _parties;
};

} // namespace server::world
