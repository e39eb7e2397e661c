/*
 * Turns the spell messages of a client into changes of the world. A cast is checked and paid for
 * first and remembered in p.cast; the message that carries its effect arrives later and must match
 * that cast, which effect_of lets through once. Numbers in such a message are requests, cut down
 * to what the spell's configuration and the character's skills give. Fires and walls are kept in
 * the zone and carried on by the tick until their time ends. Drawings take a separate path that
 * needs no cast and changes no points.
 */
#include "server/world/spells.hpp"

#include "common/chunk_codec.hpp"
#include "common/combat_rules.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace server::world {
namespace {

namespace rec = engine::rec;
namespace rules = vandor::combat;

// Config times are fractions of a second, while the clock counts whole ticks; the cast drops what
// is smaller than one tick.
WorldClock::duration span(Seconds s) { return std::chrono::duration_cast<WorldClock::duration>(s); }

double distance(int ax, int ay, int bx, int by) { return std::hypot(double(ax - bx), double(ay - by)); }

// A number of a message within [lo, hi] (lo for anything but a finite number).
double bounded(const Record& msg, std::string_view key, double lo, double hi) {
    // lo doubles as the default for a missing key. The finite test comes before the clamp because
    // NaN compares false with both bounds and would pass through it. hi must not be below lo,
    // which std::clamp requires.
    const double v = rec::f(msg, key, lo);
    return std::isfinite(v) ? std::clamp(v, lo, hi) : lo;
}

int64_t magic_level(const Player& p) { return rules::skill_level(p.record.magic_skill); }

// ---- zone_effect ----

// How far from the sender a relayed effect may be drawn: the view of a client.
constexpr int EFFECT_REACH = 48;
constexpr size_t MAX_EFFECT_TILES = 16;

// One row of the table below. A kind with fewer than six fields leaves the rest as empty views,
// which on_zone_effect passes over; a kind with more needs a larger array.
struct EffectKind {
    std::string_view kind;
    std::array<std::string_view, 6> fields;
};
// The kinds a client may send and the fields each carries (the server's own fire wave is not
// among them).
constexpr std::array<EffectKind, 20> EFFECT_KINDS = { {
    { "proj", { "proj", "from_x", "from_y", "to_x", "to_y" } },
    { "spell", { "element", "fx", "x", "y", "radius" } },
    { "volley", { "x", "y", "radius", "count" } },
    { "lightrain", { "x", "y", "radius", "count" } },
    { "slash", { "x", "y", "radius", "element" } },
    { "blessed_strike", { "x", "y", "radius" } },
    { "chain_lightning", { "x", "y", "radius" } },
    { "fire_vortex", { "x", "y", "radius", "pillar_count" } },
    { "arcane_missile", { "from_x", "from_y", "to_x", "to_y", "radius" } },
    { "earthquake", { "x", "y", "radius", "stun_duration" } },
    { "lightning_rain", { "x", "y", "radius", "count", "duration" } },
    { "taunt", { "x", "y", "radius", "duration" } },
    { "electric_wall", { "tiles", "duration" } },
    { "vital_heal", { "x", "y" } },
    { "energy_heal", { "x", "y" } },
    { "divine_heal", { "x", "y", "tier" } },
    { "conjure_burst", { "x", "y" } },
    { "vital_heal_armor", { "x", "y", "duration", "target_id" } },
    { "aegis", { "x", "y", "radius" } },
    { "cathedral", { "x", "y", "radius" } },
} };
// The words a text field may carry. copy_field drops a field whose word is not in its list, so a
// new projectile has to be added here before others see it.
constexpr std::array<std::string_view, 8> PROJECTILES = { "arrow",      "magic_bolt",  "fire_bolt",
                                                          "holy_arrow", "purify_ray",  "ice_bolt",
                                                          "death_bolt", "nature_blast" };
constexpr std::array<std::string_view, 3> BURSTS = { "heal", "aoe_damage", "attack_impact" };
constexpr std::array<std::string_view, 2> TIERS = { "basic", "grand" };

template <size_t N> bool one_of(const std::array<std::string_view, N>& set, std::string_view v) {
    return std::find(set.begin(), set.end(), v) != set.end();
}

// An element name: a short word of lower-case letters and '_'.
bool element_word(std::string_view v) {
    return !v.empty() && v.size() <= 16 &&
           std::all_of(v.begin(), v.end(), [](char c) { return (c >= 'a' && c <= 'z') || c == '_'; });
}

// The relayed copy of one field; false to leave it out.
bool copy_field(const Record& msg, std::string_view key, const Player& p, Record& out) {
    // A missing field stays missing in the copy instead of getting a default.
    if (!rec::has(msg, key)) return false;
    const std::string k(key);
    if (key == "x" || key == "from_x" || key == "to_x" || key == "y" || key == "from_y" || key == "to_y") {
        // The last letter of the key picks the axis. A coordinate is pulled to the edge of the
        // reach, not dropped: for a sender at x 100, a from_x of 500 becomes 148.
        const int around = key.back() == 'x' ? p.x : p.y;
        out[k] = rec::clamp_int(rec::i(msg, key, around), around - EFFECT_REACH, around + EFFECT_REACH);
    } else if (key == "radius") {
        out[k] = bounded(msg, key, 0.0, 12.0);
    } else if (key == "count" || key == "pillar_count") {
        out[k] = rec::clamp_int(rec::i(msg, key, 0), 0, 32);
    } else if (key == "duration" || key == "stun_duration") {
        out[k] = bounded(msg, key, 0.0, 30.0);
    } else if (key == "target_id") {
        // The number the client sent is not passed on; receivers get 0 whenever the field is
        // present.
        out[k] = 0;
    } else if (key == "tiles") {
        Record tiles = Record::array();
        for (const Record& t : rec::list(msg, key)) {
            // The limit counts accepted tiles, so tiles out of reach do not use it up.
            if (tiles.size() >= MAX_EFFECT_TILES) break;
            // A tile may come as [x, y] or as an object with x and y. A coordinate the object
            // lacks falls back to the sender's own.
            const bool pair = t.is_array() && t.size() >= 2;
            const int64_t x = pair ? rec::as_i(t[0]) : rec::i(t, "x", p.x);
            const int64_t y = pair ? rec::as_i(t[1]) : rec::i(t, "y", p.y);
            // Unlike single coordinates, a far tile is left out: clamping would pile several tiles
            // onto the edge.
            if (std::abs(x - p.x) > EFFECT_REACH || std::abs(y - p.y) > EFFECT_REACH) continue;
            tiles.push_back(Record::array({ x, y }));
        }
        out[k] = std::move(tiles);
    } else {
        const std::string v = rec::s(msg, key);
        // Each text key has its own test. A key without one ends in false, so a field newly added
        // to EFFECT_KINDS is not relayed until it gets a branch here.
        const bool ok = key == "proj"      ? one_of(PROJECTILES, v)
                        : key == "fx"      ? one_of(BURSTS, v)
                        : key == "tier"    ? one_of(TIERS, v)
                        : key == "element" ? element_word(v)
                                           : false;
        if (!ok) return false;
        out[k] = v;
    }
    return true;
}

} // namespace

