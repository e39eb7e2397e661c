// The floors of the world: the surface painted zone by zone, with its coast, rivers and roads,
// then the sites built on it (the town, towers, caves and crypts below, ruins, the labyrinth),
// the stairs between floors, and the server's tables of what lives where.

#include "common/tile_rules.hpp"
#include "tools/mapgen/generator.hpp"
#include "tools/mapgen/noise.hpp"
#include "tools/mapgen/structures.hpp"

#include <algorithm>
#include <cmath>
#include <deque>

namespace mapgen {

namespace rec = engine::rec;
using namespace vandor;

namespace {

// Anything that is not a pair becomes {-1, -1}, a position left of and above the grid.
Cell read_cell(const Record& r) {
    if (r.is_array() && r.size() >= 2) return { int(rec::as_i(r[0])), int(rec::as_i(r[1])) };
    return { -1, -1 };
}

Record rect_record(const Rect& r) { return { { "x", r.x }, { "y", r.y }, { "w", r.w }, { "h", r.h } }; }

// What closes off a pocket that no one can reach, by the ground it lies on.
void close_cell(MapGrid& g, int x, int y, int floor) {
    // The sign of the floor number picks the filler: void above ground, dark cave wall below, and
    // on the surface a marker that suits the ground.
    if (floor > 0) {
        g.set(x, y, T_VOID);
        return;
    }
    if (floor < 0) {
        g.set(x, y, T_CAVE_WALL_DARK);
        return;
    }
    int ground = g.ground(x, y);
    int marker = T_ROCK_LARGE;
    if (ground == T_SNOW || ground == T_ICE_FLOOR)
        marker = T_TREE_SNOW;
    else if (ground == T_SAND || ground == T_CRACKED_SAND || ground == T_DESERT_CRACKED ||
             ground == T_BEACH_SAND)
        marker = T_ROCK_SMALL;
    else if ((ground >= T_GRASS_LIGHT && ground <= T_GRASS_DRY) ||
             (ground >= T_GRASS_FRESH && ground <= T_GRASS_SCORCHED) || ground == T_GRASS ||
             ground == T_TALL_GRASS || ground == T_FLOWER_FIELD)
        marker = T_BUSH_GREEN;
    // The marker keeps the ground it stands on if that can be walked on; otherwise grass goes
    // underneath.
    g.set_marker(x, y, marker, is_passable_id(ground) ? ground : T_GRASS);
}

// Builds the world in one pass over the design. It keeps references to the design, the biomes and
// the output, so all three must outlive it. Grids and placed things gather in the output, while
// anchors and reach flags stay here as working state.
class WorldBuilder {
public:
    WorldBuilder(const Record& design, const Biomes& biomes, Output& out)
        : _d(rec::obj(design, "world"))
        , _furnishings(rec::obj(design, "furnishings"))
        , _biomes(biomes)
        , _out(out)
        , _seed(uint32_t(rec::i(design, "seed", 1))) {}

    // The order matters. Sites overwrite the painted surface, and loose things may sit at anchors
    // that sites register. Stairs must be resolved before the walk, because the walk follows their
    // targets. Checks come after the pockets are closed, and the tables are written only when the
    // checks pass.
    bool run(std::string& error) {
        if (!make_floors(error)) return false;
        paint_surface();
        for (const auto& site : rec::list(_d, "sites"))
            if (!build_site(site, error)) return false;
        place_loose_things();
        border();
        if (!resolve_stairs(_out.world, error)) return false;
        close_pockets();
        return check(error) && tables(error);
    }

private:
    // An unknown name falls back to the first biome in name order, so the map must hold at least
    // one biome.
    const Biome& biome(const std::string& name) const {
        auto it = _biomes.find(name);
        return it != _biomes.end() ? it->second : _biomes.begin()->second;
    }
    // Seeded by name rather than by place in the list, so adding or reordering sites leaves the
    // others' seeds alone. Unnamed sites of the same kind share a seed.
    uint32_t seed_for(const Record& site) const {
        return _seed + hash_text(rec::s(site, "name", rec::s(site, "kind")).c_str()) % 100000;
    }
    MapGrid& floor(int f) { return _out.world.at(f); }

