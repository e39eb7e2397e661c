#pragma once
// What stands in the world besides the ground, as a part of the world: the doors and chests it
// placed (kept by reference, as they live in the tree), the NPCs and decoration objects of a map or
// floor, and the ground items. It is given the world, under whose containers (Entities, Objects,
// GroundItems) it places its nodes and whose blocked-cell set keeps the closed doors.

#include "engine/core/math.hpp"
#include "engine/core/node.hpp"
#include "engine/core/record.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace vandor {

class World;
class Chest;
class Door;
struct MapConfig;
struct MapObject;

class PlacedObjects {
public:
    using Record = engine::Record;

    explicit PlacedObjects(World& world)
        : _world(world) {}
    PlacedObjects(const PlacedObjects&) = delete;
    PlacedObjects& operator=(const PlacedObjects&) = delete;

    // A fixed map's NPCs, doors, chests and laid-out items, under Entities.
    void place_map_content(const MapConfig& map);
    // The world data's NPCs, and its doors, chests and decorations, of one floor, under Objects.
    void spawn_world_npcs(int floor);
    void spawn_world_objects(int floor);
    void respawn_world_decos(int floor);
    // Lets go of the doors and chests of a floor whose nodes are being freed.
    void forget_all();

    // Repaints the chests of the current floor in the half-open rectangle.
    void restore_chest_tiles_in_rect(int x0, int y0, int x1, int y1);
    void open_chest_at(int x, int y, const Record& loot);
    void deny_chest_at(int x, int y);
    void apply_door_state(int x, int y, bool open);

    void spawn_ground_item_node(const Record& item, engine::Vec2 pixel, int64_t db_id);
    void spawn_server_ground_item(int x, int y, const Record& item, int64_t db_id);
    void remove_ground_item_at(int x, int y, const std::string& item_name);
    void clear_server_ground_items();
    void clear_map_ground_items();
    void spawn_ground_dot_visual(int cx, int cy, int radius, const std::string& element, double duration);

private:
    void place_door(const MapObject& obj, engine::Node* parent);
    Chest* place_chest(const MapObject& obj, engine::Node* parent);
    void place_npc(const std::string& type, engine::Vec2i cell, engine::Node* parent);
    std::vector<Chest*> live_chests() const;

    World& _world;
    std::vector<engine::NodeRef<Chest>> _chests;
    std::vector<engine::NodeRef<Door>> _doors;
};

} // namespace vandor