// ---- Casting ----

void Spells::refuse_cast(Player& p, std::string_view why) {
    // For refusals where the client has already lowered its own mana; without the correction its
    // display would stay below p.mp.
    _w.refuse(p, "spell", why);
    // The client took the mana when it cast; it is told what it has.
    _w.send(p,
            Record { { "type", "mp_correction" }, { "id", p.id }, { "mp", p.mp }, { "max_mp", p.max_mp } });
}

// The tests come first and change nothing, so a refused cast costs no mana and starts no cooldown.
// After the last test the cast is paid, remembered for effect_of, and its share for the caster
// applied.
void Spells::on_spell_cast(Player& p, const Record& msg, TimePoint now) {
    const std::string key = rec::s(msg, "spell_key");
    // The length is tested before the lookup, so an overlong key counts as an unknown spell.
    const vandor::SpellConfig* s = key.size() <= 64 ? _w.content->spell(key) : nullptr;
    if (!s) return _w.refuse(p, "spell", "no such spell");
    const ClassInfo* cls = _w.classes.find(p.record.class_key);
    if (cls && !cls->config.knows_spell(key)) return refuse_cast(p, "a spell the class does not know");
    // A spell for which the class gives no level has no level gate.
    if (auto level = cls ? cls->config.spell_level(key) : std::nullopt; level && p.record.level < *level)
        return refuse_cast(p, "a spell above the character's level");
    // Judged by the tile the server has for the caster, not by anything in the message.
    if (p.zone->in_pz(p.x, p.y) && !s->allowed_in_protection_zone())
        return refuse_cast(p, "an attack spell in a protection zone");
    if (now < p.global_spell_ready) return refuse_cast(p, "cast within the global cooldown");
    if (auto it = p.spell_ready.find(key); it != p.spell_ready.end() && now < it->second)
        return refuse_cast(p, "cast within the spell's cooldown");
    if (p.mp < s->mana_cost) return refuse_cast(p, "not enough mana");

    // A negative cost in the configuration counts as zero, so a cast cannot add mana.
    p.mp -= std::max(0, s->mana_cost);
    // Both cooldowns are shortened by the slack: the global one of 1 s ends after 0.85 s here, so
    // a client that waits the full second is not refused when its messages arrive closer together
    // than they were sent.
    p.global_spell_ready = now + span(GLOBAL_COOLDOWN * COOLDOWN_SLACK);
    // A spell without a cooldown counts as 2 s, which the slack makes 1.7 s. The clamp keeps a
    // configured value between 0 and one hour before it is added to the clock.
    p.spell_ready[key] =
        now + span(Seconds(std::clamp(s->cooldown.value_or(2.0), 0.0, 3600.0) * COOLDOWN_SLACK));
    // Replaces the cast before it, so the effect message of an earlier spell no longer matches,
    // and the new cast has its one effect open again.
    p.cast = { s, now, {}, {}, false };
    // Training follows the mana cost, with at least 1 for a free spell.
    _combat.train(p, Combat::Skill::Magic, std::max(1, s->mana_cost));

    // What the spell does to the caster, which the client does at once on its side too.
    const int64_t level = magic_level(p);
    // heal_armor is served in two parts: the heal here, the armour when its cast_buff message
    // comes.
    if (s->effect == "heal" || s->effect == "heal_armor")
        _combat.heal(p, rules::heal_amount(p.max_hp, s->base_heal_percent, s->heal_scale_per_level, level),
                     false);
    else if (s->effect == "aoe_heal_shield")
        _combat.heal(p, rules::heal_amount(p.max_hp, s->heal_percent, s->heal_scale_per_level, level), false);
    else if (s->effect == "haste")
        _buffs.apply(p, "haste", 0.0, Seconds(s->duration), now);
    else if (s->effect == "conjure_food") {
        if (const ItemInfo* food = _w.content->item_by_id("monster_food")) {
            // The bag is refreshed and the change committed only when the grant succeeds. A
            // quantity below 1 in the configuration still gives one.
            if (_inventory.grant(p, catalogue_item(*food, std::max(1, s->quantity)))) {
                _inventory.refresh(p, false);
                _ledger.commit({ &p }, false, {});
            }
        }
    }
}