    // Every floor has the same size. If a floor number is listed twice, emplace keeps the first
    // entry. Floor 0 is required because the surface, the temple and the lamps belong to it.
    bool make_floors(std::string& error) {
        Cell size = read_cell(rec::list(_d, "size"));
        for (const auto& f : rec::list(_d, "floors")) {
            int n = int(rec::i(f, "floor"));
            _out.world.grids.emplace(n, MapGrid(size.x, size.y, int(rec::i(f, "fill", T_VOID))));
        }
        if (!_out.world.has(0)) {
            error = "the world has no floor 0";
            return false;
        }
        return true;
    }

    // Each cell takes the biome of the last zone that holds it, the edges roughened by noise.
    void paint_surface() {
        MapGrid& g = floor(0);
        struct Zone {
            const Biome* b;
            Rect r;
            int edge;
        };
        // Zones point into the biome map, whose elements stay in place, so no biome is copied.
        std::vector<Zone> zones;
        for (const auto& z : rec::list(_d, "zones"))
            zones.push_back({ &biome(rec::s(z, "biome")), read_rect(z["rect"]), int(rec::i(z, "edge", 12)) });
        const Biome& base = biome(rec::s(_d, "base_biome", "meadow"));
        for (int y = 0; y < g.h(); ++y)
            for (int x = 0; x < g.w(); ++x) {
                const Biome* b = &base;
                for (const Zone& z : zones) {
                    // The zone stays put and the tested position is shifted instead. With edge 12,
                    // a noise value of 0.75 tests the cell six columns to the right. An edge of 0
                    // gives straight borders.
                    int jx = int((value_noise(x, y, 19, _seed + 1) - 0.5f) * 2 * float(z.edge));
                    int jy = int((value_noise(x, y, 19, _seed + 2) - 0.5f) * 2 * float(z.edge));
                    if (z.r.contains(x + jx, y + jy)) b = z.b;
                }
                paint_cell(g, x, y, *b, _seed);
            }
        if (_d.contains("coast")) {
            const Record& c = _d["coast"];
            _coast = { int(rec::i(c, "x")), int(rec::i(c, "y0")), int(rec::i(c, "amp", 6)),
                       int(rec::i(c, "beach", 5)) };
            paint_coast(g, _coast, biome(rec::s(c, "biome", "beach")), _seed);
        }
        // Rivers come after the coast and roads come last, so that a road finds the water it
        // crosses and lays a bridge there.
        for (const auto& r : rec::list(_d, "rivers"))
            paint_river(g, read_points(r["points"]), int(rec::i(r, "width", 3)),
                        _seed + uint32_t(rec::i(r, "seed", 0)));
        for (const auto& r : rec::list(_d, "roads"))
            paint_road(g, read_points(r["points"]), int(rec::i(r, "width", 3)),
                       int(rec::i(r, "tile", T_DIRT_PATH)), _seed + uint32_t(rec::i(r, "seed", 0)));
    }

    // A building with optional cellar and storeys above; the stairs sit in its corners.
    RoomResult building(const Record& b, int base, uint32_t seed) {
        // Corner 0 of the ground room is kept for the stair to the first storey and corner 1 for
        // the cellar stair, so the two never compete for a cell.
        RoomPlan plan = read_room(b, _furnishings);
        const Record& storeys = rec::list(b, "storeys");
        bool cellar = b.contains("cellar");
        if (!storeys.empty()) plan.stair_corners.push_back(0);
        if (cellar) plan.stair_corners.push_back(1);
        RoomResult res = build_room(floor(base), _out.world.placed, base, plan, seed);
        for (size_t k = 0; k < storeys.size(); ++k) {
            int f = base + int(k) + 1;
            RoomPlan up = read_room(storeys[k], _furnishings);
            // Storeys take the rectangle of the ground room, which makes a corner the same cell on
            // both floors that a stair joins.
            up.r = plan.r;
            up.wall = plan.wall;
            up.door = ' ';
            // Stairs alternate between corners 0 and 2. With three storeys on floor 0, floors 0
            // and 1 join at corner 0, floors 1 and 2 at corner 2, and floors 2 and 3 at corner 0.
            // A middle storey thus keeps both corners free, one for the flight from below and one
            // for the flight up.
            up.stair_corners = { int(k & 1) * 2 };
            if (k + 1 < storeys.size()) up.stair_corners.push_back(int((k + 1) & 1) * 2);
            build_room(floor(f), _out.world.placed, f, up, seed + uint32_t(k));
            // Linked only after both rooms stand, since building a room afterwards would paint
            // over the stair.
            link_stairs(_out.world, f, room_corner(plan.r, int(k & 1) * 2));
        }
        if (cellar) {
            RoomPlan down = read_room(b["cellar"], _furnishings);
            // A cellar may have a rectangle of its own, yet its stair is placed at the corner of
            // the house above.
            if (!b["cellar"].contains("rect")) down.r = plan.r;
            down.door = ' ';
            down.stair_corners = { 1 };
            build_room(floor(base - 1), _out.world.placed, base - 1, down, seed + 50);
            link_stairs(_out.world, base, room_corner(plan.r, 1));
        }
        return res;
    }

