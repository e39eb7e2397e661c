#pragma once
// The messages of the local character's fights and spells: its attacks on monsters and players,
// the cast of a spell and the messages by which the server applies each effect (ground fire,
// taunts, walls, heals of allies, buffs), and zone_effect, the visual that the other players'
// clients draw. Damage and amounts are the client's own numbers; the server decides what they do.
//
// zone_effect has one builder per kind the client sends (fire_wave is the server's own). Tiles
// are whole tile coordinates; radii are tiles and may have a fraction.

#include "engine/core/math.hpp"
#include "engine/core/record.hpp"

#include <optional>
#include <string>
#include <vector>

namespace vandor::msg {

// monster_attack {source, monster_id, damage, element}: an automatic attack ("melee", "ranged"
// or "magic").
engine::Record monster_attack(const std::string& source, int monster_id, int damage,
                              const std::string& element);
// monster_attack {source "spell", spell_key, monster_id, damage, element, ...extra, mana_cost}:
// a spell's hit; `extra` carries the effect's own fields (slow, penetration, mark, stun) in order.
engine::Record spell_monster_attack(const std::string& spell_key, int monster_id, int damage,
                                    const std::string& element, int mana_cost,
                                    const engine::Record& extra = engine::Record::object());
// pvp_attack {target_id, damage, source}
engine::Record pvp_attack(int target_id, int damage, const std::string& source);
// pvp_attack {target_id, damage, [stun_duration], source "spell", spell_key}
engine::Record spell_pvp_attack(const std::string& spell_key, int target_id, int damage,
                                std::optional<double> stun_duration = std::nullopt);
// pvp_purge {spell_key, target_id, damage}
engine::Record pvp_purge(const std::string& spell_key, int target_id, int damage);
// ground_dot {spell_key, x, y, radius, tick_dmg, element, duration, tick_interval}
engine::Record ground_dot(const std::string& spell_key, engine::Vec2i at, int radius, int tick_dmg,
                          const std::string& element, double duration, double tick_interval);
// player_taunt {spell_key, radius, duration}
engine::Record player_taunt(const std::string& spell_key, double radius, double duration);
// place_wall {spell_key, tiles: [[x, y], ...], duration}
engine::Record place_wall(const std::string& spell_key, const std::vector<engine::Vec2i>& tiles,
                          double duration);
// spell_cast {spell_key}: sent first for every cast that passed its tests.
engine::Record spell_cast(const std::string& spell_key);
// player_heal_ally {spell_key, target_id, amount}
engine::Record player_heal_ally(const std::string& spell_key, int target_id, int amount);
// cast_buff {spell_key, buff_type, value, duration, ...extra, mana_cost}; `extra` is the heal of
// an armour buff or the radius of a group shield.
engine::Record cast_buff(const std::string& spell_key, const std::string& buff_type, double value,
                         double duration, int mana_cost,
                         const engine::Record& extra = engine::Record::object());
// aoe_heal_shield {spell_key, heal_amount, shield_amount, shield_dur, radius, mana_cost}
engine::Record aoe_heal_shield(const std::string& spell_key, int heal_amount, double shield_amount,
                               double shield_dur, int radius, int mana_cost);

// --- zone_effect, by kind ---
// proj {proj, from_x, from_y, to_x, to_y}
engine::Record zone_effect_proj(const std::string& proj, engine::Vec2i from, engine::Vec2i to);
// spell {element, fx, x, y, radius}: the element burst ("heal", "aoe_damage", "attack_impact")
engine::Record zone_effect_spell(const std::string& element, const std::string& fx, engine::Vec2i at,
                                 double radius);
// volley {x, y, radius, count}
engine::Record zone_effect_volley(engine::Vec2i at, double radius, int count);
// lightrain {x, y, radius, count}
engine::Record zone_effect_lightrain(engine::Vec2i at, double radius, int count);
// slash {x, y, radius, element}
engine::Record zone_effect_slash(engine::Vec2i at, double radius, const std::string& element);
// blessed_strike {x, y, radius}
engine::Record zone_effect_blessed_strike(engine::Vec2i at, double radius);
// chain_lightning {x, y, radius}: the receiver finds its own targets
engine::Record zone_effect_chain_lightning(engine::Vec2i at, double radius);
// fire_vortex {x, y, radius, pillar_count}
engine::Record zone_effect_fire_vortex(engine::Vec2i at, double radius, int pillar_count);
// arcane_missile {from_x, from_y, to_x, to_y, radius}
engine::Record zone_effect_arcane_missile(engine::Vec2i from, engine::Vec2i to, double radius);
// earthquake {x, y, radius, stun_duration}
engine::Record zone_effect_earthquake(engine::Vec2i at, double radius, double stun_duration);
// lightning_rain {x, y, radius, count, duration}
engine::Record zone_effect_lightning_rain(engine::Vec2i at, double radius, int count, double duration);
// taunt {x, y, radius, duration}
engine::Record zone_effect_taunt(engine::Vec2i at, double radius, double duration);
// electric_wall {tiles: [[x, y], ...], duration}
engine::Record zone_effect_electric_wall(const std::vector<engine::Vec2i>& tiles, double duration);
// vital_heal {x, y}
engine::Record zone_effect_vital_heal(engine::Vec2i at);
// energy_heal {x, y}
engine::Record zone_effect_energy_heal(engine::Vec2i at);
// divine_heal {x, y, tier}
engine::Record zone_effect_divine_heal(engine::Vec2i at, const std::string& tier);
// conjure_burst {x, y}
engine::Record zone_effect_conjure_burst(engine::Vec2i at);
// vital_heal_armor {x, y, duration, target_id 0}: the receiver puts the ring on who stands there
engine::Record zone_effect_vital_heal_armor(engine::Vec2i at, double duration);
// aegis {x, y, radius}
engine::Record zone_effect_aegis(engine::Vec2i at, double radius);
// cathedral {x, y, radius}
engine::Record zone_effect_cathedral(engine::Vec2i at, double radius);

} // namespace vandor::msg
