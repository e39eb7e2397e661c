// The world's own visual effects: floating combat texts, element bursts, the fire explosion, and
// the entry points through which the controller replays other players' effects and monsters'
// attacks. Everything here is display only and changes no game state.
#include "client/scenes/effects/effect_life.hpp"
#include "client/scenes/effects/spell_effect.hpp"
#include "client/scenes/game/world.hpp"
#include "client/services/game_settings.hpp"
#include "client/services/services.hpp"
#include "engine/core/random.hpp"
#include "engine/core/tween.hpp"
#include "engine/render/camera_2d.hpp"
#include "engine/render/label_2d.hpp"
#include "engine/render/polygon_2d.hpp"

#include <cmath>
#include <numbers>

namespace vandor {

namespace rec = engine::rec;
using engine::Color;

namespace {

// Builds short-lived nodes under the world's entity layer and lets tweens move, scale and fade
// them until they are freed. Two entry points feed it: spawn_zone_effect replays a recorded burst,
// and spawn_monster_attack_effect picks an effect by monster type, element and distance. Both end
// in _on_spell_effect, the fire explosion adding a flash and sparks of its own. The polygon helper
// here supplies the shapes of those two.
std::vector<engine::Vec2> disc(int points, float radius) {
    std::vector<engine::Vec2> out;
    for (int k = 0; k < points; ++k) {
        // Points are spaced evenly and the first is not repeated at the end: 16 points lie 22.5
        // degrees apart, and 6 make a hexagon.
        const double a = 2.0 * std::numbers::pi * double(k) / double(points);
        out.push_back({ float(std::cos(a)) * radius, float(std::sin(a)) * radius });
    }
    return out;
}

} // namespace

// Draws the text large and scales the label down by the camera zoom, so the glyphs are made at
// about the size they have on screen.
void World::_on_damage_float(Vec2 pos, const std::string& text, Color color) {
    const engine::Camera2D* cam = tree() ? engine::Camera2D::current(tree()) : nullptr;
    // Without a current camera a zoom of 4.5 is assumed.
    const float zoom = cam ? cam->zoom().x : 4.5f;
    auto* label = _entities->add<engine::Label2D>("DamageFloat");
    label->set_text(text);
    label->set_color(color);
    // At zoom 4.5 the font size is 27 and the scale 1/4.5, which comes to 6 world units; the
    // outline is cut from 2.25 to 2. The zoom is read once, so a later change does not alter this
    // label.
    label->set_font_size(int(6.0f * zoom));
    label->set_outline_color({ 0, 0, 0, 0.8f });
    label->set_outline_size(int(zoom * 0.5f));
    label->set_z_index(20);
    label->set_scale({ 1.0f / zoom, 1.0f / zoom });
    label->set_h_align(engine::HAlign::Left);
    label->set_v_align(engine::VAlign::Top);
    const Vec2 start = pos + Vec2 { -4.0f, -12.0f };
    label->set_position(start);
    if (!label->is_inside_tree()) return;
    auto& tw = label->create_tween();
    // Parallel mode runs the rise of 16 units and the fade together over the same 0.8 seconds.
    tw.set_parallel(true);
    tw.tween_method<float>(
        [label, start](const float& dy) {
            label->set_position(start + Vec2 { 0, -dy });
        },
        0.0f, 16.0f, 0.8);
    tw.tween_method<float>(
        [label](const float& a) {
            label->set_modulate({ 1, 1, 1, a });
        },
        1.0f, 0.0f, 0.8);
    // The chained step waits for both tweens, so the label is freed only once it is fully
    // transparent. The lambdas hold a plain pointer, which works because the tween belongs to the
    // label itself.
    tw.chain().tween_callback([label] { label->queue_free(); });
}

void World::_on_spell_effect(Vec2 pos, const std::string& element, const std::string& effect_type,
                             double radius_tiles) {
    auto* fx = _entities->add<SpellEffect>();
    fx->set_position(pos);
    fx->setup(element, effect_type, radius_tiles);
}

// Layers three things at one point: the element burst, a flash that swells, and six sparks flying
// outwards.
void World::_spawn_fire_explosion_fx(Vec2 pos) {
    _on_spell_effect(pos, "fire", "aoe_damage", 1.8);
    // Outside the tree only the burst is made, since the flash and sparks rely on tweens to fade
    // and be freed.
    if (!_entities->is_inside_tree()) return;
    auto* flash = _entities->add<engine::Polygon2D>("ExplosionFlash");
    flash->set_polygon(disc(16, 18.0f));
    flash->set_color({ 1.0f, 0.6f, 0.0f, 0.8f });
    flash->set_z_index(15);
    flash->set_position(pos);
    // The flash grows from a radius of 18 to 28.8 units, over the same 0.2 seconds in which it
    // fades.
    flash->create_tween().tween_method<Vec2>([flash](const Vec2& s) { flash->set_scale(s); }, { 1, 1 },
                                             { 1.6f, 1.6f }, 0.2);
    fade_and_free(*flash, 0.2);
    engine::Random& rng = engine::rng();
    for (int i = 0; i < 6; ++i) {
        auto* spark = _entities->add<engine::Polygon2D>("ExplosionSpark");
        spark->set_polygon(disc(6, 2.5f));
        spark->set_color({ 1.0f, float(rng.randf_range(0.3, 0.7)), 0.0f, 1.0f });
        spark->set_z_index(13);
        spark->set_position(pos);
        Vec2 e { float(rng.randf_range(-1, 1)), float(rng.randf_range(-1, 1)) };
        // Normalising leaves only the direction, so the distance comes from the next draw alone:
        // 18 to 42 units.
        e = e.normalized();
        const Vec2 to = pos + e * float(rng.randf_range(18, 42));
        spark->create_tween().tween_method<Vec2>([spark](const Vec2& p) { spark->set_position(p); }, pos, to,
                                                 0.45);
        fade_and_free(*spark, 0.45);
    }
}

// The replay builders of the other players' effects come with the spell visuals; the element
// burst ("spell") is drawn already.
void World::spawn_zone_effect(const Record& data) {
    // Only the "spell" kind is drawn; a record of another kind is ignored.
    const std::string kind = rec::s(data, "kind");
    if (kind == "spell") {
        // The record's integers are clamped to the 32-bit range of a tile coordinate, so a huge
        // value ends at the limit instead of wrapping to an unrelated tile.
        const Vec2i tile { rec::clamp_int(rec::i(data, "x", 0), INT32_MIN, INT32_MAX),
                           rec::clamp_int(rec::i(data, "y", 0), INT32_MIN, INT32_MAX) };
        _on_spell_effect(cell_center(tile), rec::s(data, "element", "physical"),
                         rec::s(data, "fx", "attack_impact"), rec::f(data, "radius", 0.0));
    }
}

// The monster's type is tested before its element, so a dragon with "ice" still gives the fire
// explosion. Element decides only for types not named here, and an unlisted element gives None.
World::MonsterAttackFx World::monster_attack_fx(std::string_view mtype, std::string_view element,
                                                float distance_tiles) {
    if (mtype == "harpia") return MonsterAttackFx::Arrow;
    if (mtype == "dragon" || mtype == "draconato") return MonsterAttackFx::FireExplosion;
    if (mtype == "skeleton" || mtype == "naga") return MonsterAttackFx::StaffBolt;
    // The kraken is the one type for which distance counts: at 1.5 tiles or less it slams, beyond
    // that it uses the bolt.
    if (mtype == "kraken")
        return distance_tiles <= 1.5f ? MonsterAttackFx::TentacleSlam : MonsterAttackFx::StaffBolt;
    if (element == "fire") return MonsterAttackFx::FireExplosion;
    for (std::string_view e : { "magic", "nature", "energy", "holy", "water", "ice" })
        if (element == e) return MonsterAttackFx::StaffBolt;
    return MonsterAttackFx::None;
}

void World::spawn_monster_attack_effect(Vec2 from_pos, Vec2 to_pos, const std::string& mtype,
                                        const std::string& element) {
    if (rec::b(settings().video, "disable_monster_fx", false)) return;
    // Positions are in world units, so the length is divided by the tile size to match the limit
    // in monster_attack_fx.
    const float distance = (to_pos - from_pos).length() / float(TILE_SIZE);
    // The arrow, the staff bolt and the tentacle slam come with the spell visuals.
    if (monster_attack_fx(mtype, element, distance) == MonsterAttackFx::FireExplosion)
        _spawn_fire_explosion_fx(to_pos);
}

// Resets the reference once the camera it pointed to no longer exists.
void World::_process_camera_shake() {
    if (_shake_cam && !_shake_cam.get()) _shake_cam.reset();
}

} // namespace vandor