    // A stair down from the floor above into an underground site, with a clearing round it.
    void entrance(int upper, Cell c) {
        // Clears the 3 by 3 cells around the stair, replacing blocked cells and markers but
        // leaving open ground as it is. The stair is linked last so that the gravel does not cover
        // it.
        MapGrid& g = floor(upper);
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (!g.passable(c.x + dx, c.y + dy) || is_marker_id(g.at(c.x + dx, c.y + dy)))
                    g.set(c.x + dx, c.y + dy, upper < 0 ? T_GRAVEL : T_GRAVEL);
        link_stairs(_out.world, upper, c);
    }

    // Sites are built in list order and paint straight onto the grid, so a later site covers an
    // earlier one where they overlap. An unknown kind or a floor the world lacks stops the whole
    // run with an error.
    bool build_site(const Record& s, std::string& error) {
        std::string kind = rec::s(s, "kind");
        uint32_t seed = seed_for(s);
        int f = int(rec::i(s, "floor", 0));
        if (!_out.world.has(f)) {
            error = "site " + rec::s(s, "name") + " lies on a floor the world lacks";
            return false;
        }
        MapGrid& g = floor(f);
        Rect r = s.contains("rect") ? read_rect(s["rect"]) : Rect {};
        if (kind == "town") {
            const Biome& ground = biome(rec::s(s, "biome", "town"));
            for (int y = r.y; y < r.bottom(); ++y)
                for (int x = r.x; x < r.right(); ++x)
                    paint_cell(g, x, y, ground, seed);
            g.frame(r, int(rec::i(s, "wall", T_STONE_BRICK)));
            for (const auto& p : rec::list(s, "plazas"))
                g.fill(read_rect(p["rect"]), int(rec::i(p, "tile", T_COBBLESTONE)));
            // Streets are painted after the wall, so a street that crosses it breaks a gate
            // through. Buildings come after the streets and cover any part that runs beneath them.
            for (const auto& st : rec::list(s, "streets"))
                paint_road(g, read_points(st["points"]), int(rec::i(st, "width", 3)),
                           int(rec::i(st, "tile", T_COBBLESTONE_ROAD)), seed);
            for (const auto& b : rec::list(s, "buildings")) {
                Rect br = read_rect(b["rect"]);
                // The position goes into the seed so that buildings of one town get different
                // ones: a house at 10,4 adds 314, one at 11,4 adds 345.
                RoomResult rr = building(b, f, seed + uint32_t(br.x * 31 + br.y));
                if (!g.passable(rr.outside.x, rr.outside.y)) g.set(rr.outside.x, rr.outside.y, T_GRAVEL);
            }
        } else if (kind == "building") {
            RoomResult rr = building(s, f, seed);
            // Without walk_to both ends of the path are the same cell, and the road shrinks to the
            // single cell in front of the door.
            Cell to = s.contains("walk_to") ? read_cell(s["walk_to"]) : rr.outside;
            paint_road(g, { rr.outside, to }, 1, int(rec::i(s, "path_tile", T_DIRT_PATH)), seed);
        } else if (kind == "graveyard") {
            build_graveyard(g, r, rec::s(s, "gates", "s"), seed);
        } else if (kind == "ruin") {
            build_ruin(g, r, int(rec::i(s, "wall", T_MOSSY_WALL)), seed);
        } else if (kind == "maze") {
            Cell c = build_maze(g, r, int(rec::i(s, "wall", T_MOSSY_WALL)), biome(rec::s(s, "biome", "maze")),
                                rec::s(s, "openings", "e"), seed);
            // The hall's centre is only known once the maze is built, so it is kept under the
            // site's name for chests to refer to.
            _anchors[rec::s(s, "name")] = c;
        } else if (kind == "crater") {
            Cell c = read_cell(s["at"]);
            build_crater(g, c, int(rec::i(s, "radius", 12)), rec::s(s, "pass", "s")[0], seed);
            _anchors[rec::s(s, "name")] = c;
        } else if (kind == "island") {
            build_island(g, r, read_cell(s["from"]), seed);
        } else if (kind == "camp") {
            g.frame(r, T_WOOD_FENCE);
            // Each letter opens a gap three cells wide in the middle of its side, so "we" makes
            // two gates. The frame must be set first or it would close them again.
            for (char side : rec::s(s, "gates", "w"))
                for (int k = -1; k <= 1; ++k) {
                    if (side == 'n') g.set(r.cx() + k, r.y, T_DIRT_PATH);
                    if (side == 's') g.set(r.cx() + k, r.bottom() - 1, T_DIRT_PATH);
                    if (side == 'w') g.set(r.x, r.cy() + k, T_DIRT_PATH);
                    if (side == 'e') g.set(r.right() - 1, r.cy() + k, T_DIRT_PATH);
                }
            for (const auto& b : rec::list(s, "huts")) {
                RoomResult rr = building(b, f, seed + uint32_t(read_rect(b["rect"]).x));
                g.set(rr.outside.x, rr.outside.y, T_DIRT_PATH);
            }
        } else if (kind == "cave" || kind == "dungeon") {
            // Entrances go first because a cave is joined up so that the other anchors reach the
            // first one. Exits are only anchors here and get no stair of their own.
            std::vector<Cell> anchors;
            for (const auto& a : rec::list(s, "entrances"))
                anchors.push_back(read_cell(a));
            for (const auto& a : rec::list(s, "exits"))
                anchors.push_back(read_cell(a));
            int wall = int(rec::i(s, "wall", T_CAVE_WALL_DARK));
            if (kind == "cave")
                carve_cave(g, r, { wall, biome(rec::s(s, "biome", "cave")), float(rec::f(s, "open", 0.56)) },
                           anchors, seed);
            else
                carve_dungeon(g, r, wall, biome(rec::s(s, "biome", "crypt")), anchors, seed);
            for (const auto& l : rec::list(s, "lakes"))
                paint_lake(g, read_cell(l["at"]), int(rec::i(l, "radius", 5)),
                           int(rec::i(l, "water", T_WATER_DEEP)), seed);
            // Stairs are set after carving and after the lakes, either of which could otherwise
            // cover them. Each entrance uses the same cell on this floor and on the one above.
            for (const auto& a : rec::list(s, "entrances")) {
                if (!_out.world.has(f + 1)) {
                    error = "site " + rec::s(s, "name") + " has no floor above";
                    return false;
                }
                entrance(f + 1, read_cell(a));
            }
        } else if (kind == "props") {
            // Loose props are set below, once every site stands.
        } else {
            error = "unknown site kind " + kind;
            return false;
        }
        // Props are [tile, x, y] in map coordinates, not relative to the site. They run for every
        // kind of site once its structure stands, so they replace what was built there.
        for (const auto& p : rec::list(s, "props")) {
            int tile = int(rec::as_i(p[0]));
            Cell c { int(rec::as_i(p[1])), int(rec::as_i(p[2])) };
            if (is_marker_id(tile))
                g.set_marker(c.x, c.y, tile,
                             is_passable_id(g.ground(c.x, c.y)) ? g.ground(c.x, c.y) : T_GRAVEL);
            else
                g.set(c.x, c.y, tile);
        }
        return true;
    }

