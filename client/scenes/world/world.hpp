#pragma once
// World: the map the game controller shows, one instance per map or world-floor load (a floor
// change inside the streamed world keeps it). It keeps the map as a grid of tile ids, draws it
// on tile layers with decoration and teleport sprites above, answers whether a cell can be walked
// on, streams the world floors in chunks with a short-lived cache, and keeps what the server
// reports as living in it: other players, monsters, doors, chests, ground items, spell walls and
// ground effects. It owns the local player and the interface layer.
//
// Node layout (names are what other parts look for):
//   World
//     Backdrop                 dark rectangle behind everything (z -10)
//     TileMapGroundBelow       the floor below, darkened (z -1)
//     TileMapWallsBelow        always empty
//     TileMapGround            every tile of the shown floor (z 0)
//     TileMapWalls             always empty
//     TileMapDeco              decorations, made on first need (z 1)
//     Entities                 Player, remote players, effects, markers, wall marks, bodies
//       Objects                NPCs, doors, chests and decoration markers of a world floor
//       Enemies                monsters
//       GroundItems            items on the ground
//     ChunkDebugOverlay        chunk outlines of a streamed world (z 100)
//     GameUI                   the interface layer (made through world_windows.hpp)
//
// The code is split by concern: world.cpp (layout, builds, floor change, per-frame work),
// tile_model.cpp (the tile model part: grid, passability, entity grid, map files), world_tiles.cpp
// (its drawing: backdrop, layers, markers), world_chunks.cpp (the chunk part: queue, applied set
// and cache; and the drawing of a chunk), world_objects.cpp (the placed-objects part of
// placed_objects.hpp: doors, chests, NPCs, ground items, ground effects; and the exits),
// world_registries.cpp (remote players, monsters, spell walls), world_effects.cpp (floating
// texts, bursts, replayed effects, camera shake).

#include "client/scenes/effects/effect_bounds.hpp"
#include "client/scenes/effects/effect_family.hpp"
#include "client/scenes/world/blocked_cells.hpp"
#include "client/scenes/world/chunk_cache.hpp"
#include "client/scenes/world/placed_objects.hpp"
#include "client/scenes/world/tile_model.hpp"
#include "client/scenes/world/world_chunks.hpp"
#include "client/scenes/world/world_registries.hpp"
#include "common/chunk_codec.hpp"
#include "common/content_records.hpp"
#include "common/tile_grid.hpp"
#include "common/tile_rules.hpp"
#include "engine/core/node.hpp"
#include "engine/core/record.hpp"
#include "engine/core/signal.hpp"
#include "engine/core/task.hpp"
#include "engine/render/node_2d.hpp"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace engine {
class Camera2D;
class Sprite2D;
class AnimatedSprite2D;
class TileMapLayer;
class ColorRect2D;
} // namespace engine

namespace vandor {

class Player;
class Enemy;
class RemotePlayer;
class Door;
class Chest;
class GroundItem;
class GameUI;
class ChunkDebugOverlay;

class World : public engine::Node2D, public FxWorld {
public:
    using Vec2 = engine::Vec2;
    using Vec2i = engine::Vec2i;
    using Record = engine::Record;

    static constexpr int TILE_SIZE = vandor::TILE_SIZE;
    static constexpr int CHUNK_SIZE = vandor::CHUNK_SIZE;

private:
    static constexpr size_t CHUNK_CACHE_MAX_ENTRIES = ChunkCache::MAX_ENTRIES;
    static constexpr int64_t CHUNK_CACHE_TTL_MS = ChunkCache::TTL_MS;
    static constexpr int64_t CHUNK_CACHE_EVICT_INTERVAL_MS = ChunkCache::EVICT_INTERVAL_MS;
    static constexpr int64_t CHUNK_PROCESS_BUDGET_US = 5000;
    // A fixed map of this many cells or more is drawn in batches of rows, one batch a frame.
    static constexpr int LARGE_MAP_CELLS = 10000;
    static constexpr int DRAW_BATCH_ROWS = 50;
    // The chunked world's backdrop: 100000 px square around the origin.
    static constexpr float CHUNKED_BACKDROP_HALF = 50000.0f;
    static constexpr int UNLOAD_CURRENT_FLOOR = -9999;
    // Clamps on what the server sends, before anything is allocated or spawned (the effects'
    // bounds are one table with the controller's and the effect replay's).
    static constexpr int MAX_GROUND_EFFECT_RADIUS = int(::vandor::MAX_EFFECT_RADIUS_TILES);
    static constexpr double MAX_EFFECT_SECONDS = ::vandor::MAX_EFFECT_SECONDS;
    static constexpr size_t MAX_WALL_TILES = ::vandor::MAX_EFFECT_TILES;
    static constexpr int MAX_ITEM_SPAWN_QTY = 100;
    // Node names of the teleport markers and of the spell walls' marks.
    static constexpr const char* TELEPORT_NODE = "TeleportAnim";