// Gate for the effect handlers. The returned spell is the one the server remembered, so the limits
// in those handlers come from the configuration and not from the message.
const vandor::SpellConfig* Spells::effect_of(Player& p, const Record& msg,
                                             std::initializer_list<std::string_view> effects, TimePoint now) {
    const vandor::SpellConfig* s = p.cast_of(rec::s(msg, "spell_key"), now);
    if (!s || std::find(effects.begin(), effects.end(), s->effect) == effects.end()) {
        _w.refuse(p, "spell", "an effect without its spell cast");
        return nullptr;
    }
    if (p.cast.effect_used) {
        _w.refuse(p, "spell", "a second effect for one cast");
        return nullptr;
    }
    // Marked before the caller looks at the rest of the message. A later refusal, such as an ally
    // out of range, therefore still uses up the cast, and the client cannot try again with other
    // numbers.
    p.cast.effect_used = true;
    return s;
}

// Walks the chunks that overlap the square around p, then tests the true distance. p itself comes
// first and is in the list whatever the radius.
std::vector<Player*> Spells::allies_near(Player& p, double radius) {
    std::vector<Player*> out { &p };
    const int64_t party = _parties.party_of(p.id);
    Zone& z = *p.zone;
    // Rounded up so the square covers the whole circle: a radius of 4.2 looks 5 tiles out, and the
    // distance test drops the corners.
    const int reach = int(std::ceil(std::max(0.0, radius)));
    for (int cy = vandor::chunk_of_tile(p.y - reach); cy <= vandor::chunk_of_tile(p.y + reach); ++cy)
        for (int cx = vandor::chunk_of_tile(p.x - reach); cx <= vandor::chunk_of_tile(p.x + reach); ++cx)
            if (const ChunkSlot* s = z.find_slot(cx, cy))
                for (Player* q : s->players)
                    if (q != &p && !q->dead && (party == 0 || _parties.party_of(q->id) == party) &&
                        distance(p.x, p.y, q->x, q->y) <= radius + 1e-9)
                        out.push_back(q);
    return out;
}

