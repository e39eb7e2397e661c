#pragma once
// The spell and attack visuals, each written once for both copies (see effect_family.hpp): the
// local player's `_spawn_` builders and the world's `_fx_` builders are thin calls into these.
// Every effect frees its own nodes; the values that size an effect (counts, radii, durations)
// are held to the effects' bounds here, whoever called.
//
//   effect_shapes.cpp       the radius ring
//   projectile_fx.cpp       arrows, bolts, rays, the arcane missile and their impact bursts
//   monster_fx.cpp          monsters' attacks and the fire wave
//   volley_rain_fx.cpp      arrow volley and light rain
//   cathedral_aegis_fx.cpp  cathedral of light, aegis, domes and hex shields
//   slash_taunt_fx.cpp      slash, blessed strike, taunt and its markers
//   earthquake_fx.cpp       earthquake and stun markers
//   heal_fx.cpp             heals, the armour ring, the companion heal, the conjure burst
//   lightning_fx.cpp        lightning arcs, chain lightning, lightning rain
//   fire_wall_fx.cpp        fire vortex and electric wall

#include "client/scenes/effects/effect_family.hpp"
#include "engine/core/math.hpp"
#include "engine/core/record.hpp"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace engine {
class Node;
class Node2D;
} // namespace engine

namespace vandor::fx {

using engine::Color;
using engine::Vec2;
using engine::Vec2i;

// The radius ring that marks an area effect's reach, gone after `lifetime`.
void radius_ring(const FxFamily& fam, Vec2 center, float radius_px, double lifetime);

// --- projectiles and impact bursts ---
enum class Projectile { Arrow, MagicBolt, FireBolt, HolyArrow, PurifyRay, IceBolt, DeathBolt, NatureBlast };
// The name a "proj" zone effect gives it; nullopt for any other name.
std::optional<Projectile> projectile_named(std::string_view name);
void projectile(const FxFamily& fam, Projectile kind, Vec2 from, Vec2 to);
void arcane_missile(const FxFamily& fam, Vec2 from, Vec2 to, float radius_px);
void ice_shatter(const FxFamily& fam, Vec2 q);
void death_burst(const FxFamily& fam, Vec2 q);
void purify_burst(const FxFamily& fam, Vec2 q);
// The radius is that of the missile's area, which the burst does not use.
void arcane_burst(const FxFamily& fam, Vec2 q, float radius_px);

// --- monsters' attacks and the fire wave (replay only) ---
bool is_ranged_element(std::string_view element);
std::pair<Color, Color> staff_bolt_colors(std::string_view element);
void grey_arrow(const FxFamily& fam, Vec2 from, Vec2 to);
void staff_bolt(const FxFamily& fam, Vec2 from, Vec2 to, const std::string& element);
// Ends in the world's fire explosion at the target.
void fireball(const FxFamily& fam, Vec2 from, Vec2 to);
void tentacle_slam(const FxFamily& fam, Vec2 from, Vec2 to);
void fire_wave(const FxFamily& fam, int from_x, int from_y, const std::string& dir, int depth, int width,
               const std::string& element);

// --- arrow volley and light rain ---
void arrow_volley(const FxFamily& fam, Vec2 origin, float radius_px, int count);
void volley_arrow(const FxFamily& fam, Vec2 from, Vec2 to, Vec2 dir);
void light_rain(const FxFamily& fam, Vec2 center, float radius_px, int count);
void telegraph_then_beam(const FxFamily& fam, Vec2 ground);
std::unique_ptr<engine::Node2D> make_telegraph_rune(Vec2 pos);
void strike_light_beam(const FxFamily& fam, Vec2 ground);

// --- cathedral of light and aegis ---
void cathedral_of_light(const FxFamily& fam, Vec2 center, float radius_px);
void cathedral_pillar(const FxFamily& fam, Vec2 pos);
void cathedral_rays(const FxFamily& fam, Vec2 center, float radius_px);
void ally_dome(engine::Node2D* ally);
void aegis_burst(const FxFamily& fam, Vec2 center, float radius_px);
void aegis_shockwave(const FxFamily& fam, Vec2 center, float radius_px);
void hex_shield(engine::Node2D* ally);

// --- slash, blessed strike and taunt ---
void slash_aoe(const FxFamily& fam, Vec2 center, float radius_px, const std::string& element);
void blessed_strike(const FxFamily& fam, Vec2 center, float radius_px);
void blessed_impact(const FxFamily& fam, Vec2 center, float radius_px);
void taunt_burst(const FxFamily& fam, Vec2 center, float radius_px, double duration);
void taunt_marker(engine::Node2D* target, double duration);

// --- earthquake and stun markers (the camera shake is the caller's: camera_shake.hpp) ---
void earthquake(const FxFamily& fam, Vec2 center, float radius_px, double stun_dur);
void stun_marker(engine::Node2D* target, double duration);

// --- heals and support bursts ---
void vital_heal(const FxFamily& fam, Vec2 center);
void armor_ring(engine::Node2D* target, double duration);
void divine_heal(const FxFamily& fam, Vec2 center, const std::string& tier);
void energy_heal(const FxFamily& fam, Vec2 center);
void conjure_burst(const FxFamily& fam, Vec2 pos);
void nature_companion_heal(const FxFamily& fam, Vec2 from_pos, engine::Node2D* target);
void floating_leaf(const FxFamily& fam, Vec2 from_pos, engine::Node2D* target);
void nature_burst(const FxFamily& fam, Vec2 pos);

// --- lightning ---
// Without targets (the replay) it finds them itself.
void chain_lightning(const FxFamily& fam, Vec2 caster_pos, float radius_px,
                     const std::optional<std::vector<Vec2>>& targets);
void lightning_arc(const FxFamily& fam, Vec2 from, Vec2 to, float width, Color outer, Color core);
void electric_burst(const FxFamily& fam, Vec2 pos);
void lightning_rain(const FxFamily& fam, Vec2 center, float radius_px, int count, double duration);
void lightning_strike(const FxFamily& fam, Vec2 ground);
void strike_lightning_bolt(const FxFamily& fam, Vec2 ground);
void electric_field(const FxFamily& fam, Vec2 center, float radius_px, double duration);

// --- fire vortex and electric wall ---
void fire_vortex(const FxFamily& fam, Vec2 center, float radius_px, int pillar_count);
void fire_pillar(const FxFamily& fam, Vec2 ground);
void electric_wall(const FxFamily& fam, const std::vector<Vec2i>& tiles, double duration);
engine::Node2D* electric_pillar(engine::Node& parent, Vec2 pos);

// Wall tiles as a zone effect or the wall spell gives them: [x, y] pairs of whole numbers; an
// entry of another shape is skipped, and at most the bound's number of tiles are kept.
std::vector<Vec2i> wall_tiles(const engine::Record& list);

} // namespace vandor::fx