    // Milliseconds of the tree's real time; the chunk cache's ages read it.
    int64_t now_ms() const;

public:
    World();
    ~World() override;

    // ======================= tile model and map files =======================
    // The tile model is a part of its own (tile_model.hpp); its fields are reached here by these
    // names. map_data[y][x], row-major; on a streamed floor rows may differ in length.
private:
    TileModel _tiles;

public:
    std::vector<std::vector<int>>& map_data { _tiles.map_data };
    int& map_width { _tiles.map_width };
    int& map_height { _tiles.map_height };
    std::string map_id;

    // The floor of the loaded map: the number after "world_floor", 0 for any other map.
    int _current_world_floor() const { return _floor; }
    // The tile id at a cell; nullopt beyond the grid. Inline: the path search reads it per cell.
    std::optional<int> tile_at(int x, int y) const { return _tiles.tile_at(x, y); }

    bool is_passable(int gx, int gy) const { return _tiles.is_passable(gx, gy); }
    void set_entity_pos(Vec2i old_cell, Vec2i new_cell) { _tiles.set_entity_pos(old_cell, new_cell); }

    // Drawing progress of a fixed map, 0..1.
    engine::Signal<double> loading_progress;

    // Closed doors and spell walls: cells that block whatever their tile.
    BlockedCells& _closed_doors { _tiles.closed_doors };

    // ======================= building =======================
    // A fixed map with the player on the entry cell; waits frames only while a large map is drawn.
    engine::Task setup(std::string p_map_id, Vec2i entry_cell, int save_slot, Record ground_item_state = {});
    // A world floor whose tiles come as chunks; done in the same frame.
    void setup_world_chunked(int world_x, int world_y, int p_floor, int save_slot,
                             std::vector<ChunkData> initial_chunks = {});
    // Switches the chunked world to another floor; with an arrival tile, cached chunks around it
    // are drawn at once.
    void transition_floor(int new_floor, int new_wx = -1, int new_wy = -1);

    // A monster the client drives itself ({type, x, y}); none when the type is unknown.
    Enemy* _spawn_enemy(const Record& sp);

    void respawn_world_decos(int floor) { _placed.respawn_world_decos(floor); }
    bool check_map_transition(Vec2i cell);
    std::vector<Enemy*> get_enemies() const;

    // What the effects ask of the world (FxWorld).
    int fx_session() const override { return _spell_session; }
    void fx_burst(Vec2 pos, const std::string& element, const std::string& type,
                  double radius_tiles) override {
        _on_spell_effect(pos, element, type, radius_tiles);
    }
    void fx_fire_explosion(Vec2 pos) override { _spawn_fire_explosion_fx(pos); }
    std::vector<engine::Node2D*> fx_monsters() const override;

    // ======================= doors, chests, ground items, ground effects =======================
    void set_chest_tile(Vec2i cell, int tile_id);
    void open_chest_at(int x, int y, const Record& loot = Record::array()) {
        _placed.open_chest_at(x, y, loot);
    }
    void deny_chest_at(int x, int y) { _placed.deny_chest_at(x, y); }
    void set_door_state(Vec2i cell, bool open) { _closed_doors.set_door(cell, !open); }
    void apply_door_state(int x, int y, bool open) { _placed.apply_door_state(x, y, open); }
    void spawn_server_ground_item(int x, int y, const Record& item, int64_t db_id = 0) {
        _placed.spawn_server_ground_item(x, y, item, db_id);
    }
    void remove_ground_item_at(int x, int y, const std::string& item_name) {
        _placed.remove_ground_item_at(x, y, item_name);
    }
    void spawn_ground_dot_visual(int cx, int cy, int radius, const std::string& element, double duration) {
        _placed.spawn_ground_dot_visual(cx, cy, radius, element, duration);
    }

