/*
 * Builds the combat messages as records, from attacks and heals to the zone_effect family. Every
 * builder starts from with_type, directly or through the zone helpers, and copies its arguments in
 * as the caller gave them. The zone helpers nest: zone sets the kind, zone_at adds a tile and
 * zone_area a radius, so an effect adds just the fields that are its own. Nothing is sent from
 * here; the caller gets the finished record.
 */
#include "client/net/combat_messages.hpp"

#include "client/net/transport_messages.hpp"

namespace vandor::msg {

using engine::Record;
using engine::Vec2i;

namespace {

// Merges the caller's extra fields into the message. A key already present is overwritten, so the
// place of the call decides who wins: fields set before it can be replaced by extra, fields set
// after it cannot. Anything that is not an object is ignored.
void append(Record& m, const Record& extra) {
    if (!extra.is_object()) return;
    for (auto it = extra.begin(); it != extra.end(); ++it)
        m[it.key()] = *it;
}

// Turns each tile into an [x, y] pair and keeps the order: tiles (3,4) and (3,5) become
// [[3,4],[3,5]]. No tiles give an empty array, not a missing field.
Record tile_list(const std::vector<Vec2i>& tiles) {
    Record list = Record::array();
    for (Vec2i t : tiles)
        list.push_back(Record::array({ t.x, t.y }));
    return list;
}

// The root of the zone_effect messages: they all share one type, and kind tells them apart.
Record zone(const char* kind) {
    Record m = with_type("zone_effect");
    m["kind"] = kind;
    return m;
}

Record zone_at(const char* kind, Vec2i at) {
    Record m = zone(kind);
    m["x"] = at.x;
    m["y"] = at.y;
    return m;
}

// For example, kind "slash" at (5,7) with radius 2 gives type zone_effect, kind slash, x 5, y 7
// and radius 2.
Record zone_area(const char* kind, Vec2i at, double radius) {
    Record m = zone_at(kind, at);
    m["radius"] = radius;
    return m;
}

} // namespace

Record monster_attack(const std::string& source, int monster_id, int damage, const std::string& element) {
    Record m = with_type("monster_attack");
    m["source"] = source;
    m["monster_id"] = monster_id;
    m["damage"] = damage;
    m["element"] = element;
    return m;
}

Record spell_monster_attack(const std::string& spell_key, int monster_id, int damage,
                            const std::string& element, int mana_cost, const Record& extra) {
    // Same message type as monster_attack; the fixed source "spell" and the spell_key mark it as
    // cast rather than struck.
    Record m = with_type("monster_attack");
    m["source"] = "spell";
    m["spell_key"] = spell_key;
    m["monster_id"] = monster_id;
    m["damage"] = damage;
    m["element"] = element;
    append(m, extra);
    // Set after append so the argument wins: with mana_cost 12 and an extra holding mana_cost 5,
    // the message says 12. A damage or element in extra would replace the value set above.
    m["mana_cost"] = mana_cost;
    return m;
}

Record pvp_attack(int target_id, int damage, const std::string& source) {
    Record m = with_type("pvp_attack");
    m["target_id"] = target_id;
    m["damage"] = damage;
    m["source"] = source;
    return m;
}

Record spell_pvp_attack(const std::string& spell_key, int target_id, int damage,
                        std::optional<double> stun_duration) {
    // Shares its type with pvp_attack, but source is always "spell" and the spell's key goes
    // along.
    Record m = with_type("pvp_attack");
    m["target_id"] = target_id;
    m["damage"] = damage;
    // The key is left out when no duration is passed; a duration of 0 is still a value and is
    // written.
    if (stun_duration) m["stun_duration"] = *stun_duration;
    m["source"] = "spell";
    m["spell_key"] = spell_key;
    return m;
}

Record pvp_purge(const std::string& spell_key, int target_id, int damage) {
    Record m = with_type("pvp_purge");
    m["spell_key"] = spell_key;
    m["target_id"] = target_id;
    m["damage"] = damage;
    return m;
}

Record ground_dot(const std::string& spell_key, Vec2i at, int radius, int tick_dmg,
                  const std::string& element, double duration, double tick_interval) {
    Record m = with_type("ground_dot");
    m["spell_key"] = spell_key;
    m["x"] = at.x;
    m["y"] = at.y;
    // A whole number here, whereas the zone effects carry their radius as a double.
    m["radius"] = radius;
    m["tick_dmg"] = tick_dmg;
    m["element"] = element;
    m["duration"] = duration;
    m["tick_interval"] = tick_interval;
    return m;
}

Record player_taunt(const std::string& spell_key, double radius, double duration) {
    Record m = with_type("player_taunt");
    m["spell_key"] = spell_key;
    m["radius"] = radius;
    m["duration"] = duration;
    return m;
}

Record place_wall(const std::string& spell_key, const std::vector<Vec2i>& tiles, double duration) {
    Record m = with_type("place_wall");
    m["spell_key"] = spell_key;
    // The same pair format as in zone_effect_electric_wall, since both go through tile_list.
    m["tiles"] = tile_list(tiles);
    m["duration"] = duration;
    return m;
}

Record spell_cast(const std::string& spell_key) {
    Record m = with_type("spell_cast");
    m["spell_key"] = spell_key;
    return m;
}

Record player_heal_ally(const std::string& spell_key, int target_id, int amount) {
    Record m = with_type("player_heal_ally");
    m["spell_key"] = spell_key;
    m["target_id"] = target_id;
    m["amount"] = amount;
    return m;
}

Record cast_buff(const std::string& spell_key, const std::string& buff_type, double value, double duration,
                 int mana_cost, const Record& extra) {
    Record m = with_type("cast_buff");
    m["spell_key"] = spell_key;
    m["buff_type"] = buff_type;
    m["value"] = value;
    m["duration"] = duration;
    // As in spell_monster_attack, extra may replace the fields above it but not the mana cost
    // written after it.
    append(m, extra);
    m["mana_cost"] = mana_cost;
    return m;
}

Record aoe_heal_shield(const std::string& spell_key, int heal_amount, double shield_amount, double shield_dur,
                       int radius, int mana_cost) {
    Record m = with_type("aoe_heal_shield");
    m["spell_key"] = spell_key;
    // The healing is a whole number, while the shield's amount and duration may be fractions.
    m["heal_amount"] = heal_amount;
    m["shield_amount"] = shield_amount;
    m["shield_dur"] = shield_dur;
    m["radius"] = radius;
    m["mana_cost"] = mana_cost;
    return m;
}

// ---------------------------------------------------------------- zone_effect

Record zone_effect_proj(const std::string& proj, Vec2i from, Vec2i to) {
    // Two end points take the place of a single x and y, so this starts from zone and not from
    // zone_at.
    Record m = zone("proj");
    m["proj"] = proj;
    m["from_x"] = from.x;
    m["from_y"] = from.y;
    m["to_x"] = to.x;
    m["to_y"] = to.y;
    return m;
}

Record zone_effect_spell(const std::string& element, const std::string& fx, Vec2i at, double radius) {
    // Holds the same x, y and radius fields as zone_area would add, next to the element and fx
    // that choose the look.
    Record m = zone("spell");
    m["element"] = element;
    m["fx"] = fx;
    m["x"] = at.x;
    m["y"] = at.y;
    m["radius"] = radius;
    return m;
}

Record zone_effect_volley(Vec2i at, double radius, int count) {
    Record m = zone_area("volley", at, radius);
    m["count"] = count;
    return m;
}

Record zone_effect_lightrain(Vec2i at, double radius, int count) {
    Record m = zone_area("lightrain", at, radius);
    m["count"] = count;
    return m;
}

Record zone_effect_slash(Vec2i at, double radius, const std::string& element) {
    Record m = zone_area("slash", at, radius);
    m["element"] = element;
    return m;
}

Record zone_effect_blessed_strike(Vec2i at, double radius) { return zone_area("blessed_strike", at, radius); }

Record zone_effect_chain_lightning(Vec2i at, double radius) {
    return zone_area("chain_lightning", at, radius);
}

Record zone_effect_fire_vortex(Vec2i at, double radius, int pillar_count) {
    Record m = zone_area("fire_vortex", at, radius);
    m["pillar_count"] = pillar_count;
    return m;
}

Record zone_effect_arcane_missile(Vec2i from, Vec2i to, double radius) {
    // Has two end points like a projectile, plus a radius, so neither zone_at nor zone_area fits.
    Record m = zone("arcane_missile");
    m["from_x"] = from.x;
    m["from_y"] = from.y;
    m["to_x"] = to.x;
    m["to_y"] = to.y;
    m["radius"] = radius;
    return m;
}

Record zone_effect_earthquake(Vec2i at, double radius, double stun_duration) {
    Record m = zone_area("earthquake", at, radius);
    m["stun_duration"] = stun_duration;
    return m;
}

Record zone_effect_lightning_rain(Vec2i at, double radius, int count, double duration) {
    Record m = zone_area("lightning_rain", at, radius);
    m["count"] = count;
    m["duration"] = duration;
    return m;
}

Record zone_effect_taunt(Vec2i at, double radius, double duration) {
    Record m = zone_area("taunt", at, radius);
    m["duration"] = duration;
    return m;
}

Record zone_effect_electric_wall(const std::vector<Vec2i>& tiles, double duration) {
    // The tiles themselves give the wall's shape, so there is no x, y or radius.
    Record m = zone("electric_wall");
    m["tiles"] = tile_list(tiles);
    m["duration"] = duration;
    return m;
}

Record zone_effect_vital_heal(Vec2i at) { return zone_at("vital_heal", at); }

Record zone_effect_energy_heal(Vec2i at) { return zone_at("energy_heal", at); }

Record zone_effect_divine_heal(Vec2i at, const std::string& tier) {
    // The position comes from zone_at with no radius; tier is passed on as text and not checked
    // against a list.
    Record m = zone_at("divine_heal", at);
    m["tier"] = tier;
    return m;
}

Record zone_effect_conjure_burst(Vec2i at) { return zone_at("conjure_burst", at); }

Record zone_effect_vital_heal_armor(Vec2i at, double duration) {
    Record m = zone_at("vital_heal_armor", at);
    m["duration"] = duration;
    // Always 0, whatever the caller passes: the function takes a tile and a duration but no
    // target.
    m["target_id"] = 0;
    return m;
}

Record zone_effect_aegis(Vec2i at, double radius) { return zone_area("aegis", at, radius); }

Record zone_effect_cathedral(Vec2i at, double radius) { return zone_area("cathedral", at, radius); }

} // namespace vandor::msg
