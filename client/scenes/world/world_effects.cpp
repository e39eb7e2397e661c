// The world's own visual effects: floating combat texts, element bursts, the fire explosion, the
// replay of other players' effects (zone_effect, by kind) and of monsters' attacks, the replay
// builders and the world's camera-shake controller. Everything here is display only and changes
// no game state.
#include "client/scenes/effects/camera_shake.hpp"
#include "client/scenes/effects/effect_bounds.hpp"
#include "client/scenes/effects/effect_builders.hpp"
#include "client/scenes/effects/effect_life.hpp"
#include "client/scenes/effects/spell_effect.hpp"
#include "client/scenes/world/entities/player.hpp"
#include "client/scenes/world/world.hpp"
#include "client/services/game_settings.hpp"
#include "client/services/services.hpp"
#include "engine/core/random.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/core/tween.hpp"
#include "engine/render/camera_2d.hpp"
#include "engine/render/label_2d.hpp"
#include "engine/render/polygon_2d.hpp"

#include <cmath>
#include <numbers>
#include <optional>
#include <string_view>
#include <unordered_map>

namespace vandor {

namespace rec = engine::rec;
using engine::Color;

namespace {

// Places the vertices at equal angles starting on the positive x axis, without repeating the first
// one to close the outline: 4 points with radius 2 give (2,0), (0,2), (-2,0) and (0,-2), up to
// rounding. Zero points skip the loop, so there is no division by zero and the result is empty.
std::vector<engine::Vec2> disc(int points, float radius) {
    std::vector<engine::Vec2> out;
    for (int k = 0; k < points; ++k) {
        const double a = 2.0 * std::numbers::pi * double(k) / double(points);
        out.push_back({ float(std::cos(a)) * radius, float(std::sin(a)) * radius });
    }
    return out;
}

} // namespace

// Draws the text at the size it will have on screen and scales the node back by the camera's zoom,
// so the letters are not magnified from a tiny font. The label then rises and fades by itself and
// frees itself at the end.
void World::_on_damage_float(Vec2 pos, const std::string& text, Color color) {
    // Without a tree or a current camera the zoom counts as 4.5, which still gives a usable font
    // size.
    const engine::Camera2D* cam = tree() ? engine::Camera2D::current(tree()) : nullptr;
    const float zoom = cam ? cam->zoom().x : 4.5f;
    auto* label = _entities->add<engine::Label2D>("DamageFloat");
    label->set_text(text);
    label->set_color(color);
    // At zoom 4.5 the font is 27, and the scale of 1/4.5 set below brings it back to 6 world
    // pixels. Change the font size and the scale together, or the text changes size with the zoom.
    label->set_font_size(int(6.0f * zoom));
    label->set_outline_color({ 0, 0, 0, 0.8f });
    // The cast cuts the fraction: zoom 4.5 gives 2.25 and so an outline of 2, while a zoom below 2
    // gives no outline.
    label->set_outline_size(int(zoom * 0.5f));
    label->set_z_index(20);
    label->set_scale({ 1.0f / zoom, 1.0f / zoom });
    label->set_h_align(engine::HAlign::Left);
    label->set_v_align(engine::VAlign::Top);
    const Vec2 start = pos + Vec2 { -4.0f, -12.0f };
    label->set_position(start);
    // The animation needs the scene tree to run it. Outside one the label simply stays at its
    // start position as a child of Entities.
    if (!label->is_inside_tree()) return;
    auto& tw = label->create_tween();
    // Makes the rise and the fade run side by side; in sequence the text would first climb fully
    // opaque and only then fade, taking 1.6 s instead of 0.8.
    tw.set_parallel(true);
    // Each step is computed from the fixed start and not from the current position, so nothing
    // accumulates. At the end dy is 16 and the label stands 28 pixels above the given point: 12
    // from the start offset and 16 from the rise.
    tw.tween_method<float>(
        [label, start](const float& dy) {
            label->set_position(start + Vec2 { 0, -dy });
        },
        0.0f, 16.0f, 0.8);
    // Fades through the modulate colour, which leaves the text colour and the outline colour as
    // they were set.
    tw.tween_method<float>([label](const float& a) { label->set_modulate({ 1, 1, 1, a }); }, 1.0f, 0.0f, 0.8);
    // chain() makes the callback wait for both parallel tweens; without it the label would be
    // released while they still run. The lambdas hold the raw pointer, so nothing may use the
    // label after this step.
    tw.chain().tween_callback([label] { label->queue_free(); });
}

// The radius is in tiles here, while the _fx_ builders further down take pixels. The node is added
// and placed before setup, so setup runs on an effect that already stands where it belongs.
void World::_on_spell_effect(Vec2 pos, const std::string& element, const std::string& effect_type,
                             double radius_tiles) {
    auto* fx = _entities->add<SpellEffect>();
    fx->set_position(pos);
    fx->setup(element, effect_type, radius_tiles);
}

// Layers three things at one point: the fire spell effect of 1.8 tiles, a growing flash and six
// sparks flying outward.
void World::_spawn_fire_explosion_fx(Vec2 pos) {
    _on_spell_effect(pos, "fire", "aoe_damage", 1.8);
    // The flash and the sparks are moved and removed by tweens, so they are created only inside a
    // tree. The spell effect above is added either way.
    if (!_entities->is_inside_tree()) return;
    auto* flash = _entities->add<engine::Polygon2D>("ExplosionFlash");
    // The disc has a radius of 18 pixels and the tween below scales it by 1.6, so the flash ends
    // at 28.8 pixels.
    flash->set_polygon(disc(16, 18.0f));
    flash->set_color({ 1.0f, 0.6f, 0.0f, 0.8f });
    // The flash lies above the sparks, which use 13, and below the damage texts, which use 20, so
    // the numbers stay readable over an explosion.
    flash->set_z_index(15);
    flash->set_position(pos);
    flash->create_tween().tween_method<Vec2>([flash](const Vec2& s) { flash->set_scale(s); }, { 1, 1 },
                                             { 1.6f, 1.6f }, 0.2);
    // The fade gets the same 0.2 s as the growth, so the flash is gone just as it reaches full
    // size. Keep the two durations equal when changing either; the sparks pair their 0.45 s in the
    // same way.
    fade_and_free(*flash, 0.2);
    engine::Random& rng = engine::rng();
    for (int i = 0; i < 6; ++i) {
        auto* spark = _entities->add<engine::Polygon2D>("ExplosionSpark");
        spark->set_polygon(disc(6, 2.5f));
        // Only the green part varies, so each spark falls somewhere between a reddish and a
        // yellowish orange.
        spark->set_color({ 1.0f, float(rng.randf_range(0.3, 0.7)), 0.0f, 1.0f });
        spark->set_z_index(13);
        spark->set_position(pos);
        Vec2 e { float(rng.randf_range(-1, 1)), float(rng.randf_range(-1, 1)) };
        // Normalising keeps only the direction of the random vector; the distance is drawn
        // separately on the next line. A direction of (0.6, 0.8) with a distance of 30 sends the
        // spark to pos + (18, 24).
        e = e.normalized();
        const Vec2 to = pos + e * float(rng.randf_range(18, 42));
        spark->create_tween().tween_method<Vec2>([spark](const Vec2& p) { spark->set_position(p); }, pos, to,
                                                 0.45);
        fade_and_free(*spark, 0.45);
    }
}

// ---------------------------------------------------------------- zone_effect, by kind

namespace {

// The fields of one zone_effect as its kind reads them: tiles as whole numbers (cut toward zero,
// 0 when missing), radii in tiles, durations in seconds, each with its default and held to the
// effects' bounds. A tile beyond the world's extent marks the message as one to drop.
class ZoneFields {
public:
    // Keeps a reference and no copy, so the record must outlive this object.
    explicit ZoneFields(const engine::Record& d)
        : _d(d) {}
    // Meaningful only after every coordinate has been read, because coord() clears the flag as it
    // goes and nothing sets it again. That is why the replays read all their fields first and ask
    // this last.
    bool ok() const { return _ok; }
    // The range is tested on the 64-bit value, before narrowing, so a huge number cannot wrap
    // round into a valid tile. One past the limit returns the limit itself and clears the flag;
    // the clamped value only keeps the later arithmetic in range.
    int coord(const char* key) {
        const int64_t v = rec::i(_d, key, 0);
        if (v < -World::MAX_TILE_COORD || v > World::MAX_TILE_COORD) _ok = false;
        return int(std::clamp<int64_t>(v, -World::MAX_TILE_COORD, World::MAX_TILE_COORD));
    }
    // Turns the two tile numbers into the position of the cell's centre, the form the builders
    // take. Projectiles call it twice with their own key names.
    World::Vec2 centre(const char* kx = "x", const char* ky = "y") {
        const int x = coord(kx);
        return cell_center({ x, coord(ky) });
    }
    // An excessive radius is held to its bound and does not clear the flag, unlike a tile out of
    // range: the effect is still drawn, only smaller. The default passes through the same bound.
    double radius_tiles(double def) { return bounded("radius", rec::f(_d, "radius", def)); }
    // The bound is applied in tiles, before the conversion to pixels, so the defaults in the table
    // below are tile counts too.
    float radius_px(double def) { return float(radius_tiles(def) * World::TILE_SIZE); }
    double seconds(const char* key, double def) { return bounded(key, rec::f(_d, key, def)); }
    int count(const char* key, int64_t def) { return bounded_count(key, rec::i(_d, key, def)); }
    std::string text(const char* key, const char* def) { return rec::s(_d, key, def); }
    const engine::Record& list(const char* key) { return rec::list(_d, key); }

private:
    const engine::Record& _d;
    bool _ok { true };
};

using KindReplay = void (*)(World&, ZoneFields&);

} // namespace

// The 21 kinds and their builders. Each reads its fields first and draws only when they are
// whole; an unknown kind draws nothing. The builders are the world's own, so the table is the
// world's friend.
struct ZoneReplay {
    static const std::unordered_map<std::string_view, KindReplay>& kinds();
};

// The table is built on the first call and kept. Its keys are views of string literals, which live
// as long as the program, and its lambdas capture nothing, which lets them convert to plain
// function pointers. A key made from a temporary string would dangle.
const std::unordered_map<std::string_view, KindReplay>& ZoneReplay::kinds() {
    static const std::unordered_map<std::string_view, KindReplay> kinds = {
        { "proj",
          [](World& w, ZoneFields& f) {
              const std::string name = f.text("proj", "");
              const World::Vec2 from = f.centre("from_x", "from_y"), to = f.centre("to_x", "to_y");
              const auto kind = fx::projectile_named(name);
              // Two things can stop a projectile: an end tile out of range, or a name that
              // projectile_named does not know, which leaves kind empty and must not be
              // dereferenced.
              if (f.ok() && kind) fx::projectile(w._replay_fx(), *kind, from, to);
          } },
        { "spell",
          [](World& w, ZoneFields& f) {
              const World::Vec2 at = f.centre();
              const std::string element = f.text("element", "physical"), type = f.text("fx", "attack_impact");
              // Stays in tiles because _on_spell_effect expects tiles; radius_px here would
              // enlarge the effect by the tile size.
              const double radius = f.radius_tiles(0.0);
              if (f.ok()) w._on_spell_effect(at, element, type, radius);
          } },
        { "volley",
          [](World& w, ZoneFields& f) {
              const World::Vec2 at = f.centre();
              const float r = f.radius_px(7.0);
              const int n = f.count("count", 8);
              if (f.ok()) w._fx_arrow_volley(at, r, n);
          } },
        { "lightrain",
          [](World& w, ZoneFields& f) {
              const World::Vec2 at = f.centre();
              const float r = f.radius_px(5.0);
              const int n = f.count("count", 9);
              if (f.ok()) w._fx_light_rain(at, r, n);
          } },
        { "cathedral",
          [](World& w, ZoneFields& f) {
              const World::Vec2 at = f.centre();
              const float r = f.radius_px(6.0);
              if (f.ok()) w._fx_cathedral_of_light(at, r);
          } },
        { "aegis",
          [](World& w, ZoneFields& f) {
              const World::Vec2 at = f.centre();
              const float r = f.radius_px(5.0);
              if (f.ok()) w._fx_aegis_burst(at, r);
          } },
        { "slash",
          [](World& w, ZoneFields& f) {
              const World::Vec2 at = f.centre();
              const float r = f.radius_px(3.0);
              const std::string element = f.text("element", "physical");
              if (f.ok()) w._fx_slash_aoe(at, r, element);
          } },
        { "blessed_strike",
          [](World& w, ZoneFields& f) {
              const World::Vec2 at = f.centre();
              const float r = f.radius_px(2.0);
              if (f.ok()) w._fx_blessed_strike(at, r);
          } },
        { "taunt",
          [](World& w, ZoneFields& f) {
              const World::Vec2 at = f.centre();
              const float r = f.radius_px(4.0);
              const double d = f.seconds("duration", 5.0);
              if (f.ok()) w._fx_taunt_burst(at, r, d);
          } },
        { "earthquake",
          [](World& w, ZoneFields& f) {
              const World::Vec2 at = f.centre();
              const float r = f.radius_px(6.0);
              const double stun = f.seconds("stun_duration", 2.0);
              if (f.ok()) w._fx_earthquake(at, r, stun);
          } },
        { "vital_heal",
          [](World& w, ZoneFields& f) {
              const World::Vec2 at = f.centre();
              if (f.ok()) w._fx_vital_heal(at);
          } },
        { "vital_heal_armor",
          [](World& w, ZoneFields& f) {
              const World::Vec2 at = f.centre();
              const double d = f.seconds("duration", 5.0);
              // Checked once for both drawings that follow, so a bad tile gives neither the heal
              // nor the ring.
              if (!f.ok()) return;
              w._fx_vital_heal(at);
              // The ring needs a node to sit on, so it appears only when a player is found near
              // the tile's centre. The heal is drawn regardless, even if the player has already
              // moved away.
              if (engine::Node2D* wearer = w._find_player_at(at)) w._fx_armor_ring(wearer, d);
          } },
        { "divine_heal",
          [](World& w, ZoneFields& f) {
              const World::Vec2 at = f.centre();
              const std::string tier = f.text("tier", "basic");
              if (f.ok()) w._fx_divine_heal(at, tier);
          } },
        { "energy_heal",
          [](World& w, ZoneFields& f) {
              const World::Vec2 at = f.centre();
              if (f.ok()) w._fx_energy_heal(at);
          } },
        { "conjure_burst",
          [](World& w, ZoneFields& f) {
              const World::Vec2 at = f.centre();
              if (f.ok()) w._fx_conjure_burst(at);
          } },
        { "arcane_missile",
          [](World& w, ZoneFields& f) {
              const World::Vec2 from = f.centre("from_x", "from_y"), to = f.centre("to_x", "to_y");
              const float r = f.radius_px(7.0);
              if (f.ok()) w._fx_arcane_missile(from, to, r);
          } },
        { "chain_lightning",
          [](World& w, ZoneFields& f) {
              const World::Vec2 at = f.centre();
              const float r = f.radius_px(3.0);
              if (f.ok()) w._fx_chain_lightning(at, r);
          } },
        { "fire_vortex",
          [](World& w, ZoneFields& f) {
              const World::Vec2 at = f.centre();
              const float r = f.radius_px(5.0);
              const int n = f.count("pillar_count", 7);
              if (f.ok()) w._fx_fire_vortex(at, r, n);
          } },
        { "lightning_rain",
          [](World& w, ZoneFields& f) {
              const World::Vec2 at = f.centre();
              const float r = f.radius_px(7.0);
              const int n = f.count("count", 11);
              const double d = f.seconds("duration", 4.0);
              if (f.ok()) w._fx_lightning_rain(at, r, n, d);
          } },
        { "electric_wall",
          [](World& w, ZoneFields& f) {
              // These tiles do not pass through coord(), so ok() knows nothing of them and the
              // range is checked by hand.
              const std::vector<engine::Vec2i> tiles = fx::wall_tiles(f.list("tiles"));
              const double d = f.seconds("duration", 6.0);
              // Returning from inside the loop drops the whole wall for a single tile out of
              // range; no partial wall is drawn.
              for (engine::Vec2i t : tiles)
                  if (std::max(std::abs(t.x), std::abs(t.y)) > World::MAX_TILE_COORD) return;
              // Without tiles there is nothing to draw.
              if (!tiles.empty()) fx::electric_wall(w._replay_fx(), tiles, d);
          } },
        { "fire_wave",
          [](World& w, ZoneFields& f) {
              // The wave takes whole tile numbers and not pixel centres, hence coord() and not
              // centre().
              const int x = f.coord("from_x"), y = f.coord("from_y");
              const std::string dir = f.text("dir", "down"), element = f.text("element", "fire");
              const int depth = f.count("depth", 4), width = f.count("width", 3);
              if (f.ok()) w._fx_fire_wave(x, y, dir, depth, width, element);
          } },
    };
    return kinds;
}

// Bounds the fields, looks up the kind and hands over to its entry in the table. Anything that is
// not an object ends here, before a field is read.
void World::spawn_zone_effect(const Record& data) {
    if (!data.is_object()) return;
    // This local copy must live until the replay returns, because fields refers to it.
    const Record bounded_data = clamp_effect_fields(data);
    const auto& kinds = ZoneReplay::kinds();
    const std::string kind = rec::s(bounded_data, "kind");
    const auto it = kinds.find(kind);
    if (it == kinds.end()) return;
    ZoneFields fields(bounded_data);
    it->second(*this, fields);
}

// ---------------------------------------------------------------- monsters' attacks

World::MonsterAttackFx World::monster_attack_fx(std::string_view mtype, std::string_view element,
                                                float distance_tiles) {
    // The monster's type is decided before its element: a skeleton with the fire element still
    // shoots a staff bolt and causes no explosion. The element counts only for types not named
    // here.
    if (mtype == "harpia") return MonsterAttackFx::Arrow;
    if (mtype == "dragon" || mtype == "draconato") return MonsterAttackFx::FireExplosion;
    if (mtype == "skeleton" || mtype == "naga") return MonsterAttackFx::StaffBolt;
    // The kraken alone depends on distance. A diagonal neighbour is about 1.41 tiles away and gets
    // the slam, exactly 1.5 still does, and 2 tiles gives the bolt.
    if (mtype == "kraken")
        return distance_tiles <= 1.5f ? MonsterAttackFx::TentacleSlam : MonsterAttackFx::StaffBolt;
    // Asked before the ranged test, so fire explodes even if it also counts as a ranged element.
    if (element == "fire") return MonsterAttackFx::FireExplosion;
    if (_is_ranged_element(element)) return MonsterAttackFx::StaffBolt;
    return MonsterAttackFx::None;
}

bool World::_is_ranged_element(std::string_view element) { return fx::is_ranged_element(element); }

std::pair<Color, Color> World::_staff_bolt_colors(std::string_view element) {
    return fx::staff_bolt_colors(element);
}

void World::spawn_monster_attack_effect(Vec2 from_pos, Vec2 to_pos, const std::string& mtype,
                                        const std::string& element) {
    // Read at each attack, so a changed setting applies from the next one. When the setting is
    // missing the effects are shown.
    if (rec::b(settings().video, "disable_monster_fx", false)) return;
    // A NaN would slip through the distance test as false and give the kraken a bolt, with
    // positions that cannot be drawn.
    if (!std::isfinite(from_pos.x) || !std::isfinite(from_pos.y) || !std::isfinite(to_pos.x) ||
        !std::isfinite(to_pos.y))
        return;
    // Positions are in pixels, while monster_attack_fx compares tiles.
    const float distance = (to_pos - from_pos).length() / float(TILE_SIZE);
    switch (monster_attack_fx(mtype, element, distance)) {
    case MonsterAttackFx::Arrow:
        _fx_grey_arrow(from_pos, to_pos);
        break;
    case MonsterAttackFx::FireExplosion:
        _fx_fireball(from_pos, to_pos);
        break;
    case MonsterAttackFx::StaffBolt:
        // Of these effects only the bolt is handed the element; the others are called with
        // positions alone.
        _fx_staff_bolt(from_pos, to_pos, element);
        break;
    case MonsterAttackFx::TentacleSlam:
        _fx_tentacle_slam(from_pos, to_pos);
        break;
    case MonsterAttackFx::None:
        break;
    }
}

// ---------------------------------------------------------------- the replay builders

FxFamily World::_replay_fx() {
    // A new family is made for each call and returned by value. It is marked as not local and its
    // parent is Entities, so replayed effects stand in the same layer as the players.
    FxFamily f;
    f.local = false;
    f.parent.reset(_entities);
    f.set_world(this);
    return f;
}

// Returns the nearest player strictly closer than the tolerance, or null. Someone exactly at the
// tolerance is not found. The position must be global, since it is compared with global positions.
engine::Node2D* World::_find_player_at(Vec2 pos, float tolerance_px) const {
    // The other players first, then the local one; all are children of Entities.
    engine::Node2D* best = nullptr;
    // Shared by both passes: the local player replaces a remote one only when strictly nearer, so
    // at equal distance the remote one is kept.
    float best_d = tolerance_px;
    for (const char* group : { "remote_players", "player" })
        for (const auto& child : _entities->children()) {
            auto* p = dynamic_cast<engine::Node2D*>(child.get());
            // The group test passes over everything else under Entities, such as damage texts. A
            // player queued for deletion is skipped too, because an effect attached to it would
            // vanish with it.
            if (!p || !p->is_in_group(group) || p->is_queued_for_deletion()) continue;
            const float d = p->global_position().distance_to(pos);
            if (d < best_d) {
                best = p;
                best_d = d;
            }
        }
    return best;
}

// Like most builders below, this passes its arguments on with a fresh replay family. Points and
// radii are in pixels; a builder that takes tiles has whole-number coordinates.
void World::_fx_aoe_radius_ring(Vec2 center, float radius_px, double lifetime) {
    fx::radius_ring(_replay_fx(), center, radius_px, lifetime);
}
void World::_fx_proj_arrow(Vec2 from, Vec2 to) {
    fx::projectile(_replay_fx(), fx::Projectile::Arrow, from, to);
}
void World::_fx_proj_magic_bolt(Vec2 from, Vec2 to) {
    fx::projectile(_replay_fx(), fx::Projectile::MagicBolt, from, to);
}
void World::_fx_proj_fire_bolt(Vec2 from, Vec2 to) {
    fx::projectile(_replay_fx(), fx::Projectile::FireBolt, from, to);
}
void World::_fx_proj_holy_arrow(Vec2 from, Vec2 to) {
    fx::projectile(_replay_fx(), fx::Projectile::HolyArrow, from, to);
}
void World::_fx_proj_purify_ray(Vec2 from, Vec2 to) {
    fx::projectile(_replay_fx(), fx::Projectile::PurifyRay, from, to);
}
void World::_fx_proj_ice_bolt(Vec2 from, Vec2 to) {
    fx::projectile(_replay_fx(), fx::Projectile::IceBolt, from, to);
}
void World::_fx_proj_death_bolt(Vec2 from, Vec2 to) {
    fx::projectile(_replay_fx(), fx::Projectile::DeathBolt, from, to);
}
void World::_fx_proj_nature_blast(Vec2 from, Vec2 to) {
    fx::projectile(_replay_fx(), fx::Projectile::NatureBlast, from, to);
}
void World::_fx_arcane_missile(Vec2 from, Vec2 to, float radius_px) {
    fx::arcane_missile(_replay_fx(), from, to, radius_px);
}
void World::_fx_ice_shatter(Vec2 q) { fx::ice_shatter(_replay_fx(), q); }
void World::_fx_death_burst(Vec2 q) { fx::death_burst(_replay_fx(), q); }
void World::_fx_purify_burst(Vec2 q) { fx::purify_burst(_replay_fx(), q); }
void World::_fx_arcane_burst(Vec2 q, float radius_px) { fx::arcane_burst(_replay_fx(), q, radius_px); }

void World::_fx_grey_arrow(Vec2 from, Vec2 to) { fx::grey_arrow(_replay_fx(), from, to); }
void World::_fx_staff_bolt(Vec2 from, Vec2 to, const std::string& element) {
    fx::staff_bolt(_replay_fx(), from, to, element);
}
void World::_fx_fireball(Vec2 from, Vec2 to) { fx::fireball(_replay_fx(), from, to); }
void World::_fx_tentacle_slam(Vec2 from, Vec2 to) { fx::tentacle_slam(_replay_fx(), from, to); }
// Reached from the zone_effect table and not through spawn_monster_attack_effect, so it has to
// read the setting itself.
void World::_fx_fire_wave(int from_x, int from_y, const std::string& dir, int depth, int width,
                          const std::string& element) {
    // Monster effects switched off: not even the flame balls' bursts.
    if (rec::b(settings().video, "disable_monster_fx", false)) return;
    fx::fire_wave(_replay_fx(), from_x, from_y, dir, depth, width, element);
}

void World::_fx_arrow_volley(Vec2 origin, float radius_px, int count) {
    fx::arrow_volley(_replay_fx(), origin, radius_px, count);
}
void World::_fx_volley_arrow(Vec2 from, Vec2 to, Vec2 dir) { fx::volley_arrow(_replay_fx(), from, to, dir); }
void World::_fx_light_rain(Vec2 center, float radius_px, int count) {
    fx::light_rain(_replay_fx(), center, radius_px, count);
}
void World::_fx_telegraph_then_beam(Vec2 ground) { fx::telegraph_then_beam(_replay_fx(), ground); }
// The rune comes back attached to nothing and owned by the caller, who has to add it to a parent
// for it to appear.
std::unique_ptr<engine::Node2D> World::_fx_make_telegraph_rune(Vec2 pos) {
    return fx::make_telegraph_rune(pos);
}
void World::_fx_strike_light_beam(Vec2 ground) { fx::strike_light_beam(_replay_fx(), ground); }

void World::_fx_cathedral_of_light(Vec2 center, float radius_px) {
    fx::cathedral_of_light(_replay_fx(), center, radius_px);
}
void World::_fx_cathedral_pillar(Vec2 pos) { fx::cathedral_pillar(_replay_fx(), pos); }
void World::_fx_cathedral_rays(Vec2 center, float radius_px) {
    fx::cathedral_rays(_replay_fx(), center, radius_px);
}
// Takes no replay family: the builder works from the ally's node alone. The shield, the taunt and
// stun markers and the armour ring are called the same way.
void World::_fx_ally_dome(engine::Node2D* ally) { fx::ally_dome(ally); }
void World::_fx_aegis_burst(Vec2 center, float radius_px) {
    fx::aegis_burst(_replay_fx(), center, radius_px);
}
void World::_fx_aegis_shockwave(Vec2 center, float radius_px) {
    fx::aegis_shockwave(_replay_fx(), center, radius_px);
}
void World::_fx_hex_shield(engine::Node2D* ally) { fx::hex_shield(ally); }

void World::_fx_slash_aoe(Vec2 center, float radius_px, const std::string& element) {
    fx::slash_aoe(_replay_fx(), center, radius_px, element);
}
void World::_fx_blessed_strike(Vec2 center, float radius_px) {
    fx::blessed_strike(_replay_fx(), center, radius_px);
}
void World::_fx_blessed_impact(Vec2 center, float radius_px) {
    fx::blessed_impact(_replay_fx(), center, radius_px);
}
void World::_fx_taunt_burst(Vec2 center, float radius_px, double duration) {
    fx::taunt_burst(_replay_fx(), center, radius_px, duration);
}
void World::_fx_taunt_marker(engine::Node2D* target, double duration) { fx::taunt_marker(target, duration); }

void World::_fx_earthquake(Vec2 center, float radius_px, double stun_dur) {
    // Bounded before use, so the shake's reach and the drawn quake follow the same radius. With a
    // radius of 6 tiles the camera shakes for a player up to and including 8 tiles from the
    // centre.
    const float r = bounded_radius_px(radius_px);
    // The camera shakes only for a local player within two tiles beyond the radius.
    if (Player* p = player(); p && p->global_position().distance_to(center) <= r + 2 * TILE_SIZE)
        _fx_shake_camera(0.32, 4.5);
    fx::earthquake(_replay_fx(), center, r, stun_dur);
}
void World::_fx_stun_marker(engine::Node2D* target, double duration) { fx::stun_marker(target, duration); }

void World::_fx_vital_heal(Vec2 center) { fx::vital_heal(_replay_fx(), center); }
void World::_fx_armor_ring(engine::Node2D* target, double duration) { fx::armor_ring(target, duration); }
void World::_fx_divine_heal(Vec2 center, const std::string& tier) {
    fx::divine_heal(_replay_fx(), center, tier);
}
void World::_fx_energy_heal(Vec2 center) { fx::energy_heal(_replay_fx(), center); }
void World::_fx_conjure_burst(Vec2 pos) { fx::conjure_burst(_replay_fx(), pos); }

void World::_fx_chain_lightning(Vec2 caster_pos, float radius_px) {
    fx::chain_lightning(_replay_fx(), caster_pos, radius_px, std::nullopt);
}
void World::_fx_lightning_arc(Vec2 from_pos, Vec2 to_pos, float width, Color outer_color, Color core_color) {
    fx::lightning_arc(_replay_fx(), from_pos, to_pos, width, outer_color, core_color);
}
void World::_fx_electric_burst(Vec2 pos) { fx::electric_burst(_replay_fx(), pos); }
void World::_fx_lightning_rain(Vec2 center, float radius_px, int count, double duration) {
    fx::lightning_rain(_replay_fx(), center, radius_px, count, duration);
}
void World::_fx_lightning_strike(Vec2 ground) { fx::lightning_strike(_replay_fx(), ground); }
void World::_fx_strike_lightning_bolt(Vec2 ground) { fx::strike_lightning_bolt(_replay_fx(), ground); }
void World::_fx_electric_field(Vec2 center, float radius_px, double duration) {
    fx::electric_field(_replay_fx(), center, radius_px, duration);
}

void World::_fx_fire_vortex(Vec2 center, float radius_px, int pillar_count) {
    fx::fire_vortex(_replay_fx(), center, radius_px, pillar_count);
}
void World::_fx_fire_pillar(Vec2 ground) { fx::fire_pillar(_replay_fx(), ground); }
void World::_fx_electric_wall(const Record& tiles, double duration) {
    fx::electric_wall(_replay_fx(), fx::wall_tiles(tiles), duration);
}
// The builder takes its parent by reference, so a null parent has to be caught here and gives null
// back.
engine::Node2D* World::_fx_electric_pillar(engine::Node* parent, Vec2 pos) {
    return parent ? fx::electric_pillar(*parent, pos) : nullptr;
}

// ---------------------------------------------------------------- camera shake

void World::_fx_shake_camera(double duration, double magnitude) {
    Player* p = player();
    // Holds the player's shake fields on the stack for the length of the call below. The pointer
    // taken from it is valid only that long, and it is null when there is no local player.
    std::optional<ShakeFields> local;
    if (p) local.emplace(shake_fields(*p));
    start_camera_shake(shake_fields(*this), local ? &*local : nullptr, tree(), duration, magnitude);
}

// Steps the shake kept in the world's own fields; the player's fields are handed over only at the
// start of a shake.
void World::_process_camera_shake() { step_camera_shake(shake_fields(*this), tree()); }

} // namespace vandor