    // ======================= chunk streaming =======================
    // The chunks are a part of their own (world_chunks.hpp); drawing one is the world's.
    bool _chunk_mode { false };

private:
    StreamedChunks _chunks { *this };

public:
    // The keys of the chunks applied, as the chunk part keeps them.
    const std::unordered_set<std::string>& _loaded_chunks { _chunks.loaded() };

    void apply_chunk(ChunkData chunk) { _chunks.apply_chunk(std::move(chunk)); }
    void _apply_chunk_sync(const ChunkData& chunk);
    void unload_chunk(int cx, int cy, int chunk_floor = UNLOAD_CURRENT_FLOOR);
    void reset_chunk_state(bool clear_deco_markers = true);

    // ======================= registries =======================
    // The registries are parts of their own (world_registries.hpp); these are their entry points.
    void place_spell_wall(const Record& tiles, double duration) {
        _spell_wall_registry.place(tiles, duration);
    }
    void remove_spell_wall(int x, int y) { _spell_wall_registry.remove(x, y); }

    void spawn_remote_player(const Record& data) { _remote_registry.spawn(data); }
    void move_remote_player(int cid, int x, int y, const std::string& dir = "") {
        _remote_registry.move(cid, x, y, dir);
    }
    void apply_remote_facing(int cid, const std::string& dir) { _remote_registry.apply_facing(cid, dir); }
    void update_remote_player_skull(int cid, int skull) { _remote_registry.update_skull(cid, skull); }
    void despawn_remote_player(int cid) { _remote_registry.despawn(cid); }
    void clear_remote_players() { _remote_registry.clear(); }
    RemotePlayer* get_remote_player(int char_id) const { return _remote_registry.get(char_id); }

    void spawn_server_monsters(const Record& list) { _monster_registry.spawn_all(list); }
    void spawn_server_monster(const Record& data) { _monster_registry.spawn(data); }
    Enemy* get_server_monster(int sid) const { return _monster_registry.get(sid); }
    void move_server_monster(int sid, int x, int y, const std::string& dir) {
        _monster_registry.move(sid, x, y, dir);
    }
    void update_server_monster_hp(int sid, int hp, int max_hp, int dmg, int attacker_id) {
        _monster_registry.update_hp(sid, hp, max_hp, dmg, attacker_id);
    }
    void kill_server_monster(int sid) { _monster_registry.kill(sid); }
    void remove_server_monster(int sid) { _monster_registry.remove(sid); }
    void respawn_server_monster(int sid, const std::string& mtype, int x, int y, int hp, int max_hp) {
        _monster_registry.respawn(sid, mtype, x, y, hp, max_hp);
    }
    void clear_server_monsters() { _monster_registry.clear(); }

    void clear_server_ground_items() { _placed.clear_server_ground_items(); }
    // Frees the ground items without a server id: those the fixed map laid out by itself. The
    // controller calls it when the server's arrival record says what lies on the ground.
    void clear_map_ground_items() { _placed.clear_map_ground_items(); }

    // ======================= effects =======================
    // Other players' effects (from zone_effect) and monsters' attacks, drawn by the replay
    // builders at tile centres. The shapes are those of client/scenes/effects/effect_builders.hpp,
    // shared with the local player's own copies; every value that sizes an effect is held to the
    // effects' bounds, and a message naming a tile beyond the world's extent is dropped.
    static constexpr int MAX_TILE_COORD = int(CHUNKED_BACKDROP_HALF) / TILE_SIZE; // 3125
    void spawn_zone_effect(const Record& data);
    void spawn_monster_attack_effect(Vec2 from_pos, Vec2 to_pos, const std::string& mtype,
                                     const std::string& element);

