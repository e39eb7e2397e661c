// The world's layout, its two builds (a fixed map, a streamed world floor), the floor change
// inside the streamed world, the steps that put its own inhabitants in place and its per-frame
// work.
#include "client/scenes/world/world.hpp"

#include "client/scenes/effects/camera_shake.hpp"
#include "client/scenes/world/chunk_debug_overlay.hpp"
#include "client/scenes/world/entities/dead_body.hpp"
#include "client/scenes/world/entities/enemy.hpp"
#include "client/scenes/world/entities/player.hpp"
#include "client/scenes/world/world_windows.hpp"
#include "client/services/events.hpp"
#include "client/services/game_clock.hpp"
#include "client/services/game_data.hpp"
#include "client/services/named_values.hpp"
#include "client/services/services.hpp"
#include "common/map_files.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/platform/os.hpp"
#include "engine/render/camera_2d.hpp"
#include "engine/render/color_rect_2d.hpp"
#include "engine/render/tile_map_layer.hpp"

#include <fmt/printf.h>

namespace vandor {

namespace rec = engine::rec;
using engine::Node;
using engine::Vec2i;

namespace {

// Every instance of the world draws the one atlas: tile id N is column N of row 0.
engine::TileSetRef world_tile_set() {
    // Both statics live for the whole run, so the atlas is loaded at most once, when the first
    // layer is made. `tried` is set before the load, so a failed load isn't repeated: every later
    // call returns the same null reference.
    static engine::TileSetRef shared;
    static bool tried = false;
    if (!tried) {
        tried = true;
        if (engine::TextureRef tex = engine::load_texture("res://assets/Tiles/tileset.png")) {
            shared = std::make_shared<engine::TileSet>();
            shared->texture = std::move(tex);
            shared->tile_size = { TILE_SIZE, TILE_SIZE };
        }
    }
    return shared;
}

// The parent owns the new layer; the returned pointer is only borrowed, and World keeps it as a
// plain member.
engine::TileMapLayer* make_layer(engine::Node& parent, const char* name, int z) {
    auto* layer = parent.add<engine::TileMapLayer>(name);
    layer->set_tile_set(world_tile_set());
    layer->set_z_index(z);
    return layer;
}

// The lower floor shows through where the current floor has no tile, darkened so that it reads
// as lying beneath.
constexpr engine::Color BELOW_TINT { 0.42f, 0.42f, 0.5f, 1.0f };

} // namespace

int64_t World::now_ms() const { return clock_ms(*this); }

World::World()
    : Node2D("World") {
    _ground_below = make_layer(*this, "TileMapGroundBelow", -1);
    _ground_below->set_modulate(BELOW_TINT);
    _walls_below = make_layer(*this, "TileMapWallsBelow", -1);
    _walls_below->set_modulate(BELOW_TINT);
    _ground = make_layer(*this, "TileMapGround", 0);
    // Every tile of the shown floor is opaque (void and markers erase their cell), so the floor
    // below is drawn only where the shown floor has no tile.
    _ground_below->set_covered_by(_ground);
    _walls = make_layer(*this, "TileMapWalls", 0);
    _entities = add<engine::Node2D>("Entities");
    _entities->set_y_sort_enabled(true);
    _objects = _entities->add<engine::Node2D>("Objects");
    _enemies = _entities->add<engine::Node2D>("Enemies");
    _ground_items = _entities->add<engine::Node2D>("GroundItems");
    for (engine::Node2D* container : { _objects, _enemies, _ground_items })
        container->set_y_sort_enabled(true);
}

World::~World() = default;

// With a parent, remove_child hands back ownership and `gone` destroys the node on return, so the
// caller's pointer is dead afterwards and the parent's child count has already dropped. A node
// without a parent is only queued. Null is accepted and does nothing.
void World::free_node(Node* node) {
    if (!node) return;
    if (Node* p = node->parent()) {
        std::unique_ptr<Node> gone = p->remove_child(node);
        return;
    }
    node->queue_free();
}

Player* World::player() const { return _player.get(); }
GameUI* World::game_ui() const { return _ui.get(); }

int World::local_character_id() const {
    if (!tree()) return -1;
    return NamedValues(*tree()).own_character_id();
}

// Keeps map_id and _floor in step, so a map change should go through here. An id that is not a
// world floor gives 0, which means _floor == 0 alone does not tell a fixed map from world floor 0.
void World::set_map_id(std::string id) {
    map_id = std::move(id);
    _floor = world_floor_of(map_id).value_or(0);
}

void World::process(double) {
    _process_camera_shake();
    _drain_chunk_queue();
}

void World::connect_event_handlers() {
    // Both builds call this. Without the flag a second call would connect every handler again, and
    // one event would then draw its effect or drop its item twice.
    if (_handlers_connected) return;
    _handlers_connected = true;
    Events& ev = events();
    ev.respawn_requested.connect(*this, [this] { _on_respawn_requested(); });
    ev.spell_effect_spawned.connect(*this, [this](Vec2 pos, const std::string& el, const std::string& type,
                                                  double r) { _on_spell_effect(pos, el, type, r); });
    ev.damage_float_spawned.connect(*this, [this](Vec2 pos, const std::string& text, engine::Color c) {
        _on_damage_float(pos, text, c);
    });
    ev.item_dropped.connect(*this, [this](const Record& item, Vec2 pos) { _on_item_dropped(item, pos); });
}

// ---------------------------------------------------------------- the fixed-map build

engine::Task World::setup(std::string p_map_id, Vec2i entry_cell, int save_slot, Record) {
    // The argument is moved from here, so the rest of the build reads the map_id member.
    set_map_id(std::move(p_map_id));
    _save_slot = save_slot;
    _spawn_pos = entry_cell;
    connect_event_handlers();
    const MapConfig& map = game_data().map_config(map_id);
    // The tile and decoration grids have to be filled before the layers are drawn from them and
    // before the minimap copies are taken further down.
    _parse_map(map.file);
    _parse_deco(map.file);
    _add_background();
    // A large map suspends the build here for some frames. The interface and the player are made
    // only after it resumes, so until then player() has no player to return.
    co_await _populate_tilemaps();
    _spawn_teleport_anims();
    // Objects that lack a coordinate, or whose type has no decoration sprite, are passed over in
    // this loop.
    for (const MapObject& obj : map.objects)
        if (obj.x && obj.y && deco_sprite(obj.type))
            _spawn_deco_sprite(obj.type, { *obj.x, *obj.y }, _entities);
    _add_ui();
    _spawn_player(entry_cell);
    _placed.place_map_content(map);

    Record grid = Record::array();
    for (const auto& row : map_data)
        grid.push_back(row);
    // With a height of 0 the loop does not run, and the minimap receives an empty array rather
    // than no event at all.
    Record deco = Record::array();
    for (int y = 0; y < deco_data.h; ++y) {
        Record row = Record::array();
        for (int id : deco_data.row(y))
            row.push_back(id);
        deco.push_back(std::move(row));
    }
    Record exits = Record::array();
    for (Vec2i c : _get_exit_positions(map))
        exits.push_back(Record::array({ c.x, c.y }));
    Events& ev = events();
    ev.minimap_loaded.emit(grid, map_width, map_height);
    ev.minimap_deco_loaded.emit(deco);
    ev.minimap_objects_loaded.emit(rec::list(game_data().map_record(map_id), "objects"));
    ev.minimap_exits_loaded.emit(exits);
    ev.map_name_changed.emit(map.name);
}

// ---------------------------------------------------------------- the streamed build

void World::setup_world_chunked(int world_x, int world_y, int p_floor, int save_slot,
                                std::vector<ChunkData> initial_chunks) {
    // This also sets _floor, which the spawn steps and announce_floor below depend on.
    set_map_id(world_floor_map_id(p_floor));
    _save_slot = save_slot;
    _spawn_pos = { world_x, world_y };
    _chunk_mode = true;
    connect_event_handlers();
    // The grid starts empty and the layers are cleared before the first chunk is applied, so
    // nothing from an earlier state mixes with the chunks.
    _tiles.clear_grid();
    _add_background();
    _ensure_chunk_debug_overlay();
    for (engine::TileMapLayer* layer : { _ground, _walls, _ground_below, _walls_below })
        layer->clear();
    // Each chunk is moved out of the vector, so its elements must not be read after this loop.
    for (ChunkData& c : initial_chunks)
        apply_chunk(std::move(c));
    _add_ui();
    _spawn_player(_spawn_pos);
    _spawn_world_npcs(_floor);
    _spawn_world_objects(_floor);

    announce_floor();
}

void World::announce_floor() {
    Record objects = Record::array();
    // An object record without a "floor" field counts as lying on floor 0, so it is listed there
    // and on no other floor.
    for (const Record& o : rec::list(game_data().world_data, "objects"))
        if (rec::i(o, "floor", 0) == _floor) objects.push_back(o);
    Events& ev = events();
    ev.minimap_floor_changed.emit(_floor);
    ev.minimap_objects_loaded.emit(objects);
    ev.map_name_changed.emit(floor_display_name(_floor));
}

// Changes the floor while the local player, the interface and the event connections stay. The
// order matters: the id and floor are set first, the old floor's state and nodes are removed next,
// and only then are the new inhabitants spawned and cached chunks applied.
void World::transition_floor(int new_floor, int new_wx, int new_wy) {
    set_map_id(world_floor_map_id(new_floor));
    // Work begun under the old session number no longer matches in _spell_session_valid. For
    // example, an effect that noted session 4 finds 5 here and can tell that its floor is gone.
    ++_spell_session;
    end_camera_shake(shake_fields(*this));
    reset_chunk_state(true);
    // Blocked cells are kept by cell, without a floor, so an old door or spell wall left here
    // would block the same cell on the new floor.
    _closed_doors.clear();
    // The old floor's doors, chests, NPCs and markers.
    while (_objects->child_count() > 0) {
        // Children are taken from the end until none remain. The loop ends only because free_node
        // removes a parented node at once; a merely queued deletion would leave the count
        // unchanged.
        Node* child = _objects->child(_objects->child_count() - 1);
        child->remove_from_group("chests");
        child->remove_from_group("interactables");
        free_node(child);
    }
    // Must stay ahead of the spawn calls below, or the new floor's entries would be dropped along
    // with the old ones.
    _placed.forget_all();
    hide_or_free_floor_leftovers();
    _spawn_world_npcs(new_floor);
    _spawn_world_objects(new_floor);
    // The default arrival tile of (-1, -1) skips the cache, and the floor then starts without any
    // pre-applied chunks.
    if (new_wx >= 0 && new_wy >= 0) {
        const int n = _apply_cached_chunks_near(new_floor, new_wx, new_wy);
        if (n > 0)
            engine::log::print(
                fmt::sprintf("[chunk-cache] pre-applied %d cached chunks for floor %d at (%d,%d)", n,
                             new_floor, new_wx, new_wy));
    }
    announce_floor();
}

void World::hide_or_free_floor_leftovers() {
    // Bodies and teleport markers never end by themselves: left hidden they would stay for good,
    // so they go; everything else that is drawn (effects, wall marks, floating texts, ground
    // effects) is hidden and ends on its own schedule.
    std::vector<Node*> to_free;
    // Nodes to be freed are only collected in this loop. free_node takes a child out of _entities
    // at once, which would change the list while it is being walked.
    for (const auto& c : _entities->children()) {
        Node* n = c.get();
        // The three containers are direct children of Entities as well; hiding one would hide
        // whatever the new floor places in it.
        if (n == _objects || n == _enemies || n == _ground_items) continue;
        if (n->is_in_group("player") || n->is_in_group("remote_players") || n->is_in_group("enemies"))
            continue;
        if (n->is_in_group("dead_bodies") || n->name() == DEAD_BODY_NODE || n->name() == TELEPORT_NODE) {
            to_free.push_back(n);
            continue;
        }
        // Nodes that are not canvas items have nothing to hide and are left as they are.
        if (auto* item = dynamic_cast<engine::CanvasItem*>(n)) item->hide();
    }
    for (Node* n : to_free)
        free_node(n);
    // The markers were freed just above, so their entries by cell have to go too.
    _teleport_anims.clear();
}

// ---------------------------------------------------------------- the world's own inhabitants

void World::_add_ui() {
    // The interface is made once per world; a repeated call keeps the existing one.
    if (_ui) return;
    _ui = add_game_ui(*this);
}

// Entities owns the player, while _player only refers to it and is set last, once the player is
// placed and loaded. Outside a tree there is no world_enter record to read, so the player loads
// from an empty one.
void World::_spawn_player(Vec2i entry_pos) {
    auto* p = static_cast<Player*>(_entities->add_child(std::make_unique<Player>()));
    p->add_to_group("player");
    p->world_ref.reset(this);
    p->set_grid_pos(entry_pos, true);
    p->load_from_net(tree() ? NamedValues(*tree()).get(named::net_world_enter) : rec::empty_obj());
    _player.reset(p);
}

// Returns null, with no node made, when the type is unknown or either coordinate is missing. A
// record without a type is treated as a "rat". The Enemies container owns the result, so callers
// only borrow it.
Enemy* World::_spawn_enemy(const Record& sp) {
    const std::string type = rec::s(sp, "type", "rat");
    if (!game_data().monster_configs().contains(type)) return nullptr;
    if (!rec::has(sp, "x") || !rec::has(sp, "y")) return nullptr;
    auto* e = static_cast<Enemy*>(_enemies->add_child(std::make_unique<Enemy>()));
    e->world_ref.reset(this);
    // Coordinates are clamped to the 32-bit range before they become a cell: an x of 5000000000
    // becomes 2147483647 instead of wrapping to an unrelated cell.
    e->setup(type, game_data().monster_config(type),
             { rec::clamp_int(rec::i(sp, "x", 0), INT32_MIN, INT32_MAX),
               rec::clamp_int(rec::i(sp, "y", 0), INT32_MIN, INT32_MAX) });
    return e;
}

// ---------------------------------------------------------------- event-bus handlers

void World::_on_respawn_requested() {
    // The request is ignored while there is no player, as during the drawing of a large fixed map.
    if (Player* p = player()) p->respawn(_spawn_pos);
}

void World::_on_item_dropped(const Record& item, Vec2 pos) { _placed.spawn_ground_item_node(item, pos, 0); }

} // namespace vandor