// The buff is worked out again from the spell and the caster's skills, and the message may only
// ask for that much or less.
void Spells::on_cast_buff(Player& p, const Record& msg, TimePoint now) {
    const vandor::SpellConfig* s = effect_of(
        p, msg, { "buff_shield", "buff_mana_shield", "buff_berserker", "heal_armor", "buff_group_shield" },
        now);
    if (!s) return;
    const std::string& e = s->effect;
    // The last branch serves both buff_shield and buff_group_shield, which give the same type of
    // buff and differ in strength and in who gets it.
    const char* type = e == "buff_mana_shield" ? "mana_shield"
                       : e == "buff_berserker" ? "damage_boost"
                       : e == "heal_armor"     ? "armor_boost"
                                               : "shield";
    // The name is compared, not used: type comes from the spell, so a message cannot turn a shield
    // into a damage boost.
    if (rec::s(msg, "buff_type") != type) return _w.refuse(p, "spell", "a buff the spell does not give");
    const int64_t shielding = rules::skill_level(p.record.shielding_skill);
    // The ceiling for this caster. Its unit follows the buff: points for the shields, a fraction
    // for the mana shield.
    double most = 0.0;
    if (e == "buff_shield")
        most = rules::shield_points(p.record.level, shielding, s->base_per_level, s->bonus_per_skill_level);
    else if (e == "buff_mana_shield")
        most = rules::mana_shield_fraction(s->base_redirect, s->scale_per_level, s->max_redirect,
                                           magic_level(p));
    else if (e == "buff_berserker")
        most = rules::berserker_boost(s->base_boost, s->scale_per_level,
                                      rules::skill_level(p.record.weapon_skill));
    else if (e == "heal_armor")
        most = s->armor_buff;
    else
        most = rules::group_shield(p.max_hp, s->base_percent, s->scale_per_level, shielding);
    const double value = bounded(msg, "value", 0.0, std::max(0.0, most));
    const Seconds duration(bounded(msg, "duration", 0.0, std::max(0.0, s->duration)));
    // Only a note, without a return: a message asking for 500 where the spell gives 120 is
    // reported and still applied with 120.
    if (value < rec::f(msg, "value", 0.0)) _w.refuse(p, "spell", "buff above what the spell gives; capped");
    // The radius of the message counts for the group shield alone; the other buffs go to the
    // caster whatever it says.
    const std::vector<Player*> to = e == "buff_group_shield"
                                        ? allies_near(p, bounded(msg, "radius", 0.0, s->radius))
                                        : std::vector<Player*> { &p };
    for (Player* q : to)
        _buffs.apply(*q, type, value, duration, now);
}