    // The world's camera shake (the local player has one of its own): its state, which the shake
    // steps of camera_shake.hpp read.
    engine::NodeRef<engine::Camera2D> _shake_cam;
    int64_t _shake_until_ms { 0 };
    int64_t _shake_start_ms { 0 };
    int64_t _shake_duration_ms { 0 };
    double _shake_magnitude { 0 };
    Vec2 _shake_orig_offset;
    int _spell_session { 0 };

    // ======================= nodes =======================
    Player* player() const;
    engine::Node2D* entities() const { return _entities; }

protected:
    void process(double delta) override;

private:
    friend struct WorldProbe;
    friend struct ZoneReplay;   // the zone effects' table of builders (world_effects.cpp)
    friend class PlacedObjects; // places its nodes under the world's containers
    // The chunk part reads the clock and the work budget; the registries place their nodes.
    friend class StreamedChunks;
    friend class RemotePlayers;
    friend class ServerMonsters;
    friend class SpellWalls;

    // Takes a node out of the tree at once (queued when it has no parent).
    static void free_node(engine::Node* node);
    engine::Node2D* objects() const { return _objects; }
    engine::Node2D* enemies_node() const { return _enemies; }
    GameUI* game_ui() const;
    // The local character's id (your_id of the world_enter record), -1 without one.
    int local_character_id() const;
    // The decoration grid of a fixed map, and the cells holding a monster (the tile part keeps both).
    TileGrid& deco_data { _tiles.deco_data };
    bool is_entity_at(Vec2i cell) const { return _tiles.is_entity_at(cell); }

    // What the world holds, as the tests read it.
    size_t deco_marker_count() const { return _deco_marker_spawns.size(); }
    engine::Sprite2D* deco_marker_at(Vec2i cell) const;
    bool is_chunk_loaded(int cx, int cy, int floor) const {
        return _chunks.is_loaded(chunk_key(cx, cy, floor));
    }
    size_t teleport_anim_count() const { return _teleport_anims.size(); }
    engine::AnimatedSprite2D* teleport_anim_at(Vec2i cell) const;
    size_t remote_player_count() const { return _remote_registry.count(); }
    size_t server_monster_count() const { return _monster_registry.count(); }
    engine::Node2D* ground_items_node() const { return _ground_items; }
    engine::TileMapLayer* ground_layer() const { return _ground; }
    engine::TileMapLayer* ground_below_layer() const { return _ground_below; }
    engine::TileMapLayer* walls_layer() const { return _walls; }
    engine::TileMapLayer* walls_below_layer() const { return _walls_below; }
    engine::TileMapLayer* deco_layer() const;

    // Tile model, map files and drawing (world_tiles.cpp).
    void _parse_map(const std::string& file) { _tiles.parse_map(file); }
    void _parse_deco(const std::string& file) { _tiles.parse_deco(file); }
    void _add_background();
    engine::Task _populate_tilemaps();
    engine::TileMapLayer* _ensure_deco_layer();
    engine::Sprite2D* _spawn_deco_sprite(std::string_view kind, Vec2i cell, engine::Node* parent);
    // `streamed`: placed by a chunk, so it goes when that chunk is unloaded.
    void _ensure_deco_marker(int wx, int wy, std::string_view kind, bool streamed = false);
    void _despawn_deco_marker(int wx, int wy);
    void _clear_all_deco_markers();

    // Building steps (world.cpp, world_objects.cpp).
    void _add_ui();
    void _spawn_player(Vec2i entry_pos);
    void _spawn_teleport_anims();
    void _spawn_world_npcs(int floor) { _placed.spawn_world_npcs(floor); }
    void _spawn_world_objects(int floor) { _placed.spawn_world_objects(floor); }
    std::vector<Vec2i> _get_exit_positions(const MapConfig& map) const;
    // Event-bus handlers.
    void _on_respawn_requested();
    void _on_damage_float(Vec2 pos, const std::string& text, engine::Color color);
    void _on_item_dropped(const Record& item, Vec2 pos);
    Vec2i _spawn_pos;
    int _save_slot { -1 };

