// What stands in the world besides the ground: the placed-objects part (doors, chests, NPCs,
// decoration objects and ground items, placed from a fixed map's record or from the world data of
// one floor; the server's door states, chest answers, ground items and ground effects), and the
// world's own reads of it: the chest tiles, the monsters, the exits of a fixed map and the
// transition test of a step.
#include "client/scenes/effects/effect_life.hpp"
#include "client/scenes/world/entities/chest.hpp"
#include "client/scenes/world/entities/door.hpp"
#include "client/scenes/world/entities/enemy.hpp"
#include "client/scenes/world/entities/ground_item.hpp"
#include "client/scenes/world/entities/npc.hpp"
#include "client/scenes/world/placed_objects.hpp"
#include "client/scenes/world/world.hpp"
#include "client/services/events.hpp"
#include "client/services/game_data.hpp"
#include "client/services/services.hpp"
#include "common/map_files.hpp"
#include "engine/render/color_rect_2d.hpp"
#include "engine/render/particles_2d.hpp"
#include "engine/render/tile_map_layer.hpp"

#include <cmath>

namespace vandor {

namespace rec = engine::rec;
using engine::Color;
using engine::Vec2;
using engine::Vec2i;

// ---------------------------------------------------------------- placing content

void PlacedObjects::place_npc(const std::string& type, Vec2i cell, engine::Node* parent) {
    // The parent owns the new node and no list here keeps it, so an NPC leaves the world only with
    // its parent or by being freed through the tree.
    auto* npc = static_cast<NPC*>(parent->add_child(std::make_unique<NPC>()));
    npc->setup(type, game_data().npc_config(type), cell);
}

void PlacedObjects::place_door(const MapObject& obj, engine::Node* parent) {
    // A record that lacks either coordinate is skipped whole: no node is made and no cell gets
    // closed.
    if (!obj.x || !obj.y) return;
    auto* door = static_cast<Door*>(parent->add_child(std::make_unique<Door>()));
    door->setup(*obj.x, *obj.y, obj.open, &_world, obj.dir);
    // Only a door that starts closed is entered in the set. An open one writes nothing, so the
    // callers clear the set before they place doors; otherwise a cell closed by the previous map
    // would stay closed.
    if (!obj.open) _world._closed_doors.set_door({ *obj.x, *obj.y }, true);
    _doors.emplace_back(door);
}

// Returns the chest so that the caller can still stamp it, as spawn_world_objects does with the
// floor; null means the record had no full position.
Chest* PlacedObjects::place_chest(const MapObject& obj, engine::Node* parent) {
    if (!obj.x || !obj.y) return nullptr;
    auto* chest = static_cast<Chest*>(parent->add_child(std::make_unique<Chest>()));
    _chests.emplace_back(chest);
    chest->setup(*obj.x, *obj.y, obj.chest_type, obj.loot, &_world);
    return chest;
}

void PlacedObjects::place_map_content(const MapConfig& map) {
    for (const NpcPlacement& n : map.npcs)
        place_npc(n.type, { n.x, n.y }, _world._entities);
    _world._closed_doors.clear();
    for (const MapObject& obj : map.objects)
        if (obj.type == "door") place_door(obj, _world._entities);
    for (const MapObject& obj : map.objects)
        if (obj.type == "chest") place_chest(obj, _world._entities);
    for (const ItemSpawn& s : map.item_spawns) {
        const Record& cat = game_data().item(s.item_id);
        if (s.item_id.empty() || cat.empty()) continue;
        // A copy, because the catalogue record is shared by all spawns of this item and the id is
        // written into it on the next line.
        Record item = cat;
        item["item_id"] = s.item_id;
        // A quantity of 0 or below still places one item, and a huge one stops at the limit. Each
        // unit becomes its own node: a quantity of 3 gives three nodes on the same cell centre,
        // all with database id 0, which marks them as the map's own for clear_map_ground_items.
        const int qty = std::clamp(s.qty, 1, World::MAX_ITEM_SPAWN_QTY);
        for (int i = 0; i < qty; ++i)
            spawn_ground_item_node(item, cell_center({ s.x, s.y }), 0);
    }
}

void PlacedObjects::spawn_world_npcs(int floor) {
    const WorldData& wd = game_data().world();
    // World NPCs hang under the objects node, while those of a fixed map go under the entities
    // node.
    for (const NpcPlacement* n : wd.npcs_on_floor(floor))
        place_npc(n->type, { n->x, n->y }, _world._objects);
}

void PlacedObjects::spawn_world_objects(int floor) {
    // Has to come before the loop, since place_door only ever adds closed cells.
    _world._closed_doors.clear();
    const WorldData& wd = game_data().world();
    for (const MapObject* obj : wd.objects_on_floor(floor)) {
        if (obj->type == "door") {
            place_door(*obj, _world._objects);
        } else if (obj->type == "chest") {
            // The floor is stamped here because place_chest does not know it;
            // restore_chest_tiles_in_rect compares it with the current floor before it draws a
            // tile.
            if (Chest* c = place_chest(*obj, _world._objects)) c->chest_floor = floor;
        } else if (deco_sprite(obj->type)) {
            // A missing coordinate counts as 0 here, unlike doors and chests, which are skipped
            // without one.
            _world._ensure_deco_marker(obj->x.value_or(0), obj->y.value_or(0), obj->type);
        }
    }
}

// Repeats only the decoration branch of spawn_world_objects. Doors, chests and the closed cells
// are left alone, so their present state survives the call.
void PlacedObjects::respawn_world_decos(int floor) {
    const WorldData& wd = game_data().world();
    for (const MapObject* obj : wd.objects_on_floor(floor))
        if (deco_sprite(obj->type))
            _world._ensure_deco_marker(obj->x.value_or(0), obj->y.value_or(0), obj->type);
}

// Drops the references and frees no node itself; the nodes belong to their parents in the tree.
void PlacedObjects::forget_all() {
    _chests.clear();
    _doors.clear();
}

void World::_spawn_teleport_anims() {
    // The product is taken in 64 bits, as width times height of a large map could overflow an int.
    // Maps from this size on get neither the stair tiles nor the animations.
    if (int64_t(map_width) * int64_t(map_height) >= LARGE_MAP_CELLS) return;
    for (int y = 0; y < map_height; ++y)
        for (int x = 0; x < int(map_data[size_t(y)].size()); ++x) {
            const int id = map_data[size_t(y)][size_t(x)];
            // A stair needs just its tile in the ground layer, while a teleport gets an animation
            // of its own.
            if (is_stair_id(id))
                _ground->set_cell({ x, y }, 0, { id, 0 });
            else if (is_teleport_id(id))
                _spawn_single_teleport_anim(x, y, id);
        }
}

std::vector<Enemy*> World::get_enemies() const {
    std::vector<Enemy*> out;
    // Being a child is not enough: an enemy that has left the "enemies" group is no longer
    // reported, even while its node still exists.
    for (const auto& c : _enemies->children())
        if (auto* e = dynamic_cast<Enemy*>(c.get()); e && e->is_in_group("enemies")) out.push_back(e);
    return out;
}

std::vector<engine::Node2D*> World::fx_monsters() const {
    const std::vector<Enemy*> enemies = get_enemies();
    return { enemies.begin(), enemies.end() };
}

// ---------------------------------------------------------------- exits and transitions

std::vector<Vec2i> World::_get_exit_positions(const MapConfig& map) const {
    // The grid starts out all void, so a row shorter than the map width leaves void cells at its
    // end instead of being read past its length.
    TileGrid grid(map_width, map_height, T_VOID);
    for (int y = 0; y < map_height; ++y)
        for (int x = 0; x < map_width && x < int(map_data[size_t(y)].size()); ++x)
            grid.set(x, y, map_data[size_t(y)][size_t(x)]);
    return exit_cells(grid, map);
}

bool World::check_map_transition(Vec2i cell) {
    // Must stay first: the tile is dereferenced below without a check of its own, so this test has
    // to turn away cells that have no tile.
    if (!is_passable(cell.x, cell.y)) return false;
    if (map_id.starts_with("world_floor")) return false;
    const MapConfig& map = game_data().map_config(map_id);
    std::string_view key;
    // A special tile wins over the border. A stair at x = 0 looks up its stair connection, and if
    // the map has none the step does not fall back to "west_border".
    switch (*tile_at(cell.x, cell.y)) {
    case T_TELEPORT_IN:
        key = "teleport_in";
        break;
    case T_TELEPORT_OUT:
        key = "teleport_out";
        break;
    case T_STAIR_DOWN:
        key = "stair_down";
        break;
    case T_STAIR_UP:
        key = "stair_up";
        break;
    default:
        // West and east are tested before north and south, so the corner (0, 0) counts as west. On
        // a map 50 cells wide, x = 49 is the east border. An inner cell leaves the key empty and
        // leads nowhere.
        if (cell.x <= 0)
            key = "west_border";
        else if (cell.x >= map_width - 1)
            key = "east_border";
        else if (cell.y <= 0)
            key = "north_border";
        else if (cell.y >= map_height - 1)
            key = "south_border";
    }
    const MapConnection* c = key.empty() ? nullptr : map.connection(key);
    if (!c) return false;
    // This only asks for the change; the map is still the old one when the event is emitted, and
    // true tells the caller that a transition was requested.
    events().map_transition_requested.emit(c->map, c->entry_pos);
    return true;
}

// ---------------------------------------------------------------- chests

void World::set_chest_tile(Vec2i cell, int tile_id) { _ground->set_cell(cell, 0, { tile_id, 0 }); }

// The list is filtered on each call and not pruned, so references to freed chests stay in it until
// forget_all. The other chest methods go through here and need no null test.
std::vector<Chest*> PlacedObjects::live_chests() const {
    std::vector<Chest*> out;
    for (const auto& ref : _chests)
        if (Chest* c = ref.get(); c && c->is_in_group("chests")) out.push_back(c);
    return out;
}

void PlacedObjects::restore_chest_tiles_in_rect(int x0, int y0, int x1, int y1) {
    const int floor = _world._current_world_floor();
    for (Chest* c : live_chests()) {
        if (c->chest_floor != floor) continue;
        const Vec2i g = c->grid_pos;
        // The rectangle is half open: with x0 = 0 and x1 = 16 it covers columns 0 to 15.
        // Neighbouring rectangles can thus share an edge value without drawing a chest twice.
        if (g.x < x0 || g.x >= x1 || g.y < y0 || g.y >= y1) continue;
        // The tile is worked out from the chest's own state, so a chest opened earlier comes back
        // open when its part of the ground is drawn again.
        _world.set_chest_tile(g, c->is_open ? Chest::OPEN_TILE(c->chest_type)
                                            : Chest::CLOSED_TILE(c->chest_type));
    }
}

void PlacedObjects::open_chest_at(int x, int y, const Record& loot) {
    for (Chest* c : live_chests())
        if (c->grid_pos == Vec2i { x, y }) {
            // Loot that is not an array becomes an empty one, so the chest still gets its answer
            // and can rely on the type.
            c->grant_loot(loot.is_array() ? loot : Record::array());
            return;
        }
}

// The refusal counterpart of open_chest_at, with the same lookup: the first live chest on the cell
// takes the answer, and a cell without one ignores it.
void PlacedObjects::deny_chest_at(int x, int y) {
    for (Chest* c : live_chests())
        if (c->grid_pos == Vec2i { x, y }) {
            c->deny_open();
            return;
        }
}

// ---------------------------------------------------------------- doors

void PlacedObjects::apply_door_state(int x, int y, bool open) {
    // The cell's state is set first and whether or not a door node is found, so what blocks a step
    // follows the server even when there is nothing to show.
    _world.set_door_state({ x, y }, open);
    for (const auto& ref : _doors)
        if (Door* d = ref.get(); d && d->grid_pos == Vec2i { x, y }) {
            d->set_state(open);
            return;
        }
}

// ---------------------------------------------------------------- ground items

void PlacedObjects::spawn_ground_item_node(const Record& item, Vec2 pixel, int64_t db_id) {
    auto* g = static_cast<GroundItem*>(_world._ground_items->add_child(std::make_unique<GroundItem>()));
    g->setup(item, pixel);
    // The id tells the two kinds of item apart later: 0 for items of the map's own record, the
    // server's id for the rest.
    g->db_id = db_id;
}

void PlacedObjects::spawn_server_ground_item(int x, int y, const Record& item, int64_t db_id) {
    if (!item.is_object() || item.empty()) return;
    spawn_ground_item_node(item, cell_center({ x, y }), db_id);
}

void PlacedObjects::remove_ground_item_at(int x, int y, const std::string& item_name) {
    for (const auto& c : _world._ground_items->children()) {
        auto* g = dynamic_cast<GroundItem*>(c.get());
        // Nodes already queued for deletion are passed over, so two removals of the same name in
        // one frame take two different items.
        if (!g || g->is_queued_for_deletion() || g->grid_pos() != Vec2i { x, y }) continue;
        if (rec::s(g->item_data, "name") != item_name) continue;
        // Only the first match goes: of two equal items on a cell, one stays. The return right
        // after also matters, because freeing a child can change the list this loop walks.
        World::free_node(g);
        return;
    }
}

void PlacedObjects::clear_server_ground_items() {
    engine::Node2D* items = _world._ground_items;
    if (!items) return;
    // Takes every child, the map's own items included. The loop ends only if free_node removes the
    // child from its parent at once; a merely queued deletion would leave the count unchanged.
    while (items->child_count() > 0)
        World::free_node(items->child(items->child_count() - 1));
}

void PlacedObjects::clear_map_ground_items() {
    engine::Node2D* items = _world._ground_items;
    if (!items) return;
    // The items are collected first and freed in a second loop, so the child list is not changed
    // while it is being walked.
    std::vector<engine::Node*> own;
    for (const auto& c : items->children())
        if (auto* g = dynamic_cast<GroundItem*>(c.get()); g && g->db_id == 0) own.push_back(g);
    for (engine::Node* n : own)
        World::free_node(n);
}

// ---------------------------------------------------------------- ground effects

void PlacedObjects::spawn_ground_dot_visual(int cx, int cy, int radius, const std::string& element,
                                            double duration) {
    // The server's numbers: a radius is a disc of (2r + 1)^2 cells at most, each a node.
    radius = std::clamp(radius, 0, World::MAX_GROUND_EFFECT_RADIUS);
    // NaN would pass through std::clamp unchanged, so a value that is not finite becomes 0 before
    // the clamp can see it.
    duration = std::isfinite(duration) ? std::clamp(duration, 0.0, World::MAX_EFFECT_SECONDS) : 0.0;
    // These colours stay for any element other than fire and energy.
    Color first { 0.7f, 0.7f, 1.0f, 0.5f }, second { 1.0f, 1.0f, 1.0f, 0.3f };
    if (element == "fire") {
        first = { 1.0f, 0.32f, 0.04f, 0.5f };
        second = { 1.0f, 0.72f, 0.0f, 0.3f };
    } else if (element == "energy") {
        first = { 0.22f, 0.88f, 1.0f, 0.5f };
        second = { 0.55f, 1.0f, 0.28f, 0.3f };
    }
    const float lift = element == "fire" ? 20.0f : 10.0f;
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx) {
            // Cuts the square down to a disc: radius 1 keeps 5 of 9 cells, radius 2 keeps 13 of
            // 25, and radius 0 leaves just the centre.
            if (dx * dx + dy * dy > radius * radius) continue;
            auto* node = _world._entities->add<engine::Node2D>("GroundEffect");
            node->set_position(cell_center({ cx + dx, cy + dy }));
            node->set_z_index(3);
            auto* p = node->add<engine::Particles2D>("Particles");
            p->set_amount(6);
            p->set_lifetime(0.8);
            p->set_explosiveness(0.0f);
            p->set_direction({ 0, -1 });
            p->set_spread(40);
            // The y axis points down, so a negative value makes the particles rise, with twice the
            // pull for fire.
            p->set_gravity({ 0, -lift });
            p->set_initial_velocity(8, 18);
            p->set_scale_amount(1.5f, 3.0f);
            p->set_color_ramp({ { 0.0f, first }, { 1.0f, second } });
            auto* glow = node->add<engine::ColorRect2D>("Glow");
            glow->set_size({ float(World::TILE_SIZE), float(World::TILE_SIZE) });
            // The node stands at the cell's centre and the rectangle starts at its top left
            // corner, so half a tile back on both axes makes it cover the cell.
            glow->set_position({ -World::TILE_SIZE / 2.0f, -World::TILE_SIZE / 2.0f });
            glow->set_color({ first.r, first.g, first.b, 0.15f });
            // Every cell has its own timer, and freeing the cell's node takes the particles and
            // the glow along as its children.
            free_after(*node, duration);
        }
}

} // namespace vandor
