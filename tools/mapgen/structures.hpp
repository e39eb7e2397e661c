#pragma once
// Things that are built rather than grown: rooms and buildings with doors and furniture, towers
// of several storeys, cave systems and crypts underground, a labyrinth, graveyards, ruins,
// camps, a volcano's crater, islands, and the stairs that join the floors.

#include "engine/core/record.hpp"
#include "tools/mapgen/content.hpp"
#include "tools/mapgen/terrain.hpp"

#include <string>
#include <vector>

namespace mapgen {

// One room with walls of `wall`, floor of `floor_tile`, a door in the middle of one side
// ('n', 's', 'w', 'e'; ' ' for none) and furniture along its inner walls.
struct RoomPlan {
    Rect r;
    int wall { 12 };
    int floor_tile { 3 };
    char door { 's' };
    std::vector<int> furniture;
    std::vector<std::string> npcs;
    // Corners kept free for stairs: 0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left.
    std::vector<int> stair_corners;
};

struct RoomResult {
    Cell door;              // the door cell in the wall (no door: the room's centre)
    Cell outside;           // the cell in front of the door
    std::vector<Cell> npcs; // where each NPC of the plan stands
};

// The interior cell of a corner of a room's rectangle.
Cell room_corner(const Rect& r, int corner);

RoomResult build_room(MapGrid& g, Placed& out, int floor, const RoomPlan& plan, uint32_t seed);

// A stair down on `upper` and a stair up on `upper - 1` at the same cell.
void link_stairs(Floors& fl, int upper, Cell c);
// Fills in where each stair leads: a free cell beside its partner.
bool resolve_stairs(Floors& fl, std::string& error);

// Look of an underground area.
struct CaveStyle {
    int wall { 24 };
    Biome floor;
    float open { 0.55f }; // share of open cells before smoothing
};

// A natural cave inside r on grid g, joined up so that every anchor reaches the first.
void carve_cave(MapGrid& g, const Rect& r, const CaveStyle& style, const std::vector<Cell>& anchors,
                uint32_t seed);
// Rooms and corridors inside r; every anchor is joined to them.
void carve_dungeon(MapGrid& g, const Rect& r, int wall, const Biome& floor, const std::vector<Cell>& anchors,
                   uint32_t seed);
// A round lake of `water` with a pebbly shore.
void paint_lake(MapGrid& g, Cell c, int radius, int water, uint32_t seed);

// A labyrinth of corridors two cells wide, with an opening in the middle of each listed side
// and a hall at its centre; returns the hall's centre.
Cell build_maze(MapGrid& g, const Rect& r, int wall, const Biome& floor, const std::string& openings,
                uint32_t seed);
// A fenced graveyard with rows of headstones and a gate on each listed side.
void build_graveyard(MapGrid& g, const Rect& r, const std::string& gates, uint32_t seed);
// Broken walls around a mossy floor, fallen pillars and a statue.
void build_ruin(MapGrid& g, const Rect& r, int wall, uint32_t seed);
// A crater: a ring of rock with one pass, lava pools and scorched ground inside.
void build_crater(MapGrid& g, Cell c, int radius, char pass, uint32_t seed);
// An island of sand and pebbles joined to the shore at `from` by a pebble causeway.
void build_island(MapGrid& g, const Rect& r, Cell from, uint32_t seed);

// Replaces every passable cell that the seeds do not reach by a blocked tile that suits it
// (trees, rocks, walls); returns how many cells were closed.
int close_unreachable(MapGrid& g, const std::vector<char>& reached, const Rect& area, int blocked);

} // namespace mapgen
