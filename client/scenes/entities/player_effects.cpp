// The local copies of the spell and attack visuals: what the character's own attacks and spells
// draw the moment they happen, beside the character in the world's Entities. The arrow of a
// ranged attack and the nature blast have their own shapes here; the other builders draw the
// element burst of their element for now (their own shapes come with the spell visuals).
// Every node frees itself; none changes game state.
#include "client/scenes/effects/effect_life.hpp"
#include "client/scenes/effects/spell_effect.hpp"
#include "client/scenes/entities/player.hpp"
#include "client/services/events.hpp"
#include "client/services/services.hpp"
#include "common/tile_rules.hpp"
#include "engine/core/tween.hpp"
#include "engine/render/canvas.hpp"

#include <array>
#include <cmath>
#include <numbers>

namespace vandor {

using engine::Color;
using engine::Record;
using engine::Vec2;

namespace {

// A holder flying in a straight line at constant speed, freed on arrival (after `on_arrival`).
void fly(engine::Node2D& holder, Vec2 from, Vec2 to, double speed, std::function<void()> on_arrival = {}) {
    // A tween is only created for a holder inside the tree, so callers add the node to its parent
    // before calling this.
    if (!holder.is_inside_tree()) return;
    engine::Node2D* h = &holder;
    // Travel time is distance over speed: 160 pixels at 320 per second take 0.5 s. The 0.001 floor
    // keeps the duration above zero when start and target are the same point.
    const double time = std::max(0.001, double(from.distance_to(to)) / speed);
    auto& tw = holder.create_tween();
    tw.tween_method<Vec2>([h](const Vec2& p) { h->set_position(p); }, from, to, time);
    // Queued after the movement step, so it runs once the holder has reached `to`. The callback is
    // moved into the closure because it must outlive this call.
    tw.tween_callback([h, on_arrival = std::move(on_arrival)] {
        // An empty std::function throws when called, and the arrow's flight passes none.
        if (on_arrival) on_arrival();
        h->queue_free();
    });
}

// The arrow of a ranged attack: a shaft and a head pointing along +x.
class ArrowShape : public engine::Node2D {
public:
    static constexpr Color COLOUR { 0.85f, 0.7f, 0.3f, 1.0f };
    ArrowShape()
        : Node2D("Arrow") { }
    void draw(engine::Canvas& canvas) override {
        // The origin lies where shaft and head meet, so on arrival the tip reaches 6 pixels past
        // the target point.
        canvas.draw_line({ -8, 0 }, { 0, 0 }, COLOUR, 1.5f);
        const std::array<Vec2, 3> head { Vec2 { 0, -2 }, Vec2 { 6, 0 }, Vec2 { 0, 2 } };
        canvas.draw_colored_polygon(head, COLOUR);
    }
    // Position and size, covering x from -8 to 6 and y from -2 to 2. It has to grow with the shape
    // if the points in draw() change.
    std::optional<engine::Rect2> local_bounds() const override { return engine::Rect2 { { -8, -2 }, { 14, 4 } }; }
};

// The nature blast in flight: a soft green disc around a bright core.
class NatureBlastShape : public engine::Node2D {
public:
    NatureBlastShape()
        : Node2D("NatureBlast") { }
    void draw(engine::Canvas& canvas) override {
        // The faint wide disc goes first so that the opaque core is painted over it.
        disc(canvas, 9.0f, { 0.1f, 0.65f, 0.15f, 0.25f });
        disc(canvas, 5.0f, { 0.4f, 1.0f, 0.3f, 1.0f });
    }
    // A square of twice the larger disc's radius of 9, centred on the origin.
    std::optional<engine::Rect2> local_bounds() const override { return engine::Rect2 { { -9, -9 }, { 18, 18 } }; }

private:
    // Approximates a circle with 16 corners, 22.5 degrees apart; k = 4 gives (0, r). The first
    // corner is not repeated at the end.
    static void disc(engine::Canvas& canvas, float r, Color c) {
        std::array<Vec2, 16> pts;
        for (size_t k = 0; k < pts.size(); ++k) {
            const double a = 2.0 * std::numbers::pi * double(k) / double(pts.size());
            pts[k] = { float(std::cos(a)) * r, float(std::sin(a)) * r };
        }
        canvas.draw_colored_polygon(pts, c);
    }
};

} // namespace

// Common path of the placeholder builders. The radius is in tiles, while the builders receive
// pixels and convert first. The burst becomes a sibling of the character, so it does not move
// along with it, and nothing is drawn while the character is outside the tree.
void Player::_burst_at(Vec2 at, const std::string& element, const std::string& effect_type, double radius_tiles) {
    engine::Node* holder = parent();
    if (!holder || !is_inside_tree()) return;
    // The parent takes ownership through add_child; the pointer kept here is only for setting the
    // burst up.
    auto* fx = static_cast<SpellEffect*>(holder->add_child(std::make_unique<SpellEffect>()));
    fx->set_position(at);
    fx->setup(element, effect_type, radius_tiles);
}

void Player::_spawn_arrow(Vec2 target_pos) {
    engine::Node* holder = parent();
    if (!holder || !is_inside_tree()) return;
    auto* arrow = static_cast<engine::Node2D*>(holder->add_child(std::make_unique<ArrowShape>()));
    const Vec2 from = global_position();
    arrow->set_z_index(10);
    arrow->set_position(from);
    // Turns the shape's +x axis onto the flight direction: a target at offset (10, 10) gives a
    // quarter of pi. With no offset atan2(0, 0) gives 0, and the arrow keeps pointing along +x.
    arrow->set_rotation(std::atan2(target_pos.y - from.y, target_pos.x - from.x));
    fly(*arrow, from, target_pos, ARROW_SPEED);
}

// Needs no rotation because the shape is round. The arrival callback holds a copy of the target
// and does not touch the character, so the impact does not depend on the character still existing
// when the blast lands.
void Player::_spawn_nature_blast(Vec2 target_pos) {
    engine::Node* holder = parent();
    if (!holder || !is_inside_tree()) return;
    auto* blast = static_cast<engine::Node2D*>(holder->add_child(std::make_unique<NatureBlastShape>()));
    const Vec2 from = global_position();
    blast->set_z_index(12);
    blast->set_position(from);
    // The impact is asked for even when the floor changed meanwhile.
    fly(*blast, from, target_pos, 320.0,
        [target_pos] { events().spell_effect_spawned.emit(target_pos, "nature", "attack_impact", 0.0); });
}

// ---------------------------------------------------------------- the element burst for now

void Player::_spawn_magic_bolt(Vec2 p) { _burst_at(p, "magic", "attack_impact", 0.0); }
// The bolt builders draw no flight: the burst appears at the target at once, with radius 0 because
// a single point is hit.
void Player::_spawn_fire_bolt(Vec2 p) { _burst_at(p, "fire", "attack_impact", 0.0); }
void Player::_spawn_ice_bolt(Vec2 p) { _burst_at(p, "ice", "attack_impact", 0.0); }
void Player::_spawn_death_bolt(Vec2 p) { _burst_at(p, "death", "attack_impact", 0.0); }
void Player::_spawn_holy_arrow(Vec2 p) { _burst_at(p, "holy", "attack_impact", 0.0); }

// An unknown type is not rejected; it falls through to the holy arrow.
void Player::_spawn_projectile_by_type(const std::string& proj_type, Vec2 p) {
    if (proj_type == "purify_ray")
        _burst_at(p, "holy", "attack_impact", 0.0);
    else
        _spawn_holy_arrow(p);
}

// Dividing by TILE_SIZE turns the pixel radius into tiles, so a radius of one and a half tile
// widths becomes 1.5. The arrow count has no influence on the burst.
void Player::_spawn_arrow_volley(Vec2 origin, float r, int) { _burst_at(origin, "holy", "aoe_damage", r / TILE_SIZE); }
void Player::_spawn_light_rain(Vec2 c, float r, int) { _burst_at(c, "holy", "aoe_damage", r / TILE_SIZE); }
// The element comes from the caller here, where the other area builders fix their own.
void Player::_spawn_slash_aoe(Vec2 c, float r, const std::string& element) {
    _burst_at(c, element, "aoe_damage", r / TILE_SIZE);
}
void Player::_spawn_blessed_strike(Vec2 c, float r) { _burst_at(c, "holy", "aoe_damage", r / TILE_SIZE); }

// One area burst around the caster plus one impact for each listed target. An empty list leaves
// just the area burst, and a position listed twice gets two impacts.
void Player::_spawn_chain_lightning(Vec2 caster, float r, const std::vector<Vec2>& targets) {
    _burst_at(caster, "energy", "aoe_damage", r / TILE_SIZE);
    for (Vec2 t : targets)
        _burst_at(t, "energy", "attack_impact", 0.0);
}

void Player::_spawn_fire_vortex(Vec2 c, float r, int) { _burst_at(c, "fire", "aoe_damage", r / TILE_SIZE); }
// The area burst is centred on the target position, not on the character.
void Player::_spawn_arcane_missile(Vec2 p, float r) { _burst_at(p, "magic", "aoe_damage", r / TILE_SIZE); }

void Player::_spawn_earthquake(Vec2 c, float r, double) {
    _burst_at(c, "physical", "aoe_damage", r / TILE_SIZE);
    _shake_camera(0.35, 5.5);
}

void Player::_spawn_lightning_rain(Vec2 c, float r, int, double) { _burst_at(c, "energy", "aoe_damage", r / TILE_SIZE); }
void Player::_spawn_taunt_burst(Vec2 c, float r, double) { _burst_at(c, "physical", "aoe_damage", r / TILE_SIZE); }

// The duration does not reach the bursts, so they do not show how long the wall stands.
void Player::_spawn_electric_wall(const Record& tiles, double) {
    if (!tiles.is_array()) return;
    // Entries are checked one by one: [3, 4] draws at the centre of that tile, while [3] or [3, 4,
    // 5] is skipped and the rest still draw. Coordinates are clamped to the 32-bit range before
    // they become a tile.
    for (const Record& t : tiles)
        if (t.is_array() && t.size() == 2)
            _burst_at(cell_center({ engine::rec::clamp_int(engine::rec::as_i(t[0]), INT32_MIN, INT32_MAX),
                                    engine::rec::clamp_int(engine::rec::as_i(t[1]), INT32_MIN, INT32_MAX) }),
                      "energy", "attack_impact", 0.0);
}

void Player::_spawn_vital_heal(Vec2 c) { _burst_at(c, "holy", "heal", 0.0); }
void Player::_spawn_energy_heal(Vec2 c) { _burst_at(c, "energy", "heal", 0.0); }
void Player::_spawn_conjure_burst(Vec2 p) { _burst_at(p, "magic", "heal", 0.0); }
// The "grand" tier borrows the area look with a radius of 1.5, already in tiles and so not
// divided; any other tier gets the plain heal look. The effect type picks the visual and heals or
// harms nobody.
void Player::_spawn_divine_heal(Vec2 c, const std::string& tier) {
    _burst_at(c, "holy", tier == "grand" ? "aoe_damage" : "heal", tier == "grand" ? 1.5 : 0.0);
}

// The starting position is unused. A null target draws nothing, and the target's position is read
// once, so the burst stays put if the target walks on.
void Player::_spawn_nature_companion_heal(Vec2, engine::Node2D* target) {
    if (target) _burst_at(target->global_position(), "nature", "heal", 0.0);
}

// The ring's duration is ignored: a single holy impact marks the target's position at the time of
// the call.
void Player::_spawn_armor_ring(engine::Node2D* target, double) {
    if (target) _burst_at(target->global_position(), "holy", "attack_impact", 0.0);
}

void Player::_spawn_aegis_burst(Vec2 c, float r) { _burst_at(c, "holy", "aoe_damage", r / TILE_SIZE); }
void Player::_spawn_cathedral_of_light(Vec2 c, float r) { _burst_at(c, "holy", "aoe_damage", r / TILE_SIZE); }

} // namespace vandor
