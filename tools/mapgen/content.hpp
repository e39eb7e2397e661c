#pragma once
// What the generator places besides tiles, for a fixed map or for the floors of the world:
// doors, chests, NPCs and the stairs between floors. The writers turn these into the map table,
// the world data and the server's world tables.

#include "tools/mapgen/map_grid.hpp"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace mapgen {

struct Door {
    int floor { 0 };
    Cell at;
    std::string dir { "v" }; // "v": in a wall that runs across, "h": in a wall that runs down
};

struct LootItem {
    std::string item_id;
    int qty { 1 };
};

struct Chest {
    int floor { 0 };
    Cell at;
    std::string chest_type { "wood" };
    std::vector<LootItem> loot;
};

struct Npc {
    std::string type;
    int floor { 0 };
    Cell at;
};

// One stair tile and where stepping onto it leads.
struct Stair {
    int floor { 0 };
    Cell at;
    int tile { 0 }; // T_STAIR_DOWN or T_STAIR_UP
    int to_floor { 0 };
    Cell to; // a free cell beside the stair it pairs with
};

struct Placed {
    std::vector<Door> doors;
    std::vector<Chest> chests;
    std::vector<Npc> npcs;
    std::vector<Stair> stairs;
};

// The world's floors by number, each a grid of the same size, with what stands on them.
struct Floors {
    std::map<int, MapGrid> grids;
    Placed placed;

    MapGrid& at(int floor) { return grids.at(floor); }
    const MapGrid& at(int floor) const { return grids.at(floor); }
    bool has(int floor) const { return grids.count(floor) != 0; }
};

} // namespace mapgen