    void place_loose_things() {
        Placed& p = _out.world.placed;
        for (const auto& n : rec::list(_d, "npcs")) {
            Cell c = read_cell(n["at"]);
            p.npcs.push_back({ rec::s(n, "type"), int(rec::i(n, "floor")), c });
        }
        for (const auto& c : rec::list(_d, "chests")) {
            int f = int(rec::i(c, "floor"));
            // A chest sits at a site's anchor or at a fixed cell, and an offset then moves either
            // one: an anchor at 100,80 with offset 3,-1 puts it at 103,79.
            Cell at = c.contains("anchor") ? _anchors[rec::s(c, "anchor")] : read_cell(c["at"]);
            if (c.contains("offset")) {
                Cell o = read_cell(c["offset"]);
                at = { at.x + o.x, at.y + o.y };
            }
            Chest chest { f, at, rec::s(c, "type", "wood"), read_loot(rec::list(c, "loot")) };
            floor(f).set(at.x, at.y, chest_closed_tile(chest.chest_type));
            p.chests.push_back(chest);
        }
        // Lamps become objects on floor 0 and leave the grid untouched, so they play no part in
        // the walk.
        for (const auto& l : rec::list(_d, "lamps")) {
            Cell c = read_cell(l);
            _out.world_objects.push_back({ { "type", "lamp" }, { "x", c.x }, { "y", c.y }, { "floor", 0 } });
        }
        for (const auto& t : rec::list(_d, "portals")) {
            Cell c = read_cell(t["at"]);
            floor(int(rec::i(t, "floor"))).set(c.x, c.y, T_TELEPORT_IN);
        }
    }