    void _restore_chest_tiles_in_rect(int x0, int y0, int x1, int y1) {
        _placed.restore_chest_tiles_in_rect(x0, y0, x1, y1);
    }

    // Chunk streaming (world_chunks.cpp): the part's steps, and the decoding of a chunk's cells.
    static ChunkCells _decode_chunk_tiles(const ChunkData& chunk) { return decode_chunk_tiles(chunk); }
    static ChunkCells _decode_deco_rle(std::span<const int> rle) { return decode_rle(rle); }
    void _apply_chunk_deco_rle(const ChunkData& chunk, int ox, int oy);
    void _drain_chunk_queue() { _chunks._drain_chunk_queue(); }
    void _cache_chunk(const ChunkData& chunk) { _chunks._cache_chunk(chunk); }
    void _evict_old_cached_chunks() { _chunks._evict_old_cached_chunks(); }
    int _apply_cached_chunks_near(int p_floor, int wx, int wy) {
        return _chunks._apply_cached_chunks_near(p_floor, wx, wy);
    }
    void _ensure_chunk_debug_overlay();
    void _spawn_single_teleport_anim(int wx, int wy, int tid);

    // Replayed effects (world_effects.cpp).
    // What a monster's attack draws, by its type and element.
    enum class MonsterAttackFx { None, Arrow, FireExplosion, StaffBolt, TentacleSlam };
    static MonsterAttackFx monster_attack_fx(std::string_view mtype, std::string_view element,
                                             float distance_tiles);
    // The event bus's element burst; the replay family asks it directly.
    void _on_spell_effect(Vec2 pos, const std::string& element, const std::string& effect_type,
                          double radius_tiles);
    void _spawn_fire_explosion_fx(Vec2 pos);
    // The world's camera-shake controller.
    void _fx_shake_camera(double duration, double magnitude);
    void _process_camera_shake();
    static bool _is_ranged_element(std::string_view element);
    static std::pair<engine::Color, engine::Color> _staff_bolt_colors(std::string_view element);
    bool _spell_session_valid(int session) const { return _spell_session == session; }
    // The player (another, then the local one) nearest to pos and strictly within the tolerance.
    engine::Node2D* _find_player_at(Vec2 pos, float tolerance_px = 12.0f) const;
    // The replay family: nodes into Entities, bursts asked of the world itself.
    FxFamily _replay_fx();
    void _fx_aoe_radius_ring(Vec2 center, float radius_px, double lifetime);
    void _fx_proj_arrow(Vec2 from, Vec2 to);
    void _fx_proj_magic_bolt(Vec2 from, Vec2 to);
    void _fx_proj_fire_bolt(Vec2 from, Vec2 to);
    void _fx_proj_holy_arrow(Vec2 from, Vec2 to);
    void _fx_proj_purify_ray(Vec2 from, Vec2 to);
    void _fx_proj_ice_bolt(Vec2 from, Vec2 to);
    void _fx_proj_death_bolt(Vec2 from, Vec2 to);
    void _fx_proj_nature_blast(Vec2 from, Vec2 to);
    void _fx_arcane_missile(Vec2 from, Vec2 to, float radius_px);
    void _fx_ice_shatter(Vec2 q);
    void _fx_death_burst(Vec2 q);
    void _fx_purify_burst(Vec2 q);
    void _fx_arcane_burst(Vec2 q, float radius_px);
    void _fx_grey_arrow(Vec2 from, Vec2 to);
    void _fx_staff_bolt(Vec2 from, Vec2 to, const std::string& element);
    void _fx_fireball(Vec2 from, Vec2 to);
    void _fx_tentacle_slam(Vec2 from, Vec2 to);
    void _fx_fire_wave(int from_x, int from_y, const std::string& dir, int depth, int width,
                       const std::string& element = "fire");
    void _fx_arrow_volley(Vec2 origin, float radius_px, int count);
    void _fx_volley_arrow(Vec2 from, Vec2 to, Vec2 dir);
    void _fx_light_rain(Vec2 center, float radius_px, int count);
    void _fx_telegraph_then_beam(Vec2 ground);
    std::unique_ptr<engine::Node2D> _fx_make_telegraph_rune(Vec2 pos);
    void _fx_strike_light_beam(Vec2 ground);
    void _fx_cathedral_of_light(Vec2 center, float radius_px);
    void _fx_cathedral_pillar(Vec2 pos);
    void _fx_cathedral_rays(Vec2 center, float radius_px);
    void _fx_ally_dome(engine::Node2D* ally);
    void _fx_aegis_burst(Vec2 center, float radius_px);
    void _fx_aegis_shockwave(Vec2 center, float radius_px);
    void _fx_hex_shield(engine::Node2D* ally);
    void _fx_slash_aoe(Vec2 center, float radius_px, const std::string& element);
    void _fx_blessed_strike(Vec2 center, float radius_px);
    void _fx_blessed_impact(Vec2 center, float radius_px);
    void _fx_taunt_burst(Vec2 center, float radius_px, double duration);
    void _fx_taunt_marker(engine::Node2D* target, double duration);
    void _fx_earthquake(Vec2 center, float radius_px, double stun_dur);
    void _fx_stun_marker(engine::Node2D* target, double duration);
    void _fx_vital_heal(Vec2 center);
    void _fx_armor_ring(engine::Node2D* target, double duration);
    void _fx_divine_heal(Vec2 center, const std::string& tier);
    void _fx_energy_heal(Vec2 center);
    void _fx_conjure_burst(Vec2 pos);
    void _fx_chain_lightning(Vec2 caster_pos, float radius_px);
    void _fx_lightning_arc(Vec2 from_pos, Vec2 to_pos, float width, engine::Color outer_color,
                           engine::Color core_color);
    void _fx_electric_burst(Vec2 pos);
    void _fx_lightning_rain(Vec2 center, float radius_px, int count, double duration);
    void _fx_lightning_strike(Vec2 ground);
    void _fx_strike_lightning_bolt(Vec2 ground);
    void _fx_electric_field(Vec2 center, float radius_px, double duration);
    void _fx_fire_vortex(Vec2 center, float radius_px, int pillar_count);
    void _fx_fire_pillar(Vec2 ground);
    // Tiles as [x, y] pairs.
    void _fx_electric_wall(const Record& tiles, double duration);
    engine::Node2D* _fx_electric_pillar(engine::Node* parent, Vec2 pos);

