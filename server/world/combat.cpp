/*
 * Decides what an attack message from a client may do, and carries out hits, healing, experience,
 * deaths and skulls. A message is checked for target, reach and cooldown or cast, and its claimed
 * damage is cut to a cap computed here. The result goes to hurt_monster, or through player_hits to
 * take_hit, which monster attacks use as well; whoever falls to zero points is passed on to
 * kill_monster or kill_player. tick drives what depends on time alone: regeneration, skill
 * updates, the end of skulls and the removal of old bodies.
 */
#include "server/world/combat.hpp"

#include "common/chunk_codec.hpp"
#include "common/combat_rules.hpp"

#include <algorithm>
#include <cmath>

namespace server::world {
namespace {

namespace rec = engine::rec;
namespace rules = vandor::combat;

// Counters, experience and gold stay well inside what a double carries exactly.
constexpr int64_t MAX_COUNTER = int64_t { 1 } << 50;
// Targets one area spell may reach.
constexpr size_t MAX_SPELL_TARGETS = 64;

// Straight-line distance, so a diagonal neighbour is about 1.41 away, not 1.
double distance(int ax, int ay, int bx, int by) { return std::hypot(double(ax - bx), double(ay - by)); }

// A spell whose effect is not named here is refused by spell_attack as an attack on a monster.
bool hurts_monsters(std::string_view effect) {
    return effect == "aoe_damage" || effect == "aoe_stun" || effect == "aoe_dot" ||
           effect == "targeted_damage" || effect == "targeted_damage_purge" ||
           effect == "targeted_damage_mark";
}

// A purge reaches a player through its own message (pvp_purge).
bool hurts_players(std::string_view effect) {
    return hurts_monsters(effect) && effect != "targeted_damage_purge";
}

bool contains(const std::vector<int64_t>& v, int64_t id) {
    return std::find(v.begin(), v.end(), id) != v.end();
}

// Brings a duration into 0 to 3600 seconds; NaN and infinity become 0, so the cast in span stays
// within range.
Seconds secs(double s) { return Seconds(std::isfinite(s) ? std::clamp(s, 0.0, 3600.0) : 0.0); }

// Seconds carry a double; the cast makes the sum with a TimePoint storable as a TimePoint again.
WorldClock::duration span(Seconds s) { return std::chrono::duration_cast<WorldClock::duration>(s); }

Record points(const Player& p) {
    return Record { { "type", "hp_correction" }, { "id", p.id }, { "hp", p.hp },
                    { "max_hp", p.max_hp },      { "mp", p.mp }, { "max_mp", p.max_mp } };
}

// A player's health bar as the others see it: a state (a newer one supersedes it).
Frame health_bar(const Player& p) {
    return state_frame(
        Aspect::Health, player_entity(p.id),
        Record { { "type", "player_hp_changed" }, { "id", p.id }, { "hp", p.hp }, { "max_hp", p.max_hp } });
}

} // namespace

// ---- What the client's model allows ----

std::string_view Combat::attack_kind(const vandor::ClassConfig* c) {
    // No class counts as melee. The attack handlers compare this word with the message's `source`,
    // so the spellings must match what clients send.
    if (c && c->is_ranged()) return "ranged";
    if (c && c->is_magic()) return "magic";
    return "melee";
}

// Ranged and magic classes have a fixed reach whatever they wear; only melee takes it from the
// equipment.
double Combat::attack_range(const Player& p) const {
    const ClassInfo* cls = _w.classes.find(p.record.class_key);
    const std::string_view kind = attack_kind(cls ? &cls->config : nullptr);
    if (kind == "ranged") return 7.0;
    if (kind == "magic") return 6.0;
    return _inventory.totals(p.record).weapon_range;
}

// The most a basic attack may deal with the present level, equipment and skills. The handlers cut
// a higher claim down to it.
int64_t Combat::attack_cap(const Player& p, TimePoint now) const {
    const ClassInfo* cls = _w.classes.find(p.record.class_key);
    const int64_t base_damage =
        rules::player_damage(cls ? cls->base_damage : 5, cls ? cls->damage_per_level : 0, p.record.level);
    const EquipTotals t = _inventory.totals(p.record);
    const std::string_view kind = attack_kind(cls ? &cls->config : nullptr);
    int64_t dmg = 0;
    if (kind == "ranged") {
        dmg = rules::ranged_damage(base_damage, t.weapon_damage, t.damage_bonus,
                                   rules::skill_level(p.record.distance_skill));
    } else if (kind == "magic") {
        dmg = rules::magic_damage(base_damage, t.weapon_damage, t.damage_bonus);
    } else {
        // Only melee counts damage_boost; the two branches above leave it out.
        const Buff* boost = p.buff("damage_boost", now);
        dmg = rules::melee_damage(base_damage, t.weapon_damage, t.damage_bonus,
                                  rules::skill_level(p.record.weapon_skill), boost ? boost->value : 0.0);
    }
    // With a crit bonus worn the cap allows for a critical on every attack, so 40 becomes 80; the
    // size of the bonus plays no part.
    return std::max<int64_t>(0, t.crit_bonus > 0 ? dmg * 2 : dmg);
}

int64_t Combat::spell_cap(const Player& p, const vandor::SpellConfig& s) const {
    return std::max<int64_t>(0, rules::magic_scaled(s.damage, rules::skill_level(p.record.magic_skill)));
}

// Both must be alive, in the same zone and outside its protection zone. Only the target's
// protected_until counts: an attacker still under protection may strike, and the handlers then end
// that protection.
bool Combat::may_attack(const Player& p, const Player& q, TimePoint now) const {
    return &p != &q && !p.dead && !q.dead && p.zone && p.zone == q.zone && !p.zone->in_pz(p.x, p.y) &&
           !q.zone->in_pz(q.x, q.y) && now >= q.protected_until;
}

// ---- Attacks the clients send ----

const vandor::SpellConfig* Combat::spell_attack(Player& p, const Record& msg, int64_t target, bool player,
                                                double dist, TimePoint now, std::string_view effect) {
    // Finds the spell behind a hit and books the target on the cast, or refuses and returns null.
    // Spell hits do not draw on p.attacks; the hit lists of the cast limit them instead.
    const vandor::SpellConfig* spell = p.cast_of(rec::s(msg, "spell_key"), now);
    if (!spell) {
        _w.refuse(p, "attack", "a spell attack without that spell cast");
        return nullptr;
    }
    // A caller that names an effect accepts that one alone. This is how on_pvp_purge gets through
    // with an effect that hurts_players turns down.
    const bool hurts = !effect.empty() ? spell->effect == effect
                       : player        ? hurts_players(spell->effect)
                                       : hurts_monsters(spell->effect);
    if (!hurts) {
        _w.refuse(p, "attack", "the spell does not hurt that");
        return nullptr;
    }
    const bool targeted = spell->needs_enemy_target();
    // A targeted spell without a range of its own reaches 8. An area spell is measured by its
    // radius from where the caster stands now.
    const double reach = targeted ? (spell->range > 0 ? spell->range : 8.0) : spell->radius;
    if (dist > reach + RANGE_SLACK) {
        _w.refuse(p, "attack", "spell target out of reach");
        return nullptr;
    }
    std::vector<int64_t>& hit = player ? p.cast.players_hit : p.cast.monsters_hit;
    // A targeted spell gets one hit in all, counted over both lists. An area spell may hit each
    // target once per cast, and up to MAX_SPELL_TARGETS in each list.
    if ((targeted && !(p.cast.players_hit.empty() && p.cast.monsters_hit.empty())) || contains(hit, target) ||
        hit.size() >= MAX_SPELL_TARGETS) {
        _w.refuse(p, "attack", "the spell has hit that already");
        return nullptr;
    }
    // Booked after the last check, so a refused hit does not use up the target.
    hit.push_back(target);
    return spell;
}

void Combat::on_monster_attack(Player& p, const Record& msg, TimePoint now) {
    const int64_t claimed = rec::i(msg, "damage", 0);
    const std::string source = rec::s(msg, "source", "melee");
    // The player must be in a zone when this is called.
    Zone& z = *p.zone;
    Monster* m = z.monster(rec::i(msg, "monster_id", -1));
    if (claimed < 0) return _w.refuse(p, "attack", "negative damage");
    if (!m || !m->alive) return _w.refuse(p, "attack", "no such monster on this floor");
    if (z.in_pz(p.x, p.y)) return _w.refuse(p, "attack", "attack from a protection zone");
    const double dist = distance(p.x, p.y, m->x, m->y);

    int64_t cap = 0;
    std::string element;
    double penetration = 0.0;
    if (source == "spell") {
        const vandor::SpellConfig* s = spell_attack(p, msg, m->id, false, dist, now);
        if (!s) return;
        cap = spell_cap(p, *s);
        element = s->element.empty() ? "magic" : s->element;
        // The lower of claim and spell counts, so a message can ask for less penetration than the
        // spell has but not more; a missing field gives 0.
        penetration =
            std::clamp(std::min(rec::f(msg, "resist_penetration", 0.0), s->resist_penetration), 0.0, 1.0);
        // What the spell puts on the monster, never more than the spell itself does.
        if (s->effect == "targeted_damage" && s->slow_percent > 0) {
            const double pct =
                std::clamp(double(rec::i(msg, "slow_percent", 0)), 0.0, double(s->slow_percent));
            // Percent becomes a fraction, and 90 is the ceiling, so a slowed monster keeps a tenth
            // of its pace. A claim of 40 for a spell of 30 gives 0.30; 95 for a spell of 95 gives
            // 0.90.
            m->slow = std::min(pct, 90.0) / 100.0;
            m->slowed_until = now + span(secs(std::min(rec::f(msg, "slow_duration", 0.0), s->slow_duration)));
        }
        if (s->effect == "targeted_damage_mark") {
            m->mark = std::clamp(std::min(rec::f(msg, "mark_bonus", 0.0), s->mark_bonus), 0.0, 1.0);
            m->marked_until = now + span(secs(std::min(rec::f(msg, "mark_duration", 0.0), s->mark_duration)));
        }
        if (s->effect == "aoe_stun")
            m->stunned_until =
                now + span(secs(std::min(rec::f(msg, "stun_duration", 0.0), s->stun_duration)));
    } else {
        const ClassInfo* cls = _w.classes.find(p.record.class_key);
        // Past this check `source` is one of "ranged", "magic" and "melee", which the choices of
        // element and skill below rely on.
        if (source != attack_kind(cls ? &cls->config : nullptr))
            return _w.refuse(p, "attack", "an attack the class does not make");
        if (dist > attack_range(p) + RANGE_SLACK) return _w.refuse(p, "attack", "monster out of range");
        // The cooldown is drawn on after the range check, so an attack out of range costs nothing.
        if (!p.attacks.take(now, ATTACK_COST))
            return _w.refuse(p, "attack", "attack faster than the cooldown");
        cap = attack_cap(p, now);
        element = source == "magic" ? "magic" : "physical";
        // Trained after the cap was taken, so the point gained counts from the next attack on.
        // Spell hits train nothing here.
        train(p, source == "ranged" ? Skill::Distance : source == "magic" ? Skill::Magic : Skill::Weapon, 1);
    }
    // A claim that is too high is reported but still lands: 500 against a cap of 120 hits for 120.
    if (claimed > cap) _w.refuse(p, "attack", "damage above what the character can deal; capped");
    p.protected_until = {}; // who fights is no longer protected
    hurt_monster(&p, z, *m, std::min(claimed, cap), element, penetration, now);
}

void Combat::on_pvp_attack(Player& p, const Record& msg, TimePoint now) {
    const int64_t claimed = rec::i(msg, "damage", 0);
    const std::string source = rec::s(msg, "source", "melee");
    // The target is named by character id; an unknown id ends in the same refusal as a player in
    // another zone.
    auto it = _w.by_character.find(rec::i(msg, "target_id", 0));
    Player* v = it == _w.by_character.end() ? nullptr : it->second;
    if (claimed < 0) return _w.refuse(p, "pvp", "negative damage");
    if (!v || v->zone != p.zone) return _w.refuse(p, "pvp", "no such player on this floor");
    if (!may_attack(p, *v, now)) return _w.refuse(p, "pvp", "that player cannot be attacked now");
    const double dist = distance(p.x, p.y, v->x, v->y);

    int64_t cap = 0;
    std::string element;
    if (source == "spell") {
        const vandor::SpellConfig* s = spell_attack(p, msg, v->id, true, dist, now);
        if (!s) return;
        cap = spell_cap(p, *s);
        element = s->element.empty() ? "magic" : s->element;
        if (s->effect == "aoe_stun") {
            const Seconds stun = secs(std::min(rec::f(msg, "stun_duration", 0.0), s->stun_duration));
            // A stun of no length is neither set nor sent, so it cannot cut short one that is
            // still running. If the hit below kills, kill_player clears the stun again.
            if (stun.count() > 0) {
                v->stunned_until = now + span(stun);
                _w.send(*v, Record { { "type", "pvp_stun" }, { "duration", stun.count() } });
            }
        }
    } else {
        const ClassInfo* cls = _w.classes.find(p.record.class_key);
        if (source != attack_kind(cls ? &cls->config : nullptr))
            return _w.refuse(p, "pvp", "an attack the class does not make");
        if (dist > attack_range(p) + RANGE_SLACK) return _w.refuse(p, "pvp", "player out of range");
        // As with monsters, asked after the other refusals so that a refused attack leaves the
        // cooldown alone.
        if (!p.attacks.take(now, ATTACK_COST)) return _w.refuse(p, "pvp", "attack faster than the cooldown");
        cap = attack_cap(p, now);
        element = source == "magic" ? "magic" : "physical";
        train(p, source == "ranged" ? Skill::Distance : source == "magic" ? Skill::Magic : Skill::Weapon, 1);
    }
    if (claimed > cap) _w.refuse(p, "pvp", "damage above what the character can deal; capped");
    // Done once nothing can refuse the attack any more: attacking gives up the attacker's own
    // protection.
    p.protected_until = {};
    player_hits(p, *v, std::min(claimed, cap), element, false, now);
}

void Combat::on_pvp_purge(Player& p, const Record& msg, TimePoint now) {
    const int64_t claimed = rec::i(msg, "damage", 0);
    auto it = _w.by_character.find(rec::i(msg, "target_id", 0));
    Player* v = it == _w.by_character.end() ? nullptr : it->second;
    if (claimed < 0) return _w.refuse(p, "pvp", "negative damage");
    if (!v || v->zone != p.zone) return _w.refuse(p, "pvp", "no such player on this floor");
    if (!may_attack(p, *v, now)) return _w.refuse(p, "pvp", "that player cannot be attacked now");
    // Naming the effect restricts this message to purge spells; the cast, reach and one-hit rules
    // are the same as for other spells.
    const vandor::SpellConfig* s =
        spell_attack(p, msg, v->id, true, distance(p.x, p.y, v->x, v->y), now, "targeted_damage_purge");
    if (!s) return;
    const int64_t cap = spell_cap(p, *s);
    if (claimed > cap) _w.refuse(p, "pvp", "damage above what the character can deal; capped");
    p.protected_until = {};
    player_hits(p, *v, std::min(claimed, cap), s->element.empty() ? "holy" : s->element, false, now);
    // The purge follows the hit, so a shield about to be taken still absorbs this damage. A victim
    // that died has no buffs left, as kill_player cleared them.
    if (!v->dead) _buffs.purge_one(*v, now);
}

void Combat::on_hp_update(Player& p, const Record& msg, TimePoint now) {
    // The client reports what it holds after a heal it applied itself. The server has applied the
    // same heal (it saw the spell) and holds the truth: where they differ the client is put right.
    if (!p.hp_reports.take(now)) return _w.refuse(p, "hp", "too many reports");
    // A missing field falls back to the server's own value and so counts as no difference.
    const int64_t hp = rec::i(msg, "hp", p.hp);
    const int64_t mp = rec::i(msg, "mp", p.mp);
    if (hp == p.hp && mp == p.mp) return;
    // A report that is too low is only corrected; one that is too high is also passed to refuse.
    // Neither changes the points held here.
    if (hp > p.hp || mp > p.mp) _w.refuse(p, "hp", "reported points above what the server holds");
    correct_points(p);
}

// ---- Hits ----

Combat::Taken Combat::take_hit(Player& v, int64_t raw, std::string_view element, TimePoint now) {
    // Takes a hit through the defences in a fixed order: armour and block or fire resistance,
    // armor_boost, shield, mana shield, then hit points. It changes the victim's points but does
    // not report the hit or handle a death; the callers do both, reading the returned parts.
    Taken t;
    if (raw <= 0 || v.dead) return t;
    const EquipTotals eq = _inventory.totals(v.record);
    double dmg = double(raw);
    if (element == "physical") {
        // Armour has diminishing effect and never stops a hit entirely: 100 damage becomes 50 at
        // armour 100 and 25 at armour 300.
        dmg = dmg * 100.0 / double(100 + std::max<int64_t>(0, eq.armor));
        // Block is the chance in percent to halve what armour let through, not a reduction by that
        // percent.
        if (_w.chance(double(std::clamp<int64_t>(eq.block, 0, MAX_BLOCK)) / 100.0)) dmg /= 2.0;
    } else if (element == "fire") {
        dmg *= 1.0 - double(std::clamp<int64_t>(eq.fire_resist, 0, MAX_RESIST)) / 100.0;
    }
    if (const Buff* armor = v.buff("armor_boost", now)) dmg *= 1.0 - std::clamp(armor->value, 0.0, 0.8);
    // Whatever the reductions above, at least 1 point goes on to the shields.
    int64_t d = std::max<int64_t>(1, std::llround(dmg));
    if (Buff* shield = v.buff("shield", now)) {
        t.shield_hit = true;
        // Only whole points of the shield absorb. With 30.5 left against 40 damage it takes 30,
        // keeps 0.5 and lets 10 through.
        t.shield = std::min<int64_t>(d, std::max<int64_t>(0, int64_t(shield->value)));
        shield->value = std::max(0.0, shield->value - double(t.shield));
        t.shield_left = shield->value;
        d -= t.shield;
        // Less than one point can absorb nothing more, so the buff ends now. `shield` points into
        // the buff list and must not be used after this; shield_left was copied before.
        if (shield->value < 1.0) _buffs.remove(v, "shield");
    }
    if (const Buff* ms = v.buff("mana_shield", now); ms && d > 0) {
        // Mana pays its share only as far as it lasts. With 10 damage, a value of 0.5 and 3 mana,
        // mana pays 3 and 7 stay for the hit points.
        t.mana = std::min<int64_t>(v.mp, int64_t(double(d) * std::clamp(ms->value, 0.0, 1.0)));
        v.mp -= t.mana;
        d -= t.mana;
    }
    // Limited to the points left, so hp stops at exactly 0, which the callers test for, and the
    // reported damage is what was really lost.
    t.damage = std::min(d, v.hp);
    v.hp -= t.damage;
    return t;
}

void Combat::hurt_monster(Player* by, Zone& z, Monster& m, int64_t damage, std::string_view element,
                          double penetration, TimePoint now) {
    if (!m.alive) return;
    // A multiplier: 1.0 takes the full damage, less resists, more is a weakness.
    double mult = m.config->resistance(element);
    // Penetration closes part of the gap up to 1.0: 0.4 with penetration 0.5 becomes 0.7. A
    // weakness above 1.0 is left as it is.
    if (penetration > 0 && mult < 1.0) mult += (1.0 - mult) * penetration;
    if (m.mark > 0 && now < m.marked_until) {
        mult *= 1.0 + m.mark;
        m.mark = 0; // the mark is for the next hit
    }
    // The fraction is cut off, so a strongly resisted hit can deal 0; it is still announced below.
    const int64_t dealt = std::max<int64_t>(0, int64_t(double(damage) * std::max(0.0, mult)));
    m.hp = std::max<int64_t>(0, m.hp - dealt);
    // A hit with its damage number is an event (never dropped); its health bar comes with it.
    _presence.to_watchers(z, m.x, m.y,
                          event_frame(monster_entity(m.id), Record { { "type", "monster_hp" },
                                                                     { "id", m.id },
                                                                     { "hp", m.hp },
                                                                     { "max_hp", m.max_hp },
                                                                     { "dmg", dealt },
                                                                     { "attacker", by ? by->id : 0 } }));
    // The return keeps a dead monster from being set chasing below.
    if (m.hp == 0) return kill_monster(by, z, m, now);
    // Whoever hurts a monster that is not after someone becomes its target.
    if (by && (m.mode != MonsterMode::Chase || m.target == 0)) {
        // The old path led elsewhere, so it is dropped, and the next decision is brought forward
        // to now unless it is already due. A monster chasing someone keeps its target, whoever
        // else hits it.
        m.mode = MonsterMode::Chase;
        m.target = by->id;
        m.path.clear();
        m.next_think = std::min(m.next_think, now);
    }
}

void Combat::kill_monster(Player* by, Zone& z, Monster& m, TimePoint now) {
    _presence.monster_removed(z, m, true);
    m.alive = false;
    m.mode = MonsterMode::Idle;
    m.target = 0;
    m.path.clear();
    // The Monster object stays in place, marked dead, with the return time taken from its spawn.
    m.respawn_at = now + span(z.spawns[m.spawn].respawn);
    // A death without a killer gives no experience, gold or loot.
    if (!by) return;
    auto counted = by->kills.find(m.type()); // the killer's quests count it
    if (counted == by->kills.end()) counted = by->kills.emplace(std::string(m.type()), 0).first;
    ++counted->second;
    const vandor::MonsterConfig& cfg = *m.config;
    const int64_t xp = std::clamp<int64_t>(cfg.xp, 0, MAX_COUNTER);
    // The killer alone gets the gold; the parties are told the amount along with the experience.
    const int64_t gold = std::clamp<int64_t>(_w.roll(cfg.gold_min, cfg.gold_max), 0, MAX_COUNTER);
    by->record.gold = std::min(Ledger::MAX_GOLD, by->record.gold + gold);
    // The killer comes first whatever the shares are, since its gold has changed and must be in
    // the commit.
    std::vector<Player*> gainers { by };
    for (auto [member, part] : _parties.share_kill_xp(*by, xp, m.x, m.y, gold)) {
        gain_xp(*member, part);
        gainers.push_back(member);
    }
    // The gold and the shares are written at once: a save never carries gold.
    _ledger.commit(gainers, false, {});
    for (const vandor::LootEntry& l : cfg.loot_table) {
        // Each entry is rolled on its own, so one kill may drop several things or none. A name the
        // catalogue does not know is skipped.
        if (!_w.chance(l.chance)) continue;
        if (const ItemInfo* info = _w.content->item_by_name(rec::s(l.item, "name")))
            _items.drop(z, m.x, m.y,
                        catalogue_item(*info, std::clamp<int64_t>(rec::i(l.item, "quantity", 0), 0, 100)));
    }
}

void Combat::monster_hits(Zone& z, Monster& m, Player& target, int64_t raw, TimePoint now) {
    const std::string& element = m.config->attack_element;
    const Taken t = take_hit(target, raw, element, now);
    // Shielding grows with each monster attack taken while a shield is worn, even if the attack
    // did no damage. Hits from players do not train it.
    if (_inventory.totals(target.record).shield) train(target, Skill::Shielding, 1);
    Record others { { "type", "monster_attack" }, { "monster_id", m.id },     { "target_id", target.id },
                    { "damage", t.damage },       { "hp", target.hp },        { "max_hp", target.max_hp },
                    { "mtype", m.type() },        { "element", element },     { "shield_dmg", t.shield },
                    { "mana_dmg", t.mana },       { "floor", z.wire_floor() } };
    // The victim gets a copy with its remaining shield and mana, which the others are not told.
    Record own = others;
    if (t.shield_hit) own["shield_remain"] = t.shield_left;
    if (t.mana > 0) own["mp"] = target.mp;
    _presence.to_self_and_watchers(target, own, others);
    // Comes after the message, so the hit is sent before the death it causes.
    if (target.hp == 0) kill_player(target, nullptr, &m, now);
}

void Combat::player_hits(Player& by, Player& v, int64_t damage, std::string_view element, bool dot,
                         TimePoint now) {
    // Booked before the damage, so even a hit of 0 brings the lock and the skull, and a white
    // skull is set before any red one the kill may bring.
    aggression(by, v, now);
    const Taken t = take_hit(v, damage, element, now);
    if (dot) {
        // A tick of lasting damage goes out as one message for all who see the victim, without the
        // shield and mana parts.
        _presence.to_watchers(*v.zone, v.x, v.y,
                              make_frame(Record { { "type", "dot_tick" },
                                                  { "target_id", v.id },
                                                  { "damage", t.damage },
                                                  { "hp", v.hp },
                                                  { "max_hp", v.max_hp },
                                                  { "element", element },
                                                  { "floor", v.zone->wire_floor() } }));
    } else {
        Record others { { "type", "pvp_hit" },      { "attacker_id", by.id }, { "victim_id", v.id },
                        { "damage", t.damage },     { "hp", v.hp },           { "max_hp", v.max_hp },
                        { "shield_dmg", t.shield }, { "mana_dmg", t.mana } };
        Record own = others;
        if (t.shield_hit) own["shield_remain"] = t.shield_left;
        if (t.mana > 0) own["mp"] = v.mp;
        _presence.to_self_and_watchers(v, own, others);
        const uint64_t chunk = cell_key(vandor::chunk_of_tile(v.x), vandor::chunk_of_tile(v.y));
        // An attacker who does not watch the victim's chunk is sent the hit directly; for one who
        // does, this would be a second copy.
        if (!by.watches(chunk)) _w.send(by, others);
    }
    if (v.hp == 0) kill_player(v, &by, nullptr, now);
}

// ---- Points and progress ----

void Combat::correct_points(Player& p) { _w.send(p, points(p)); }

void Combat::heal(Player& p, int64_t amount, bool tell_self) {
    if (p.dead || amount <= 0) return;
    const int64_t before = p.hp;
    p.hp = std::min(p.max_hp, p.hp + amount);
    if (tell_self) correct_points(p);
    // Others are sent the bar only if it moved: a heal at full health stays between server and
    // player.
    if (p.hp != before) _presence.to_watchers(*p.zone, p.x, p.y, health_bar(p), &p);
}

void Combat::gain_xp(Player& p, int64_t amount) {
    CharacterRecord& c = p.record;
    // xp counts progress within the level, not a lifetime total. With 90 held, 100 needed and 30
    // gained, the level rises and 20 remain. The loop covers several levels in one gain; at level
    // 1000 experience just piles up to MAX_COUNTER.
    c.xp = std::min(MAX_COUNTER, c.xp + std::max<int64_t>(0, amount));
    bool up = false;
    while (c.xp >= rules::xp_to_next_level(c.level) && c.level < 1000) {
        c.xp -= rules::xp_to_next_level(c.level);
        ++c.level;
        up = true;
    }
    if (!up) return;
    // The client fills its points at a level-up; so does the server.
    _inventory.refresh(p, false);
    p.hp = p.max_hp;
    p.mp = p.max_mp;
}

void Combat::train(Player& p, Skill s, int64_t amount) {
    // Points at the one counter to raise, so the limit below is written once for all four.
    int64_t* counter = s == Skill::Weapon      ? &p.record.weapon_skill
                       : s == Skill::Shielding ? &p.record.shielding_skill
                       : s == Skill::Magic     ? &p.record.magic_skill
                                               : &p.record.distance_skill;
    *counter = std::min(MAX_COUNTER, *counter + std::max<int64_t>(0, amount));
    // Only marks the change; tick sends the new values, many gains in one message.
    p.skills_changed = true;
}

void Combat::regenerate(Player& p, TimePoint) {
    if (p.dead || (p.hp >= p.max_hp && p.mp >= p.max_mp)) return;
    const EquipTotals t = _inventory.totals(p.record);
    const double every = REGEN_EVERY.count();
    // One percent of the maximum and at least 1, plus the equipment's rate times the interval, cut
    // to whole points: a max_hp of 350 gives 3 before equipment. Mana below gets two percent.
    const int64_t hp_gain = std::max<int64_t>(1, p.max_hp / 100) + int64_t(double(t.hp_regen) * every);
    const int64_t mp_gain = std::max<int64_t>(1, p.max_mp / 50) + int64_t(double(t.mp_regen) * every);
    const int64_t hp_before = p.hp;
    p.hp = std::min(p.max_hp, p.hp + hp_gain);
    p.mp = std::min(p.max_mp, p.mp + mp_gain);
    correct_points(p);
    if (p.hp != hp_before) _presence.to_watchers(*p.zone, p.x, p.y, health_bar(p), &p);
}

// ---- Deaths ----

void Combat::kill_player(Player& v, Player* killer, const Monster* monster, TimePoint now) {
    // Makes a second call for the same death harmless, so drops and penalties happen once.
    if (v.dead) return;
    // The mark held at the moment of death decides both the drop and whether the kill was a crime.
    const int skull = v.skull;
    v.dead = true;
    v.hp = 0;
    v.stunned_until = {};
    // Forgets the running cast, so no further hit can be claimed from it.
    v.cast = {};
    _buffs.clear(v);

    // A red skull drops in full whoever the killer is. A white one drops only when a player
    // killed, and without a skull nothing drops.
    const bool full_drop = skull == SKULL_RED;
    const bool dropped = full_drop || (killer && skull == SKULL_WHITE);
    if (dropped) {
        Zone& z = *v.zone;
        std::vector<int64_t> on_ground;
        for (Record& item : _inventory.take_all(v, full_drop))
            if (const int64_t id = _items.drop(z, v.x, v.y, std::move(item))) on_ground.push_back(id);
        _inventory.refresh(v, false);
        v.hp = 0; // the maxima were counted again without what was worn
        // Written at once, or the lost things would come back with the next entry.
        _ledger.commit({ &v }, false, {}, {}, [this, &z, on_ground] {
            for (int64_t id : on_ground)
                _items.remove(z, id);
        });
    }
    // Costs a tenth of what the level needs but never a level: with 1000 needed and 60 held, 0
    // remain.
    v.record.xp = std::max<int64_t>(0, v.record.xp - rules::xp_to_next_level(v.record.level) / 10);

    Zone& z = *v.zone;
    // Bodies are added at the end, so the front one is the oldest and makes room.
    if (z.bodies.size() >= MAX_BODIES) z.bodies.erase(z.bodies.begin());
    z.bodies.push_back({ v.record.class_key, v.x, v.y, now + span(BODY_STAYS) });

    // A monster's kill ends here: no feed and no count against anyone.
    if (monster) {
        _w.send(v, Record { { "type", "player_killed_by_monster" },
                            { "monster", monster->config->display_name() },
                            { "x", v.x },
                            { "y", v.y },
                            { "items_dropped", dropped },
                            { "full_drop", full_drop } });
        return;
    }
    if (!killer) return;
    _w.send(v, Record { { "type", "pvp_killed" },
                        { "attacker", killer->name() },
                        { "x", v.x },
                        { "y", v.y },
                        { "items_dropped", dropped },
                        { "full_drop", full_drop } });
    // The feed goes to those who could see the fall, not to the whole map.
    _presence.to_watchers(
        z, v.x, v.y,
        make_frame(
            Record { { "type", "pvp_kill_feed" }, { "killer", killer->name() }, { "victim", v.name() } }));
    // Told of each kill by a player, before the return below sorts out victims with a skull.
    _flags.pvp_kill(*killer, v, WorldState::unix_ms_now());
    if (skull != SKULL_NONE) return; // a marked player's death is no crime
    const int64_t unix_now = WorldState::unix_now();
    auto& kills = killer->unjust_kills;
    // Old kills go before the new one is added, so the count tested below covers only the window
    // that ends now.
    std::erase_if(kills, [&](int64_t t) { return t < unix_now - KILL_WINDOW_S; });
    kills.push_back(unix_now);
    if (kills.size() > PvpState::MAX_KILLS) kills.erase(kills.begin());
    if (kills.size() >= RED_SKULL_KILLS) {
        // Each further unjust kill while the count is high enough starts the full time again.
        // set_skull stays silent if the skull is already red, so the timers are sent separately.
        killer->red_skull_until = now + span(RED_SKULL);
        set_skull(*killer, SKULL_RED);
        send_timers(*killer, now);
    }
}

// ---- Skulls ----

void Combat::aggression(Player& p, const Player& q, TimePoint now) {
    // Any attack on a player renews the lock, even one on a marked player; only the white skull
    // depends on the victim having none.
    p.pz_lock_until = now + span(PZ_LOCK);
    if (q.skull == SKULL_NONE) {
        // max keeps a later end already set. A red skull is not lowered to white, but the white
        // time still runs beneath it and shows once the red one ends.
        p.white_skull_until = std::max(p.white_skull_until, now + span(WHITE_SKULL));
        if (p.skull == SKULL_NONE) set_skull(p, SKULL_WHITE);
    }
    send_timers(p, now);
}

void Combat::set_skull(Player& p, int skull) {
    // Setting the same skull again sends nothing, so callers need not check first.
    if (p.skull == skull) return;
    p.skull = skull;
    _presence.to_watchers(
        *p.zone, p.x, p.y,
        make_frame(Record { { "type", "skull_update" }, { "id", p.id }, { "skull", skull } }));
}

void Combat::send_timers(Player& p, TimePoint now) {
    // Converted with the same `now` the deadlines were set from, so the client gets unix times
    // instead of world clock points.
    _w.send(p, Record { { "type", "status_timers_update" },
                        { "pz_lock_until", WorldState::unix_at(p.pz_lock_until, now) },
                        { "white_skull_until", WorldState::unix_at(p.white_skull_until, now) },
                        { "red_skull_until", WorldState::unix_at(p.red_skull_until, now) } });
}

void Combat::expire_skulls(Player& p, TimePoint now) {
    // Red outranks white: when red ends and white time is left, the player turns white, not clean.
    const int want = now < p.red_skull_until     ? SKULL_RED
                     : now < p.white_skull_until ? SKULL_WHITE
                                                 : SKULL_NONE;
    if (want == p.skull) return;
    set_skull(p, want);
    send_timers(p, now);
}

// Restores what pvp_state saved. The skull is derived from the deadlines and written directly, not
// through set_skull, so no skull_update goes out. The first regeneration comes a full interval
// after entry.
void Combat::entered(Player& p, TimePoint now) {
    const PvpState& s = p.record.pvp;
    p.pz_lock_until = WorldState::from_unix(s.pz_lock_until, now);
    p.white_skull_until = WorldState::from_unix(s.white_skull_until, now);
    p.red_skull_until = WorldState::from_unix(s.red_skull_until, now);
    p.unjust_kills = s.unjust_kills;
    p.skull = now < p.red_skull_until ? SKULL_RED : now < p.white_skull_until ? SKULL_WHITE : SKULL_NONE;
    p.next_regen = now + span(REGEN_EVERY);
}

// The counterpart of entered. The skull itself is not stored, as the deadlines give it back.
PvpState Combat::pvp_state(const Player& p, TimePoint now) const {
    PvpState s;
    s.pz_lock_until = WorldState::unix_at(p.pz_lock_until, now);
    s.white_skull_until = WorldState::unix_at(p.white_skull_until, now);
    s.red_skull_until = WorldState::unix_at(p.red_skull_until, now);
    s.unjust_kills = p.unjust_kills;
    return s;
}

// ---- The tick ----

void Combat::tick(TimePoint now) {
    for (auto& [ticket, pp] : _w.players) {
        Player& p = *pp;
        // Regeneration and skull changes are shown around the player's place in its zone, so a
        // player without one is passed over.
        if (!p.zone) continue;
        if (now >= p.next_regen) {
            // Counted from now, not from the missed time, so a late tick does not bring several
            // gains in a row.
            p.next_regen = now + span(REGEN_EVERY);
            regenerate(p, now);
        }
        // Gains inside the interval keep the flag set and go out together once it has passed.
        if (p.skills_changed && now - p.skills_sent_at >= span(SKILLS_EVERY)) {
            p.skills_changed = false;
            p.skills_sent_at = now;
            _w.send(p, Record { { "type", "skill_update" },
                                { "weapon_skill", p.record.weapon_skill },
                                { "shielding_skill", p.record.shielding_skill },
                                { "magic_skill", p.record.magic_skill },
                                { "distance_skill", p.record.distance_skill } });
        }
        // Spares players with neither a skull nor any white time; for the rest expire_skulls acts
        // only when the colour changes.
        if (p.skull != SKULL_NONE || p.white_skull_until > TimePoint {}) expire_skulls(p, now);
    }
    // Bodies of all zones are swept at most once a second, so one may lie a little past its time.
    if (now < _next_sweep) return;
    _next_sweep = now + std::chrono::seconds(1);
    for (auto& [id, z] : _w.zones)
        std::erase_if(z->bodies, [&](const DeadBody& b) { return b.until <= now; });
}

} // namespace server::world