    // The world ends in rock on land; the sea runs to the edge.
    void border() {
        MapGrid& g = floor(0);
        int b = int(rec::i(_d, "border", 2));
        for (int y = 0; y < g.h(); ++y)
            for (int x = 0; x < g.w(); ++x) {
                // With a border of 2 on a map 100 wide, columns 0, 1, 98 and 99 are edge. Wet sand
                // counts as water here and is kept along with the sea.
                bool edge = x < b || y < b || x >= g.w() - b || y >= g.h() - b;
                if (edge && !is_water(g.at(x, y))) g.set(x, y, T_DARK_CRACKED_ROCK);
            }
    }

    // Every floor is walked from the temple, through the stairs; what no one can reach is closed.
    void close_pockets() {
        // The first walk finds the pockets. The second refreshes the flags from the finished
        // grids, since the checks that follow read them.
        reach_all();
        for (auto& [f, g] : _out.world.grids) {
            const std::vector<char>& seen = _reach[f];
            int closed = 0;
            for (int y = 0; y < g.h(); ++y)
                for (int x = 0; x < g.w(); ++x)
                    if (g.passable(x, y) && !seen[size_t(y) * size_t(g.w()) + size_t(x)]) {
                        close_cell(g, x, y, f);
                        ++closed;
                    }
            fprintf(stderr, "mapgen: floor %d: closed %d cells no one can reach\n", f, closed);
        }
        reach_all();
    }

    // A breadth-first walk over all floors at once, starting at the temple and the listed entries.
    // It moves in four directions, so two cells that touch only at a corner are not joined.
    void reach_all() {
        _reach.clear();
        for (const auto& [f, g] : _out.world.grids)
            _reach[f].assign(size_t(g.w()) * size_t(g.h()), 0);
        // Stairs are looked up by floor and cell. If two stairs share a cell, the later one
        // replaces the earlier in both maps.
        std::map<std::tuple<int, int, int>, Cell> hops;
        std::map<std::tuple<int, int, int>, int> hop_floor;
        for (const Stair& s : _out.world.placed.stairs) {
            hops[{ s.floor, s.at.x, s.at.y }] = s.to;
            hop_floor[{ s.floor, s.at.x, s.at.y }] = s.to_floor;
        }
        std::deque<std::pair<int, Cell>> q;
        auto push = [&](int f, Cell c) {
            // A cell is flagged when it is queued, not when it is taken out, so it enters the
            // queue at most once and the walk ends. Neighbours are pushed without a bounds test,
            // so passable must answer false outside the grid before the index is formed.
            const MapGrid& g = floor(f);
            if (!g.passable(c.x, c.y)) return;
            char& s = _reach[f][size_t(c.y) * size_t(g.w()) + size_t(c.x)];
            if (s) return;
            s = 1;
            q.push_back({ f, c });
        };
        push(0, read_cell(_d["temple"]));
        for (const auto& e : rec::list(_d, "entries"))
            push(0, read_cell(e));
        while (!q.empty()) {
            auto [f, c] = q.front();
            q.pop_front();
            auto h = hops.find({ f, c.x, c.y });
            // A stair adds the cell it leads to, and the walk also carries on past it on the same
            // floor.
            if (h != hops.end()) push(hop_floor[{ f, c.x, c.y }], h->second);
            push(f, { c.x + 1, c.y });
            push(f, { c.x - 1, c.y });
            push(f, { c.x, c.y + 1 });
            push(f, { c.x, c.y - 1 });
        }
    }