// One message serves both parts, the heal for the others and the shield for the caster too. Each
// has its own ceiling, and the radius can only be made smaller than the spell's.
void Spells::on_aoe_heal_shield(Player& p, const Record& msg, TimePoint now) {
    const vandor::SpellConfig* s = effect_of(p, msg, { "aoe_heal_shield" }, now);
    if (!s) return;
    const int64_t most_heal =
        rules::heal_amount(p.max_hp, s->heal_percent, s->heal_scale_per_level, magic_level(p));
    const int64_t heal = int64_t(bounded(msg, "heal_amount", 0.0, double(std::max<int64_t>(0, most_heal))));
    // shield_percent is a fraction of the caster's own maximum: 0.2 with 500 points allows a
    // shield of 100, for each ally alike.
    const double shield =
        bounded(msg, "shield_amount", 0.0, std::max(0.0, double(p.max_hp) * s->shield_percent));
    const Seconds duration(bounded(msg, "shield_dur", 0.0, std::max(0.0, s->duration)));
    for (Player* q : allies_near(p, bounded(msg, "radius", 0.0, s->radius))) {
        if (q != &p) _combat.heal(*q, heal, true); // the caster healed itself with the cast
        // Less than one point would protect from nothing, so no buff is started.
        if (shield >= 1.0) _buffs.apply(*q, "shield", shield, duration, now);
    }
}

void Spells::on_heal_ally(Player& p, const Record& msg, TimePoint now) {
    // Looked up early but judged after effect_of, so a message without a matching cast is refused
    // for that reason first, whoever it names.
    auto it = _w.by_character.find(rec::i(msg, "target_id", 0));
    Player* q = it == _w.by_character.end() ? nullptr : it->second;
    const vandor::SpellConfig* s = effect_of(p, msg, { "targeted_heal" }, now);
    if (!s) return;
    if (!q || q == &p || q->zone != p.zone || q->dead) return _w.refuse(p, "spell", "no such ally here");
    // A spell without a range in its configuration reaches 7 tiles; the slack allows for movement
    // between the client's view and the server's.
    const double range = s->range > 0 ? s->range : 7.0;
    if (distance(p.x, p.y, q->x, q->y) > range + Combat::RANGE_SLACK)
        return _w.refuse(p, "spell", "ally out of range");
    // The ceiling takes the target's maximum points and the caster's magic level.
    const int64_t most =
        rules::heal_amount(q->max_hp, s->base_heal_percent, s->heal_scale_per_level, magic_level(p));
    _combat.heal(*q, int64_t(bounded(msg, "amount", 0.0, double(std::max<int64_t>(0, most)))), true);
}

void Spells::on_taunt(Player& p, const Record& msg, TimePoint now) {
    const vandor::SpellConfig* s = effect_of(p, msg, { "taunt" }, now);
    if (!s) return;
    // The spell's own values are capped as well, at 12 tiles and MAX_LASTING, so a large number in
    // the configuration does not pass either.
    _monsters.taunt(p, bounded(msg, "radius", 0.0, std::min(12.0, s->radius)),
                    Seconds(bounded(msg, "duration", 0.0, std::min(MAX_LASTING.count(), s->duration))), now);
}

// ---- Ground fires ----

void Spells::on_ground_dot(Player& p, const Record& msg, TimePoint now) {
    const vandor::SpellConfig* s = effect_of(p, msg, { "aoe_dot", "dot_aoe" }, now);
    if (!s) return;
    Zone& z = *p.zone;
    // Clamped as wide integers before they become int, with room for one step outside the grid. A
    // missing coordinate means the caster's tile.
    const int x = rec::clamp_int(rec::i(msg, "x", p.x), -1, vandor::MAX_GRID_SIDE);
    const int y = rec::clamp_int(rec::i(msg, "y", p.y), -1, vandor::MAX_GRID_SIDE);
    if (steps_between(x, y, p.x, p.y) > 1) return _w.refuse(p, "spell", "a fire away from its caster");
    GroundDot d;
    d.owner = p.id;
    d.x = x;
    d.y = y;
    // Whole tiles, rounded down: a spell radius of 3.7 allows 3, and MAX_DOT_RADIUS bounds it
    // further. burn walks the chunks of this radius on each tick, so the bound also limits its
    // work.
    d.radius = int(bounded(msg, "radius", 0.0, std::min(double(MAX_DOT_RADIUS), std::floor(s->radius))));
    d.tick_damage =
        int64_t(bounded(msg, "tick_dmg", 0.0, double(rules::magic_scaled(s->tick_damage, magic_level(p)))));
    d.element = s->element.empty() ? "fire" : s->element;
    // The largest of the three wins, so a message can slow a fire but not speed it up: with 1 s in
    // the spell, a request of 0.1 stays 1 and a request of 3 becomes 3. The floor of 0.5 also
    // keeps the loop in tick moving forward.
    d.interval = Seconds(std::max({ 0.5, s->tick_interval, bounded(msg, "tick_interval", 0.0, 10.0) }));
    const Seconds lasts(bounded(msg, "duration", 0.0, std::min(MAX_LASTING.count(), s->duration)));
    // The first burn comes one interval after placing. A fire that lasts less than its interval
    // ends without burning.
    d.next_tick = now + span(d.interval);
    d.until = now + span(lasts);
    // A caster keeps its newest few; a zone holds a bounded number.
    size_t own = 0;
    // The comparison adds 1 for a fire of this caster and 0 for another's.
    for (const GroundDot& o : z.dots)
        own += o.owner == p.id;
    if (own >= MAX_DOTS_PER_PLAYER) {
        // New fires are appended and erasing keeps the order, so the first match is the caster's
        // oldest.
        auto oldest =
            std::find_if(z.dots.begin(), z.dots.end(), [&](const GroundDot& o) { return o.owner == p.id; });
        z.dots.erase(oldest);
    }
    // Tested after the caster's own oldest is gone: in a zone full with 256, a caster that had
    // three there gets its new one, while a caster with fewer is refused.
    if (z.dots.size() >= MAX_DOTS_PER_ZONE) return _w.refuse(p, "spell", "too many fires here");
    z.dots.push_back(d);
    Record placed = Presence::dot_record(d, now);
    placed["type"] = "ground_dot_placed";
    placed["floor"] = z.wire_floor();
    _presence.to_watchers(z, d.x, d.y, make_frame(placed));
}

