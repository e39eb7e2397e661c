// The local player's own copies of the spell and attack visuals: the `_spawn_` builders that its
// attacks and spells call the moment they act, drawn from the player's live position into its
// parent (the world's Entities), and its camera-shake controller. The shapes are the shared ones
// of client/scenes/effects/effect_builders.hpp; the local family decides what differs from the
// world's replay (bursts through the event bus, the session check that also wants the world and
// the container, the caster marked by its own area effects).
#include "client/scenes/effects/camera_shake.hpp"
#include "client/scenes/effects/effect_builders.hpp"
#include "client/scenes/world/entities/player.hpp"
#include "client/scenes/world/world.hpp"
#include "engine/core/scene_tree.hpp"

#include <optional>

namespace vandor {

using engine::Vec2;

// Each visual is made by handing a shared fx builder an FxFamily, a small value that marks the
// effect as local and names its parent, world and caster. The family is built afresh for every
// call, so it reflects the player's parent and world at that moment. Methods that are given a
// container pass the family through with_parent first, which swaps the parent and nothing else.
// Markers that sit on a target node go to their builder without a family. Camera shake runs apart
// from this: one method starts it on the player's shake fields and another advances it.
FxFamily Player::_local_fx() {
    FxFamily f;
    f.local = true;
    // The cast gives null when the player has no parent or its parent is not a Node2D, and the
    // family then carries a null parent.
    f.parent.reset(dynamic_cast<engine::Node2D*>(parent()));
    f.set_world(world_ref.get());
    f.caster.reset(this);
    return f;
}

// A caller takes this number when a spell starts and hands it to _spell_session_valid before a
// later stage. Without a world it is 0.
int Player::_spell_session_token() const {
    const World* w = world_ref.get();
    return w ? w->_spell_session : 0;
}

// Compares the number taken earlier with the world's current one: a token of 4 fails once the
// world's session is 5. With no world the answer is false even for the token 0 that
// _spell_session_token gives in that case.
bool Player::_spell_session_valid(int session) const {
    const World* w = world_ref.get();
    return w && w->_spell_session == session;
}

namespace {

// The local family with the container a stage was handed.
FxFamily with_parent(FxFamily f, engine::Node* parent) {
    // The family came in by value, so only this copy changes. A container that is null or not a
    // Node2D leaves the parent null; there is no fall back to the player's own parent.
    f.parent.reset(dynamic_cast<engine::Node2D*>(parent));
    return f;
}

} // namespace

void Player::_spawn_aoe_radius_ring(engine::Node* p, Vec2 center, float radius_px, double lifetime) {
    fx::radius_ring(with_parent(_local_fx(), p), center, radius_px, lifetime);
}

// --- projectiles and impact bursts ---
void Player::_spawn_arrow(Vec2 t) { fx::projectile(_local_fx(), fx::Projectile::Arrow, position(), t); }
// The projectile starts from position(), which is relative to the player's parent, so the target
// point must be in that same space.
void Player::_spawn_magic_bolt(Vec2 t) {
    fx::projectile(_local_fx(), fx::Projectile::MagicBolt, position(), t);
}
void Player::_spawn_fire_bolt(Vec2 t) {
    fx::projectile(_local_fx(), fx::Projectile::FireBolt, position(), t);
}
void Player::_spawn_holy_arrow(Vec2 t) {
    fx::projectile(_local_fx(), fx::Projectile::HolyArrow, position(), t);
}
void Player::_spawn_purify_ray(Vec2 t) {
    fx::projectile(_local_fx(), fx::Projectile::PurifyRay, position(), t);
}
void Player::_spawn_ice_bolt(Vec2 t) { fx::projectile(_local_fx(), fx::Projectile::IceBolt, position(), t); }
void Player::_spawn_death_bolt(Vec2 t) {
    fx::projectile(_local_fx(), fx::Projectile::DeathBolt, position(), t);
}
void Player::_spawn_nature_blast(Vec2 t) {
    fx::projectile(_local_fx(), fx::Projectile::NatureBlast, position(), t);
}
// Only the exact text "purify_ray" picks the ray; any other string, the empty one included, gives
// the holy arrow.
void Player::_spawn_projectile_by_type(const std::string& proj_type, Vec2 t) {
    if (proj_type == "purify_ray")
        _spawn_purify_ray(t);
    else
        _spawn_holy_arrow(t);
}
void Player::_spawn_arcane_missile(Vec2 t, float aoe_radius_px) {
    fx::arcane_missile(_local_fx(), position(), t, aoe_radius_px);
}
// The bursts take their point from the caller and not from the player, since they belong where
// something was hit.
void Player::_spawn_ice_shatter(Vec2 q) { fx::ice_shatter(_local_fx(), q); }
void Player::_spawn_death_burst(Vec2 q) { fx::death_burst(_local_fx(), q); }
void Player::_spawn_purify_burst(Vec2 q) { fx::purify_burst(_local_fx(), q); }
void Player::_spawn_arcane_burst(Vec2 q, float radius_px) { fx::arcane_burst(_local_fx(), q, radius_px); }

// --- arrow volley and light rain ---
void Player::_spawn_arrow_volley(Vec2 origin, float radius_px, int count) {
    fx::arrow_volley(_local_fx(), origin, radius_px, count);
}
void Player::_spawn_volley_arrow(Vec2 from, Vec2 to, Vec2 dir) {
    fx::volley_arrow(_local_fx(), from, to, dir);
}
void Player::_spawn_light_rain(Vec2 center, float radius_px, int count) {
    fx::light_rain(_local_fx(), center, radius_px, count);
}
void Player::_spawn_telegraph_then_beam(engine::Node* p, Vec2 ground) {
    fx::telegraph_then_beam(with_parent(_local_fx(), p), ground);
}
// The rune is returned unattached and the caller owns it: it is destroyed with the pointer unless
// it is moved into a parent.
std::unique_ptr<engine::Node2D> Player::_make_telegraph_rune(Vec2 pos) {
    return fx::make_telegraph_rune(pos);
}
void Player::_strike_light_beam(engine::Node* p, Vec2 ground) {
    fx::strike_light_beam(with_parent(_local_fx(), p), ground);
}

// --- cathedral of light and aegis ---
void Player::_spawn_cathedral_of_light(Vec2 center, float radius_px) {
    fx::cathedral_of_light(_local_fx(), center, radius_px);
}
void Player::_spawn_cathedral_pillar(engine::Node* p, Vec2 pos) {
    fx::cathedral_pillar(with_parent(_local_fx(), p), pos);
}
void Player::_spawn_cathedral_rays(engine::Node* p, Vec2 center, float radius_px) {
    fx::cathedral_rays(with_parent(_local_fx(), p), center, radius_px);
}
// The dome is built on the ally alone, so the container argument has no effect on where it
// appears.
void Player::_spawn_ally_dome(engine::Node*, engine::Node2D* ally) { fx::ally_dome(ally); }
void Player::_spawn_aegis_burst(Vec2 center, float radius_px) {
    fx::aegis_burst(_local_fx(), center, radius_px);
}
void Player::_spawn_aegis_shockwave(engine::Node* p, Vec2 center, float radius_px) {
    fx::aegis_shockwave(with_parent(_local_fx(), p), center, radius_px);
}
void Player::_spawn_hex_shield(engine::Node*, engine::Node2D* ally) { fx::hex_shield(ally); }

// --- slash, blessed strike and taunt ---
void Player::_spawn_slash_aoe(Vec2 center, float radius_px, const std::string& element) {
    fx::slash_aoe(_local_fx(), center, radius_px, element);
}
void Player::_spawn_blessed_strike(Vec2 center, float radius_px) {
    fx::blessed_strike(_local_fx(), center, radius_px);
}
void Player::_spawn_blessed_impact(engine::Node* p, Vec2 center, float radius_px) {
    fx::blessed_impact(with_parent(_local_fx(), p), center, radius_px);
}
void Player::_spawn_taunt_burst(Vec2 center, float radius_px, double duration) {
    fx::taunt_burst(_local_fx(), center, radius_px, duration);
}
void Player::_spawn_taunt_marker(engine::Node2D* target, double duration) {
    fx::taunt_marker(target, duration);
}

// --- earthquake and stun markers ---
void Player::_spawn_earthquake(Vec2 center, float radius_px, double stun_dur) {
    // The shake has a fixed length and strength, whatever the radius or stun duration of the
    // quake.
    _shake_camera(0.35, 5.5);
    fx::earthquake(_local_fx(), center, radius_px, stun_dur);
}
void Player::_spawn_stun_marker(engine::Node2D* target, double duration) {
    fx::stun_marker(target, duration);
}

// --- heals and support bursts ---
void Player::_spawn_vital_heal(Vec2 center) { fx::vital_heal(_local_fx(), center); }
void Player::_spawn_armor_ring(engine::Node2D* target, double duration) { fx::armor_ring(target, duration); }
void Player::_spawn_divine_heal(Vec2 center, const std::string& tier) {
    fx::divine_heal(_local_fx(), center, tier);
}
void Player::_spawn_energy_heal(Vec2 center) { fx::energy_heal(_local_fx(), center); }
void Player::_spawn_conjure_burst(Vec2 pos) { fx::conjure_burst(_local_fx(), pos); }
void Player::_spawn_nature_companion_heal(Vec2 from_pos, engine::Node2D* target) {
    fx::nature_companion_heal(_local_fx(), from_pos, target);
}
void Player::_spawn_floating_leaf(engine::Node* p, Vec2 from_pos, engine::Node2D* target) {
    fx::floating_leaf(with_parent(_local_fx(), p), from_pos, target);
}
void Player::_spawn_nature_burst(engine::Node* p, Vec2 pos) {
    fx::nature_burst(with_parent(_local_fx(), p), pos);
}

// --- lightning ---
void Player::_spawn_chain_lightning(Vec2 caster_pos, float radius_px, const std::vector<Vec2>& targets) {
    // The origin of the chain is the caster_pos argument; the player's live position is not read
    // here.
    fx::chain_lightning(_local_fx(), caster_pos, radius_px, targets);
}
void Player::_spawn_lightning_arc(engine::Node* p, Vec2 from_pos, Vec2 to_pos, float width,
                                  engine::Color outer_color, engine::Color core_color) {
    fx::lightning_arc(with_parent(_local_fx(), p), from_pos, to_pos, width, outer_color, core_color);
}
void Player::_spawn_electric_burst(engine::Node* p, Vec2 pos) {
    fx::electric_burst(with_parent(_local_fx(), p), pos);
}
void Player::_spawn_lightning_rain(Vec2 center, float radius_px, int count, double duration) {
    fx::lightning_rain(_local_fx(), center, radius_px, count, duration);
}
void Player::_spawn_lightning_strike(engine::Node* p, Vec2 ground) {
    fx::lightning_strike(with_parent(_local_fx(), p), ground);
}
void Player::_strike_lightning_bolt(engine::Node* p, Vec2 ground) {
    fx::strike_lightning_bolt(with_parent(_local_fx(), p), ground);
}
void Player::_spawn_electric_field(engine::Node* p, Vec2 center, float radius_px, double duration) {
    fx::electric_field(with_parent(_local_fx(), p), center, radius_px, duration);
}

// --- fire vortex and electric wall ---
void Player::_spawn_fire_vortex(Vec2 center, float radius_px, int pillar_count) {
    fx::fire_vortex(_local_fx(), center, radius_px, pillar_count);
}
void Player::_spawn_fire_pillar(engine::Node* p, Vec2 ground) {
    fx::fire_pillar(with_parent(_local_fx(), p), ground);
}
void Player::_spawn_electric_wall(const engine::Record& tiles, double duration) {
    // The record of tiles is turned into the builder's own form first, so the shape it must have
    // is set by fx::wall_tiles.
    fx::electric_wall(_local_fx(), fx::wall_tiles(tiles), duration);
}
engine::Node2D* Player::_spawn_electric_pillar(engine::Node* p, Vec2 pos) {
    // The builder takes the container by reference, so a null one has to be stopped here; callers
    // must be ready for a null result. The container is used as it is, with no need to be a
    // Node2D.
    return p ? fx::electric_pillar(*p, pos) : nullptr;
}

// --- camera shake ---
void Player::_shake_camera(double duration, double magnitude) {
    // Holds the world's shake fields for the length of the call and stays empty when there is no
    // world.
    std::optional<ShakeFields> other;
    if (World* w = world_ref.get()) other.emplace(shake_fields(*w));
    // The world's fields go along by pointer, null without a world. The pointer is to a local, so
    // it is good only until this call returns.
    start_camera_shake(shake_fields(*this), other ? &*other : nullptr, tree(), duration, magnitude);
}

// Advances only the shake kept in the player's own fields; the world's are not passed here, unlike
// at the start of a shake.
void Player::_process_camera_shake() { step_camera_shake(shake_fields(*this), tree()); }

} // namespace vandor
