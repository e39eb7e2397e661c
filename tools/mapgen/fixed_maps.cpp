// The nine fixed maps: a ring of trees or rock with openings where the map leads on, the map's
// own ground and scatter, paths between its openings, and its buildings, chests and stairs.

#include "common/tile_rules.hpp"
#include "tools/mapgen/generator.hpp"
#include "tools/mapgen/noise.hpp"
#include "tools/mapgen/structures.hpp"

#include <algorithm>
#include <set>

namespace mapgen {

namespace rec = engine::rec;
using namespace vandor;

// The argument is either the list itself or the name of a list kept in the furnishings, so several
// rooms can share one set. Anything that turns out not to be an array gives an empty result.
std::vector<int> read_ids(const Record& list_or_name, const Record& furnishings) {
    const Record& list =
        list_or_name.is_string() ? rec::list(furnishings, list_or_name.get<std::string>()) : list_or_name;
    std::vector<int> out;
    if (list.is_array())
        for (const auto& v : list)
            out.push_back(int(rec::as_i(v)));
    return out;
}

// Every field but the rectangle has a fallback: brick walls, plank floor, a door on "s", no
// furniture and no NPCs.
RoomPlan read_room(const Record& r, const Record& furnishings) {
    RoomPlan s;
    s.r = read_rect(rec::list(r, "rect"));
    s.wall = int(rec::i(r, "wall", T_BRICK_WALL));
    s.floor_tile = int(rec::i(r, "floor_tile", T_WOOD_PLANKS));
    std::string door = rec::s(r, "door", "s");
    // Only the first letter counts, so "south" and "s" give the same door. An empty string becomes
    // a space, which matches no side letter.
    s.door = door.empty() ? ' ' : door[0];
    if (r.contains("furniture")) s.furniture = read_ids(r["furniture"], furnishings);
    for (const auto& n : rec::list(r, "npcs"))
        s.npcs.push_back(rec::as_s(n));
    return s;
}

// Each entry is a pair such as ["potion", 3]. Entries that are not arrays or hold fewer than two
// values are skipped, and values after the second are ignored.
std::vector<LootItem> read_loot(const Record& list) {
    std::vector<LootItem> out;
    for (const auto& e : list)
        if (e.is_array() && e.size() >= 2) out.push_back({ rec::as_s(e[0]), int(rec::as_i(e[1], 1)) });
    return out;
}

// The reverse of read_loot, but writing objects with named fields instead of pairs. Starting from
// an explicit array keeps empty loot an empty list rather than null.
Record loot_record(const std::vector<LootItem>& loot) {
    Record out = Record::array();
    for (const auto& l : loot)
        out.push_back({ { "item_id", l.item_id }, { "qty", l.qty } });
    return out;
}

namespace {

// A gap in the border. The span includes both ends and runs along y for west and east, along x for
// north and south.
struct Opening {
    std::string side; // west, east, north, south
    int from { 0 }, to { 0 };
};

// The middle cell of an opening, and the cell one step inside the map from it.
Cell opening_mid(const MapGrid& g, const Opening& o) {
    // Integer division rounds down, so a span of 10 to 13 has its middle at 11.
    int m = (o.from + o.to) / 2;
    if (o.side == "west") return { 0, m };
    if (o.side == "east") return { g.w() - 1, m };
    if (o.side == "north") return { m, 0 };
    return { m, g.h() - 1 };
}
// Expects a cell on the border. The columns are tested first, so a corner moves sideways: (0, 0)
// gives (1, 0). A cell that is on neither side column nor the top row is taken to be on the bottom
// row.
Cell step_inside(const MapGrid& g, Cell c) {
    if (c.x == 0) return { 1, c.y };
    if (c.x == g.w() - 1) return { c.x - 1, c.y };
    if (c.y == 0) return { c.x, 1 };
    return { c.x, c.y - 1 };
}

// Leaving a map by its east side means arriving at the west side of the next one, which is how the
// connections below use this.
std::string opposite(const std::string& side) {
    if (side == "west") return "east";
    if (side == "east") return "west";
    if (side == "north") return "south";
    return "north";
}

// The keys of the record are the sides, so a map has at most one opening per side. Values that are
// not arrays of two or more numbers are dropped.
std::vector<Opening> read_openings(const Record& r) {
    std::vector<Opening> out;
    for (const auto& [side, span] : r.items())
        if (span.is_array() && span.size() >= 2)
            out.push_back({ side, int(rec::as_i(span[0])), int(rec::as_i(span[1])) });
    return out;
}

// The ring round a fixed map, open where the map leads on.
void paint_fixed_ring(MapGrid& g, const Biome& b, int ring, const std::vector<Opening>& openings, int path,
                      uint32_t seed) {
    g.frame({ 0, 0, g.w(), g.h() }, ring);
    // A marker tile stands on a ground tile, so when the ring is one, the border is set again with
    // the biome's ground beneath it.
    for (int x = 0; x < g.w(); ++x)
        for (int y : { 0, g.h() - 1 })
            if (is_marker_id(ring)) g.set_marker(x, y, ring, b.ground_at(x, y, seed));
    for (int y = 0; y < g.h(); ++y)
        for (int x : { 0, g.w() - 1 })
            if (is_marker_id(ring)) g.set_marker(x, y, ring, b.ground_at(x, y, seed));
    // Openings go last because they overwrite the ring. Both ends are included: west 10 to 13 sets
    // the four cells (0, 10) to (0, 13).
    for (const auto& o : openings)
        for (int k = o.from; k <= o.to; ++k) {
            if (o.side == "west") g.set(0, k, path);
            if (o.side == "east") g.set(g.w() - 1, k, path);
            if (o.side == "north") g.set(k, 0, path);
            if (o.side == "south") g.set(k, g.h() - 1, path);
        }
}

// The ground of a fixed map inside its ring.
void paint_fixed(MapGrid& g, const Biome& b, int ring, const std::vector<Opening>& openings, int path,
                 uint32_t seed) {
    // The loops leave out the outermost cells, which belong to the ring.
    for (int y = 1; y < g.h() - 1; ++y)
        for (int x = 1; x < g.w() - 1; ++x)
            paint_cell(g, x, y, b, seed);
    paint_fixed_ring(g, b, ring, openings, path, seed);
}

} // namespace

// Works in two passes: the first draws every grid and notes its openings, stairs and contents, the
// second writes the records. The split lets a connection point to a map that comes later in the
// design. On failure it returns false with the reason in error, and out.fixed may already hold the
// maps finished before.
bool generate_fixed_maps(const Record& design, const Biomes& biomes, Output& out, std::string& error) {
    const Record& maps = rec::obj(design, "fixed_maps");
    const Record& furnishings = rec::obj(design, "furnishings");
    uint32_t seed = uint32_t(rec::i(design, "seed", 1));

    // First the grids, so that connections can find the openings and stairs of their targets.
    struct Made {
        // What the second pass needs to know about a map besides its grid. A stair with x below 0
        // means the map has none.
        std::vector<Opening> openings;
        Cell stair_down { -1, -1 }, stair_up { -1, -1 };
        Placed placed;
    };
    std::map<std::string, Made> made;
    for (const auto& [id, m] : maps.items()) {
        // Each map gets its own seed from the design's seed plus an offset of 0 to 99999 taken
        // from its id, so adding or reordering maps does not change how the others are drawn.
        uint32_t s = seed + hash_text(id.c_str()) % 100000;
        int rows = int(rec::i(m, "rows")), cols = int(rec::i(m, "cols"));
        int ring = int(rec::i(m, "ring"));
        int path = int(rec::i(m, "path_tile", T_DIRT_PATH));
        auto bit = biomes.find(rec::s(m, "biome"));
        if (bit == biomes.end()) {
            error = id + ": unknown biome " + rec::s(m, "biome");
            return false;
        }
        FixedMap fm { id, MapGrid(cols, rows, ring), Record::object() };
        // This refers into fm, so it must not be used after fm is moved into the output at the end
        // of the loop.
        MapGrid& g = fm.grid;
        Made& mk = made[id];
        mk.openings = read_openings(rec::obj(m, "openings"));
        paint_fixed(g, bit->second, ring, mk.openings, path, s);

        // Paths from every opening and stair to the map's heart.
        Cell heart =
            m.contains("heart") ? read_points(Record::array({ m["heart"] }))[0] : Cell { cols / 2, rows / 2 };
        int path_w = int(rec::i(m, "path_width", 3));
        std::vector<Cell> ends;
        for (const auto& o : mk.openings)
            ends.push_back(opening_mid(g, o));
        if (m.contains("stair_down")) mk.stair_down = read_points(Record::array({ m["stair_down"] }))[0];
        if (m.contains("stair_up")) mk.stair_up = read_points(Record::array({ m["stair_up"] }))[0];
        // A cave is carved around its up stair, if it has one. The roads to the heart, the extra
        // paths and the second painting of the ring belong to the other layouts.
        if (rec::s(m, "layout") == "cave") {
            CaveStyle cave { ring, biomes.at(rec::s(m, "biome")), float(rec::f(m, "open", 0.55)) };
            std::vector<Cell> anchors;
            if (mk.stair_up.x >= 0) anchors.push_back(mk.stair_up);
            carve_cave(g, { 0, 0, cols, rows }, cave, anchors, s);
        } else {
            // The cell just inside the border comes second, so the road leaves the opening
            // straight before turning to the heart. The seed varies with the opening: (0, 12) adds
            // 12 and (20, 0) adds 140.
            for (const Cell& e : ends)
                paint_road(g, { e, step_inside(g, e), heart }, path_w, path, s + uint32_t(e.x * 7 + e.y),
                           path);
            for (const auto& extra : rec::list(m, "paths"))
                paint_road(g, read_points(extra), path_w, path, s + 5, path);
            // A wiggling path may have bitten into the ring beside an opening.
            paint_fixed_ring(g, bit->second, ring, mk.openings, path, s);
        }
        for (const auto& p : rec::list(m, "plazas"))
            g.fill(read_rect(p["rect"]), int(rec::i(p, "tile")));
        for (const auto& f : rec::list(m, "fences")) {
            Rect r = read_rect(f["rect"]);
            // The frame has to come before the gaps, which replace single cells of it.
            g.frame(r, T_WOOD_FENCE);
            for (const auto& gap : rec::list(f, "gaps")) {
                Cell c = read_points(Record::array({ gap }))[0];
                g.set(c.x, c.y, int(rec::i(f, "gap_tile", path)));
            }
        }
        for (const auto& b : rec::list(m, "buildings")) {
            RoomPlan plan = read_room(b, furnishings);
            // The room's doors and NPCs reach the second pass through mk.placed; nothing else in
            // this function adds any. The floor is 0 because a fixed map has just one.
            RoomResult rr = build_room(g, mk.placed, 0, plan, s);
            // A short walk from the door to the nearest path.
            if (b.contains("walk_to"))
                paint_road(g, { rr.outside, read_points(Record::array({ b["walk_to"] }))[0] }, 1, path, s,
                           path);
            else
                g.set(rr.outside.x, rr.outside.y, path);
        }
        // A prop is listed as tile, x, y. A marker keeps the ground already there, so one placed
        // on a road still has road beneath it.
        for (const auto& p : rec::list(m, "props")) {
            int tile = int(rec::as_i(p[0]));
            int x = int(rec::as_i(p[1])), y = int(rec::as_i(p[2]));
            if (is_marker_id(tile))
                g.set_marker(x, y, tile, g.ground(x, y));
            else
                g.set(x, y, tile);
        }
        // The stairs are drawn after roads, buildings and props, so none of those can cover them.
        if (mk.stair_down.x >= 0)
            g.set_marker(mk.stair_down.x, mk.stair_down.y, T_STAIR_DOWN,
                         g.ground(mk.stair_down.x, mk.stair_down.y));
        if (mk.stair_up.x >= 0)
            g.set_marker(mk.stair_up.x, mk.stair_up.y, T_STAIR_UP, g.ground(mk.stair_up.x, mk.stair_up.y));

        // Chests: on the cells the design names, or spread over the cave's far corners.
        for (const auto& c : rec::list(m, "chests")) {
            Cell at = read_points(Record::array({ c["at"] }))[0];
            Chest chest { 0, at, rec::s(c, "type", "wood"), read_loot(rec::list(c, "loot")) };
            g.set(at.x, at.y, chest_closed_tile(chest.chest_type));
            mk.placed.chests.push_back(chest);
        }

        // What cannot be reached from an opening or a stair becomes ring.
        std::vector<Cell> seeds = ends;
        if (mk.stair_down.x >= 0) seeds.push_back(mk.stair_down);
        if (mk.stair_up.x >= 0) seeds.push_back(mk.stair_up);
        int blocked = int(rec::i(m, "filler", ring));
        // The rectangle covers the inside only, so the border stays as painted. On a map of 40 by
        // 30 it starts at (1, 1) and measures 38 by 28.
        int closed = close_unreachable(g, flood(g, seeds), { 1, 1, cols - 2, rows - 2 }, blocked);
        // A large closed area is only reported; the map is still produced.
        if (closed > 40) fprintf(stderr, "mapgen: %s: closed %d unreachable cells\n", id.c_str(), closed);

        // Chests in the far corners: the reachable cell nearest each corner of the map.
        const Record& corner = rec::list(m, "corner_chests");
        if (!corner.empty()) {
            // Flooded again because the grid has changed since the first time.
            std::vector<char> seen = flood(g, seeds);
            const Cell corners[] = { { 1, 1 }, { cols - 2, 1 }, { cols - 2, rows - 2 }, { 1, rows - 2 } };
            // Corners are used clockwise from the top left, so two chests take the two upper
            // corners. Entries past the fourth are ignored.
            for (size_t k = 0; k < corner.size() && k < 4; ++k) {
                Cell best { -1, -1 };
                int best_d = 1 << 30;
                for (int y = 1; y < rows - 1; ++y)
                    for (int x = 1; x < cols - 1; ++x) {
                        // Distance is counted in steps along x and y. The strict comparison keeps
                        // the first of equal cells in row order: from (1, 1), cell (3, 1) wins
                        // over (1, 3). Stairs are passed over so that a chest never replaces one.
                        int d = std::abs(x - corners[k].x) + std::abs(y - corners[k].y);
                        if (seen[size_t(y * cols + x)] && d < best_d && !is_stair_id(g.at(x, y)))
                            best = { x, y }, best_d = d;
                    }
                Chest chest { 0, best, rec::s(corner[k], "type", "wood"),
                              read_loot(rec::list(corner[k], "loot")) };
                g.set(best.x, best.y, chest_closed_tile(chest.chest_type));
                mk.placed.chests.push_back(chest);
            }
        }

        // Only the ids the map may use.
        std::set<int> allowed;
        // Checked once the grid is final, so the list must also name the ring, the filler, the
        // stairs and the closed chest tiles in use. The first tile not listed, row by row, ends
        // the whole run.
        for (const auto& v : rec::list(m, "ids"))
            allowed.insert(int(rec::as_i(v)));
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < cols; ++x)
                if (!allowed.count(g.at(x, y))) {
                    error = id + ": tile " + std::to_string(g.at(x, y)) + " at " + std::to_string(x) + "," +
                            std::to_string(y) + " is not one the map may use";
                    return false;
                }
        out.fixed.push_back(std::move(fm));
    }

