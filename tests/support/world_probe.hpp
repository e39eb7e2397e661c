/*
 * Opens a World to tests without copying its state: a probe is a bundle of references bound to one
 * world, plus methods that pass their arguments straight on to the world's own. Reading or writing
 * one of the references therefore reads or writes the world itself, and a change made through one
 * probe shows at once through another. The static members need no probe, and those that take a
 * const World are what view_drawn builds on. A probe owns nothing and must not be used after its
 * world is gone.
 */
#pragma once
// WorldProbe: the tests' one way into the world's own steps and state (its layers, containers,
// markers and registry sizes, the interface layer, the map-file and chunk steps, the chunk part's
// queue, cache and stopwatch, the camera shake, the replayed effects' builders). World and its
// chunk part name it a friend; a test names no underscore member of World itself, and everything
// else it needs is on World's public surface.
//
//   WorldProbe(world)._apply_cached_chunks_near(floor, x, y);
//   EXPECT_EQ(WorldProbe(world)._chunk_queue.size(), 0u);

#include "client/scenes/effects/effect_family.hpp"
#include "client/scenes/world/world.hpp"

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace vandor {

// With reference members a probe can be copied, the copy reaching the same world, but it cannot be
// assigned, so a test with two worlds needs two probes.
struct WorldProbe {
    using Vec2 = World::Vec2;
    using Vec2i = World::Vec2i;
    using Record = World::Record;

    // Explicit, so a World passed where a probe is expected does not compile.
    explicit WorldProbe(World& world)
        : w(world) {}
    // The pointer is dereferenced here without a check, so it must not be null; a test that looks
    // its world up has to check the result first.
    explicit WorldProbe(World* world)
        : w(*world) {}

    // Must stay declared above the reference members: members are initialised in declaration
    // order, and the initialisers below read through w.
    World& w;

    // ---- state
    // The chunk queue of a world seen through a const pointer.
    static const std::deque<ChunkData>& chunk_queue(const World& world) { return world._chunks._chunk_queue; }
    // Whether a world seen through a const pointer streams its floor, and the chunks it applied.
    static bool chunk_mode(const World& world) { return world._chunk_mode; }
    // For a const World; the member _current_world_floor() further down gives the same answer
    // through a probe, which can only be made from a world that is not const.
    static int current_world_floor(const World& world) { return world._current_world_floor(); }
    // The set is keyed by the strings of chunk_key, from chunk x, chunk y and floor. view_drawn
    // looks up 5 x 5 keys on each of two floors here, so 50 keys must be present before it answers
    // true.
    static const std::unordered_set<std::string>& loaded_chunks(const World& world) {
        return world._loaded_chunks;
    }
    // An alias of the world's queue, not a snapshot: its size read after _drain_chunk_queue is the
    // size after the drain. A reference taken from a temporary, as in auto& q =
    // WorldProbe(world)._chunk_queue, stays good once the temporary is gone, because it names the
    // world's own object.
    std::deque<ChunkData>& _chunk_queue = w._chunks._chunk_queue;
    ChunkCache& _chunk_cache = w._chunks._chunk_cache;
    // Assigning a function here replaces the clock the chunk part holds, so a test can decide what
    // time it reads. Whatever the function captures by reference must live as long as the world
    // may still call it.
    std::function<uint64_t()>& _work_clock = w._chunks._work_clock;
    Vec2i& _spawn_pos = w._spawn_pos;
    // Writing this sets the flag alone and runs none of the chunk steps. After setting it to true
    // on a world with no chunks applied, view_drawn still answers false, since the keys it looks
    // for are not in the loaded set.
    bool& _chunk_mode = w._chunk_mode;
    // Const, unlike its neighbours: a test can look at the applied chunks but cannot add or remove
    // a key by hand. The set changes only through the world's own steps.
    const std::unordered_set<std::string>& _loaded_chunks = w._loaded_chunks;
    BlockedCells& _closed_doors = w._closed_doors;
    int& _spell_session = w._spell_session;
    engine::NodeRef<engine::Camera2D>& _shake_cam = w._shake_cam;
    Vec2& _shake_orig_offset = w._shake_orig_offset;
    int _current_world_floor() { return w._current_world_floor(); }

    // ---- the world's own names and bounds
    static constexpr const char* TELEPORT_NODE = World::TELEPORT_NODE;
    // A compile-time copy of the world's constant, so a test written against it follows when the
    // world's limit changes.
    static constexpr size_t MAX_WALL_TILES = World::MAX_WALL_TILES;
    static constexpr int MAX_GROUND_EFFECT_RADIUS = World::MAX_GROUND_EFFECT_RADIUS;
    // Takes a node out of the tree at once, as the world does.
    static void free_node(engine::Node* node) { World::free_node(node); }

    // ---- what the world holds: its layers, markers and registries
    GameUI* game_ui() { return w.game_ui(); }
    engine::Node2D* objects() { return w.objects(); }
    engine::Node2D* enemies_node() { return w.enemies_node(); }
    // Another live reference like those above, initialised from w, so it too depends on w being
    // declared first.
    TileGrid& deco_data = w.deco_data;
    bool is_entity_at(Vec2i cell) { return w.is_entity_at(cell); }
    size_t deco_marker_count() { return w.deco_marker_count(); }
    engine::Sprite2D* deco_marker_at(Vec2i cell) { return w.deco_marker_at(cell); }
    size_t teleport_anim_count() { return w.teleport_anim_count(); }
    engine::AnimatedSprite2D* teleport_anim_at(Vec2i cell) { return w.teleport_anim_at(cell); }
    size_t remote_player_count() { return w.remote_player_count(); }
    size_t server_monster_count() { return w.server_monster_count(); }
    // The floor is the last argument here but the first one in _apply_cached_chunks_near. All
    // three are int, so a mixed-up order compiles without a word.
    bool is_chunk_loaded(int cx, int cy, int floor) { return w.is_chunk_loaded(cx, cy, floor); }
    engine::Node2D* ground_items_node() { return w.ground_items_node(); }
    engine::TileMapLayer* walls_layer() { return w.walls_layer(); }
    engine::TileMapLayer* walls_below_layer() { return w.walls_below_layer(); }
    engine::TileMapLayer* ground_below_layer() { return w.ground_below_layer(); }
    engine::TileMapLayer* ground_layer() { return w.ground_layer(); }
    engine::TileMapLayer* deco_layer() { return w.deco_layer(); }

    // ---- map files, building, chunk streaming
    void _drain_chunk_queue() { w._drain_chunk_queue(); }
    void _apply_chunk_sync(const ChunkData& chunk) { w._apply_chunk_sync(chunk); }
    Enemy* _spawn_enemy(const Record& sp) { return w._spawn_enemy(sp); }
    // Floor first, then the position. The int returned is the world's own result, handed back
    // unchanged.
    int _apply_cached_chunks_near(int p_floor, int wx, int wy) {
        return w._apply_cached_chunks_near(p_floor, wx, wy);
    }
    void _despawn_deco_marker(int wx, int wy) { w._despawn_deco_marker(wx, wy); }
    // The default for streamed is the probe's own and is passed on explicitly: a call with three
    // arguments sends false, whatever default the world's method may declare.
    void _ensure_deco_marker(int wx, int wy, std::string_view kind, bool streamed = false) {
        w._ensure_deco_marker(wx, wy, kind, streamed);
    }
    // Leaving the tolerance out sends 12.0f from here. A test that depends on the exact distance
    // should pass its own value, so that a change to this default cannot shift it.
    engine::Node2D* _find_player_at(Vec2 pos, float tolerance_px = 12.0f) {
        return w._find_player_at(pos, tolerance_px);
    }
    std::vector<Vec2i> _get_exit_positions(const MapConfig& map) { return w._get_exit_positions(map); }
    void _on_damage_float(Vec2 pos, const std::string& text, engine::Color color) {
        w._on_damage_float(pos, text, color);
    }
    FxFamily _replay_fx() { return w._replay_fx(); }
    // Two strings stand side by side, element before effect_type, and swapping them compiles. The
    // radius is in tiles, whereas the effect builders below take radius_px, so a value cannot be
    // carried from one to the other unconverted.
    void _on_spell_effect(Vec2 pos, const std::string& element, const std::string& effect_type,
                          double radius_tiles) {
        w._on_spell_effect(pos, element, effect_type, radius_tiles);
    }
    // Both arguments are double: duration comes first, then magnitude.
    void _fx_shake_camera(double duration, double magnitude) { w._fx_shake_camera(duration, magnitude); }

    // ---- replayed effects
    void _fx_aegis_burst(Vec2 center, float radius_px) { w._fx_aegis_burst(center, radius_px); }
    // From here on the builders are called directly, without going through _on_spell_effect, so a
    // test chooses the exact positions, radii and counts a builder gets.
    void _fx_aegis_shockwave(Vec2 center, float radius_px) { w._fx_aegis_shockwave(center, radius_px); }
    // Takes the node itself where most builders take a position. The probe adds no null check; the
    // pointer goes on as given.
    void _fx_ally_dome(engine::Node2D* ally) { w._fx_ally_dome(ally); }
    void _fx_aoe_radius_ring(Vec2 center, float radius_px, double lifetime) {
        w._fx_aoe_radius_ring(center, radius_px, lifetime);
    }
    void _fx_arcane_burst(Vec2 q, float radius_px) { w._fx_arcane_burst(q, radius_px); }
    void _fx_arcane_missile(Vec2 from, Vec2 to, float radius_px) {
        w._fx_arcane_missile(from, to, radius_px);
    }
    void _fx_armor_ring(engine::Node2D* target, double duration) { w._fx_armor_ring(target, duration); }
    // Here radius_px is a float and count an int, and numbers convert silently between the two, so
    // keep to the order shown.
    void _fx_arrow_volley(Vec2 origin, float radius_px, int count) {
        w._fx_arrow_volley(origin, radius_px, count);
    }
    void _fx_blessed_strike(Vec2 center, float radius_px) { w._fx_blessed_strike(center, radius_px); }
    void _fx_cathedral_of_light(Vec2 center, float radius_px) { w._fx_cathedral_of_light(center, radius_px); }
    void _fx_chain_lightning(Vec2 caster_pos, float radius_px) {
        w._fx_chain_lightning(caster_pos, radius_px);
    }
    void _fx_conjure_burst(Vec2 pos) { w._fx_conjure_burst(pos); }
    void _fx_death_burst(Vec2 q) { w._fx_death_burst(q); }
    void _fx_divine_heal(Vec2 center, const std::string& tier) { w._fx_divine_heal(center, tier); }
    void _fx_earthquake(Vec2 center, float radius_px, double stun_dur) {
        w._fx_earthquake(center, radius_px, stun_dur);
    }
    void _fx_electric_burst(Vec2 pos) { w._fx_electric_burst(pos); }
    void _fx_electric_field(Vec2 center, float radius_px, double duration) {
        w._fx_electric_field(center, radius_px, duration);
    }
    // The tiles arrive as a Record, the same type the messages are parsed into, not as a vector of
    // cells.
    void _fx_electric_wall(const Record& tiles, double duration) { w._fx_electric_wall(tiles, duration); }
    void _fx_energy_heal(Vec2 center) { w._fx_energy_heal(center); }
    void _fx_fire_pillar(Vec2 ground) { w._fx_fire_pillar(ground); }
    void _fx_fire_vortex(Vec2 center, float radius_px, int pillar_count) {
        w._fx_fire_vortex(center, radius_px, pillar_count);
    }
    // The start is given as two ints rather than a Vec2, and depth comes before width. Without the
    // last argument the element sent is "fire".
    void _fx_fire_wave(int from_x, int from_y, const std::string& dir, int depth, int width,
                       const std::string& element = "fire") {
        w._fx_fire_wave(from_x, from_y, dir, depth, width, element);
    }
    void _fx_fireball(Vec2 from, Vec2 to) { w._fx_fireball(from, to); }
    void _fx_grey_arrow(Vec2 from, Vec2 to) { w._fx_grey_arrow(from, to); }
    void _fx_hex_shield(engine::Node2D* ally) { w._fx_hex_shield(ally); }
    void _fx_ice_shatter(Vec2 q) { w._fx_ice_shatter(q); }
    void _fx_light_rain(Vec2 center, float radius_px, int count) {
        w._fx_light_rain(center, radius_px, count);
    }
    // The outer colour comes before the core colour; both have the same type, so only the order
    // tells them apart.
    void _fx_lightning_arc(Vec2 from_pos, Vec2 to_pos, float width, engine::Color outer_color,
                           engine::Color core_color) {
        w._fx_lightning_arc(from_pos, to_pos, width, outer_color, core_color);
    }
    // Count comes before duration, as int and double. A duration of 0.5 put in the place of count
    // would be cut to 0.
    void _fx_lightning_rain(Vec2 center, float radius_px, int count, double duration) {
        w._fx_lightning_rain(center, radius_px, count, duration);
    }
    void _fx_proj_arrow(Vec2 from, Vec2 to) { w._fx_proj_arrow(from, to); }
    void _fx_proj_death_bolt(Vec2 from, Vec2 to) { w._fx_proj_death_bolt(from, to); }
    void _fx_proj_fire_bolt(Vec2 from, Vec2 to) { w._fx_proj_fire_bolt(from, to); }
    void _fx_proj_holy_arrow(Vec2 from, Vec2 to) { w._fx_proj_holy_arrow(from, to); }
    void _fx_proj_ice_bolt(Vec2 from, Vec2 to) { w._fx_proj_ice_bolt(from, to); }
    void _fx_proj_magic_bolt(Vec2 from, Vec2 to) { w._fx_proj_magic_bolt(from, to); }
    void _fx_proj_nature_blast(Vec2 from, Vec2 to) { w._fx_proj_nature_blast(from, to); }
    void _fx_proj_purify_ray(Vec2 from, Vec2 to) { w._fx_proj_purify_ray(from, to); }
    void _fx_purify_burst(Vec2 q) { w._fx_purify_burst(q); }
    void _fx_slash_aoe(Vec2 center, float radius_px, const std::string& element) {
        w._fx_slash_aoe(center, radius_px, element);
    }
    void _fx_staff_bolt(Vec2 from, Vec2 to, const std::string& element) {
        w._fx_staff_bolt(from, to, element);
    }
    void _fx_strike_lightning_bolt(Vec2 ground) { w._fx_strike_lightning_bolt(ground); }
    void _fx_stun_marker(engine::Node2D* target, double duration) { w._fx_stun_marker(target, duration); }
    void _fx_taunt_burst(Vec2 center, float radius_px, double duration) {
        w._fx_taunt_burst(center, radius_px, duration);
    }
    void _fx_taunt_marker(engine::Node2D* target, double duration) { w._fx_taunt_marker(target, duration); }
    void _fx_tentacle_slam(Vec2 from, Vec2 to) { w._fx_tentacle_slam(from, to); }
    void _fx_vital_heal(Vec2 center) { w._fx_vital_heal(center); }
    // Three arguments of one type: start, end and direction. The direction is passed on as given
    // and is not worked out here from the other two.
    void _fx_volley_arrow(Vec2 from, Vec2 to, Vec2 dir) { w._fx_volley_arrow(from, to, dir); }
};

} // namespace vandor