    static int64_t cell_key(Vec2i c) { return TileModel::cell_key(c); }

    void connect_event_handlers();
    void set_map_id(std::string id);
    // Tells the maps and the interface the floor shown and its objects.
    void announce_floor();
    void apply_deco_values(const ChunkCells& values, int ox, int oy);
    void draw_fixed_row(int y);
    void draw_fixed_decorations();
    void hide_or_free_floor_leftovers();

    int _floor { 0 };

    engine::ColorRect2D* _backdrop { nullptr };
    engine::TileMapLayer* _ground_below { nullptr };
    engine::TileMapLayer* _walls_below { nullptr };
    engine::TileMapLayer* _ground { nullptr };
    engine::TileMapLayer* _walls { nullptr };
    engine::NodeRef<engine::TileMapLayer> _deco;
    engine::Node2D* _entities { nullptr };
    engine::Node2D* _objects { nullptr };
    engine::Node2D* _enemies { nullptr };
    engine::Node2D* _ground_items { nullptr };
    engine::NodeRef<ChunkDebugOverlay> _chunk_debug;
    engine::NodeRef<GameUI> _ui;
    engine::NodeRef<Player> _player;

    struct DecoMarker {
        engine::NodeRef<engine::Sprite2D> sprite;
        bool streamed { false };
    };
    std::unordered_map<int64_t, DecoMarker> _deco_marker_spawns;
    std::unordered_map<int64_t, engine::NodeRef<engine::AnimatedSprite2D>> _teleport_anims;
    bool _handlers_connected { false };

    RemotePlayers _remote_registry { *this };
    ServerMonsters _monster_registry { *this };
    SpellWalls _spell_wall_registry { *this };
    PlacedObjects _placed { *this }; // doors, chests, NPCs, decoration objects, ground items
};

} // namespace vandor