    // Now the records, with connections whose entry cells lie in their targets.
    for (FixedMap& fm : out.fixed) {
        const Record& m = maps[fm.id];
        Made& mk = made[fm.id];
        Record r = Record::object();
        r["file"] = "maps/" + fm.id + ".txt";
        r["name"] = rec::s(m, "name", fm.id);
        Record objects = Record::array();
        // Doors start closed. Decorations from the design follow the doors and chests unchanged.
        for (const Door& d : mk.placed.doors)
            objects.push_back({ { "type", "door" },
                                { "x", d.at.x },
                                { "y", d.at.y },
                                { "dir", d.dir },
                                { "open", false } });
        for (const Chest& c : mk.placed.chests)
            objects.push_back({ { "type", "chest" },
                                { "x", c.at.x },
                                { "y", c.at.y },
                                { "chest_type", c.chest_type },
                                { "loot", loot_record(c.loot) } });
        for (const auto& d : rec::list(m, "decorations"))
            objects.push_back(d);
        r["objects"] = objects;
        Record npcs = Record::array();
        // NPCs that came with buildings are listed before those the design places directly.
        for (const Npc& n : mk.placed.npcs)
            npcs.push_back({ { "type", n.type }, { "x", n.at.x }, { "y", n.at.y } });
        for (const auto& n : rec::list(m, "npcs"))
            npcs.push_back(n);
        r["npcs"] = npcs;
        r["item_spawns"] = rec::list(m, "item_spawns");
        r["spawn_points"] = rec::list(m, "spawn_points");
        Record conns = Record::object();
        for (const auto& [key, target] : rec::obj(m, "connections").items()) {
            std::string to = rec::s(target, "map");
            Cell entry { -1, -1 };
            // An entry given in the design wins over a computed one, and then the target need not
            // be a fixed map at all.
            if (target.contains("entry")) {
                entry = read_points(Record::array({ target["entry"] }))[0];
            } else if (made.count(to)) {
                const Made& tm = made[to];
                // Every id in made has its grid in out.fixed by now, and this pass adds nothing to
                // that vector, so the pointer is found and stays valid.
                const MapGrid* tg = nullptr;
                for (const FixedMap& f : out.fixed)
                    if (f.id == to) tg = &f.grid;
                if (key.ends_with("_border")) {
                    // Cutting the seven characters of "_border" leaves the side: "east_border"
                    // gives east, so the target's west opening is used. If that spans 10 to 13,
                    // its middle is (0, 11) and the entry is (1, 11).
                    std::string side = opposite(key.substr(0, key.size() - 7));
                    for (const auto& o : tm.openings)
                        if (o.side == side) entry = step_inside(*tg, opening_mid(*tg, o));
                } else {
                    // Going down arrives at the target's up stair; any other key arrives at its
                    // down stair. If the cell to the south cannot be walked on, the one to the
                    // east is taken.
                    Cell stair = key == "stair_down" ? tm.stair_up : tm.stair_down;
                    // Beside the stair, on its south side, so that arriving does not climb again.
                    if (stair.x >= 0)
                        entry = tg->passable(stair.x, stair.y + 1) ? Cell { stair.x, stair.y + 1 }
                                                                   : Cell { stair.x + 1, stair.y };
                }
            }
            // Still negative when the target is unknown, has no opening on the facing side or
            // lacks the matching stair. The run fails rather than write a connection that leads
            // nowhere.
            if (entry.x < 0) {
                error = fm.id + ": connection " + key + " to " + to + " has no entry";
                return false;
            }
            conns[key] = { { "map", to }, { "entry_pos", { entry.x, entry.y } } };
        }
        r["connections"] = conns;
        fm.record = r;
    }
    return true;
}

} // namespace mapgen