    bool reached(int f, Cell c) const {
        auto it = _reach.find(f);
        // The floor lookup is tested first, so the grid is only fetched for a floor that was
        // walked. Unknown floors and cells outside the grid count as not reached.
        if (it == _reach.end() || !_out.world.at(f).inside(c.x, c.y)) return false;
        return it->second[size_t(c.y) * size_t(_out.world.at(f).w()) + size_t(c.x)] != 0;
    }
    // Looks at the four neighbours and not at the cell itself, so a chest on a tile that blocks
    // walking can still pass.
    bool reached_beside(int f, Cell c) const {
        return reached(f, { c.x + 1, c.y }) || reached(f, { c.x - 1, c.y }) || reached(f, { c.x, c.y + 1 }) ||
               reached(f, { c.x, c.y - 1 });
    }

    // Stops at the first problem and names it in the error, so a design with several faults
    // reports them one run at a time.
    bool check(std::string& error) {
        auto where = [](int f, Cell c) {
            return std::to_string(c.x) + "," + std::to_string(c.y) + " floor " + std::to_string(f);
        };
        for (const Npc& n : _out.world.placed.npcs)
            if (!reached(n.floor, n.at)) {
                error = "NPC " + n.type + " at " + where(n.floor, n.at) + " cannot be reached";
                return false;
            }
        for (const Chest& c : _out.world.placed.chests)
            if (!reached_beside(c.floor, c.at)) {
                error = "chest at " + where(c.floor, c.at) + " cannot be reached";
                return false;
            }
        for (const auto& sp : rec::list(_d, "spawns")) {
            int f = int(rec::i(sp, "floor"));
            Rect r = read_rect(sp["rect"]);
            int n = 0;
            for (int y = r.y; y < r.bottom(); ++y)
                for (int x = r.x; x < r.right(); ++x)
                    n += reached(f, { x, y });
            // Asks for four reachable cells per monster: a count of 5 needs 20. Parts of the area
            // outside the grid add nothing to the sum.
            if (n < 4 * int(rec::i(sp, "count", 1))) {
                error = "spawn area of " + rec::s(sp, "monster") + " at " + where(f, { r.x, r.y }) +
                        " has only " + std::to_string(n) + " cells one can reach";
                return false;
            }
        }
        for (const auto& [id, reg] : rec::obj(_d, "regions").items())
            if (!reached(int(rec::i(reg, "floor")), read_cell(reg["arrival"]))) {
                error = "arrival of " + id + " cannot be reached";
                return false;
            }
        for (const auto& l : rec::list(_d, "landmarks"))
            if (!reached(int(rec::i(l, "floor")), read_cell(l["at"]))) {
                error = "landmark " + rec::s(l, "id") + " cannot be reached";
                return false;
            }
        return true;
    }