// Burns everything in the circle once. The owner is looked up anew by id because it may have left,
// died or changed zone since placing; the fire then goes on hurting monsters without an owner, but
// no players.
void Spells::burn(Zone& z, const GroundDot& d, TimePoint now) {
    auto it = _w.by_character.find(d.owner);
    Player* owner =
        it != _w.by_character.end() && it->second->zone == &z && !it->second->dead ? it->second : nullptr;
    std::vector<Monster*> monsters;
    std::vector<Player*> players;
    for (int cy = vandor::chunk_of_tile(d.y - d.radius); cy <= vandor::chunk_of_tile(d.y + d.radius); ++cy)
        for (int cx = vandor::chunk_of_tile(d.x - d.radius); cx <= vandor::chunk_of_tile(d.x + d.radius);
             ++cx)
            if (ChunkSlot* s = z.find_slot(cx, cy)) {
                for (Monster* m : s->monsters)
                    if (distance(m->x, m->y, d.x, d.y) <= d.radius + 1e-9) monsters.push_back(m);
                for (Player* q : s->players)
                    if (distance(q->x, q->y, d.x, d.y) <= d.radius + 1e-9) players.push_back(q);
            }
    // Collected first: a kill changes the lists being walked.
    for (Monster* m : monsters)
        _combat.hurt_monster(owner, z, *m, d.tick_damage, d.element, 0.0, now);
    if (!owner) return;
    // The right to attack is asked again for each player at each tick, since it can change while
    // the fire burns.
    for (Player* q : players)
        if (_combat.may_attack(*owner, *q, now))
            _combat.player_hits(*owner, *q, d.tick_damage, d.element, true, now);
}

// ---- Walls ----