    // Collects what the server needs into one record and stores it at the end. It reads the same
    // design entries that check has already tested and has no failure of its own.
    bool tables(std::string&) {
        Record t = Record::object();
        Cell temple = read_cell(_d["temple"]);
        t["respawn"] = { { "floor", 0 }, { "x", temple.x }, { "y", temple.y } };
        t["start"] = rec::obj(_d, "start");
        Record floors = Record::array();
        for (const auto& [f, g] : _out.world.grids)
            floors.push_back(
                { { "floor", f }, { "w", g.w() }, { "h", g.h() }, { "name", floor_display_name(f) } });
        t["floors"] = floors;
        Record pz = Record::array();
        for (const auto& p : rec::list(_d, "pz")) {
            Record e = rect_record(read_rect(p["rect"]));
            e["floor"] = rec::i(p, "floor");
            e["name"] = rec::s(p, "name");
            pz.push_back(e);
        }
        t["pz"] = pz;
        Record spawns = Record::array();
        for (const auto& sp : rec::list(_d, "spawns")) {
            Record e = { { "monster", rec::s(sp, "monster") },
                         { "count", rec::i(sp, "count", 1) },
                         { "floor", rec::i(sp, "floor") } };
            // Merges x, y, w and h into the spawn entry itself, whereas a region keeps its
            // rectangle nested under "area".
            e.update(rect_record(read_rect(sp["rect"])));
            e["respawn_s"] = rec::i(sp, "respawn", 60);
            spawns.push_back(e);
        }
        t["spawns"] = spawns;
        Record regions = Record::array();
        for (const auto& [id, reg] : rec::obj(_d, "regions").items()) {
            Cell a = read_cell(reg["arrival"]);
            regions.push_back({ { "id", id },
                                { "floor", rec::i(reg, "floor") },
                                { "x", a.x },
                                { "y", a.y },
                                { "area", rect_record(read_rect(reg["area"])) } });
        }
        t["regions"] = regions;
        Record chests = Record::array();
        // Chests of the fixed maps are listed first, so those maps must already be in the output
        // before the world is generated. They are entered under their own map id with floor 0.
        for (const FixedMap& fm : _out.fixed)
            for (const auto& o : fm.record["objects"])
                if (rec::s(o, "type") == "chest")
                    chests.push_back({ { "map", fm.id },
                                       { "floor", 0 },
                                       { "x", o["x"] },
                                       { "y", o["y"] },
                                       { "chest_type", o["chest_type"] },
                                       { "loot", o["loot"] } });
        // World chests get a map id derived from their floor, which lets both sorts share one
        // table.
        for (const Chest& c : _out.world.placed.chests)
            chests.push_back({ { "map", world_floor_map_id(c.floor) },
                               { "floor", c.floor },
                               { "x", c.at.x },
                               { "y", c.at.y },
                               { "chest_type", c.chest_type },
                               { "loot", loot_record(c.loot) } });
        t["chests"] = chests;
        Record portals = Record::array();
        for (const auto& p : rec::list(_d, "portals")) {
            // The portal's own cell is on the world floor, while the entry cell belongs to the map
            // it leads to.
            Cell at = read_cell(p["at"]), to = read_cell(p["entry"]);
            portals.push_back({ { "floor", rec::i(p, "floor") },
                                { "x", at.x },
                                { "y", at.y },
                                { "map", rec::s(p, "map") },
                                { "to_x", to.x },
                                { "to_y", to.y } });
        }
        t["portals"] = portals;
        Record landmarks = Record::array();
        for (const auto& l : rec::list(_d, "landmarks")) {
            Cell at = read_cell(l["at"]);
            landmarks.push_back({ { "id", rec::s(l, "id") },
                                  { "name", rec::s(l, "name") },
                                  { "floor", rec::i(l, "floor") },
                                  { "x", at.x },
                                  { "y", at.y } });
        }
        t["landmarks"] = landmarks;
        _out.tables = t;
        return true;
    }

    const Record& _d;
    const Record& _furnishings;
    const Biomes& _biomes;
    Output& _out;
    uint32_t _seed;
    Coast _coast;
    // Filled by mazes and craters while sites are built, then read when chests are placed.
    std::map<std::string, Cell> _anchors;
    // One flag per cell for each floor, stored row by row: on a grid 100 wide, cell 3,2 is at
    // index 203.
    std::map<int, std::vector<char>> _reach;
};

} // namespace

// On failure the error says why, and the output may already hold half-built floors, so the caller
// should use it only when this returns true.
bool generate_world(const Record& design, const Biomes& biomes, Output& out, std::string& error) {
    return WorldBuilder(design, biomes, out).run(error);
}

} // namespace mapgen