void Spells::on_place_wall(Player& p, const Record& msg, TimePoint now) {
    const vandor::SpellConfig* s = effect_of(p, msg, { "wall" }, now);
    if (!s) return;
    Zone& z = *p.zone;
    // An odd count, a middle tile and the same number on both sides: widths 4 and 5 both allow 5
    // tiles, width 0 allows 1.
    const size_t most = size_t(2 * (std::max(0, s->wall_width) / 2) + 1);
    const Seconds lasts(bounded(msg, "duration", 0.0, std::min(MAX_LASTING.count(), s->duration)));
    Record placed = Record::array();
    for (const Record& t : rec::list(msg, "tiles")) {
        // Counts tiles that stood, not tiles asked for, so blocked ones do not shorten the wall as
        // long as the message names more. The zone's limit can end it early.
        if (placed.size() >= most || z.walls().size() >= MAX_WALLS_PER_ZONE) break;
        const bool pair = t.is_array() && t.size() >= 2;
        const int x = rec::clamp_int(pair ? rec::as_i(t[0]) : rec::i(t, "x", -1), -1, vandor::MAX_GRID_SIDE);
        const int y = rec::clamp_int(pair ? rec::as_i(t[1]) : rec::i(t, "y", -1), -1, vandor::MAX_GRID_SIDE);
        // Not on a creature, and never shutting anyone in from afar.
        if (steps_between(x, y, p.x, p.y) > WALL_REACH || !z.passable(x, y) || z.monster_at(x, y)) continue;
        // z.passable and z.monster_at do not settle whether a player stands here, so the players
        // of the tile's chunk are compared one by one.
        bool taken = false;
        if (const ChunkSlot* slot = z.find_slot(vandor::chunk_of_tile(x), vandor::chunk_of_tile(y)))
            for (const Player* q : slot->players)
                taken = taken || (q->x == x && q->y == y);
        // add_wall has the last word; a tile it rejects is not reported to the clients.
        if (taken || !z.add_wall({ x, y, now + span(lasts) })) continue;
        placed.push_back(Record::array({ x, y }));
    }
    // A wall with some tiles missing is kept and announced with those that stood; only an empty
    // one is refused.
    if (placed.empty()) return _w.refuse(p, "spell", "no wall tile could stand");
    _presence.to_watchers(z, p.x, p.y,
                          make_frame(Record { { "type", "wall_placed" },
                                              { "tiles", std::move(placed) },
                                              { "duration", lasts.count() },
                                              { "floor", z.wire_floor() } }));
}

// ---- zone_effect ----

void Spells::on_zone_effect(Player& p, const Record& msg, TimePoint now) {
    const std::string kind = rec::s(msg, "kind");
    auto k = std::find_if(EFFECT_KINDS.begin(), EFFECT_KINDS.end(),
                          [&](const EffectKind& e) { return e.kind == kind; });
    // An unknown kind is refused before the rate allowance is touched.
    if (k == EFFECT_KINDS.end()) return _w.refuse(p, "effect", "an effect kind clients do not send");
    if (!p.effects.take(now)) return _w.refuse(p, "effect", "too many effects");
    // Built from nothing instead of copied, so a field the kind does not list never reaches other
    // clients.
    Record out { { "type", "zone_effect" }, { "kind", kind } };
    for (std::string_view field : k->fields)
        if (!field.empty()) copy_field(msg, field, p, out);
    out["floor"] = p.zone->wire_floor();
    _presence.to_watchers(*p.zone, p.x, p.y, make_frame(out), &p);
}

// ---- The tick ----

void Spells::tick(TimePoint now) {
    for (auto& [id, zp] : _w.zones) {
        Zone& z = *zp;
        // Fires may be added while one burns (never within burn itself); walk by index.
        for (size_t i = 0; i < z.dots.size(); ++i) {
            // Catches up when ticks come late. A fire placed at 0 s with interval 1 and end 3,
            // looked at after 2.5 s, burns for 1 and 2; at 3.2 s it burns for 3, since a burn due
            // exactly at the end still counts, and is then erased.
            while (z.dots[i].next_tick <= now && z.dots[i].next_tick <= z.dots[i].until) {
                // Moved on before the burn, and the burn gets a copy, so it holds no reference
                // into a vector whose storage can move.
                z.dots[i].next_tick += span(z.dots[i].interval);
                const GroundDot d = z.dots[i];
                burn(z, d, now);
            }
        }
        // After the burning, or the last burn of a fire that ended since the previous tick would
        // be lost.
        std::erase_if(z.dots, [&](const GroundDot& d) { return d.until <= now; });
        if (z.walls().empty()) continue;
        // Gathered first because remove_wall changes the container that the loop above walks.
        std::vector<std::pair<int, int>> ended;
        for (const auto& [key, w] : z.walls())
            if (w.until <= now) ended.push_back({ w.x, w.y });
        for (auto [x, y] : ended) {
            z.remove_wall(x, y);
            _presence.to_watchers(
                z, x, y,
                make_frame(Record {
                    { "type", "wall_removed" }, { "x", x }, { "y", y }, { "floor", z.wire_floor() } }));
        }
    }
}

} // namespace server::world
