/*
 * Turns the finished maps and the world into text and JSON files in one folder. Fixed maps and
 * world floors are written one by one, and the placed things are gathered into shared JSON files
 * at the end. The first failed write ends the run with its message, and files written before it
 * stay on disk. Stair targets are written as they stand, so resolve_stairs must have filled them
 * in before.
 */
#include "tools/mapgen/output.hpp"

#include "common/tile_rules.hpp"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace mapgen {

namespace fs = std::filesystem;

namespace {

bool write_file(const fs::path& p, const std::string& text, std::string& error) {
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f << text;
    // A failed open leaves the stream in a failed state too, so this one test covers both the open
    // and the insertion.
    if (!f) {
        error = "cannot write " + p.string();
        return false;
    }
    return true;
}

void rows_json(std::ostringstream& o, const TileGrid& g) {
    o << "[\n";
    for (int y = 0; y < g.h; ++y) {
        o << "[";
        for (int x = 0; x < g.w; ++x)
            o << (x ? "," : "") << g.at(x, y);
        o << (y + 1 < g.h ? "],\n" : "]\n");
    }
    o << "]";
}

std::string text_grid(const TileGrid& g) {
    std::ostringstream o;
    for (int y = 0; y < g.h; ++y) {
        for (int x = 0; x < g.w; ++x)
            o << (x ? " " : "") << g.at(x, y);
        o << "\n";
    }
    return o.str();
}

// Packs the ids into one flat list of id and count pairs. Runs follow the id list and take no
// notice of rows, so a run can go on from one row into the next: the ids 5 5 5 7 become 5,3,7,1.
std::string rle(const TileGrid& g) {
    std::ostringstream o;
    o << "{\"w\":" << g.w << ",\"h\":" << g.h << ",\"rle\":[\n";
    int runs = 0;
    size_t i = 0, n = g.ids.size();
    while (i < n) {
        size_t j = i;
        while (j < n && g.ids[j] == g.ids[i])
            ++j;
        o << (runs ? "," : "") << ((runs && runs % 32 == 0) ? "\n" : "") << g.ids[i] << "," << (j - i);
        ++runs;
        i = j;
    }
    o << "\n]}\n";
    return o.str();
}

// Opens up objects at depths 0 and 1 and lists of records down to depth 2, with one element per
// line; anything deeper goes out through dump on one line. In the map table the root is depth 0, a
// map's entry depth 1 and a list in that entry depth 2, so such a list still gets a line per
// element.
void pretty(std::ostringstream& o, const Record& v, int depth, const std::string& pad) {
    // all_of is true for an empty list, so empty lists and lists of plain values both stay on one
    // line.
    bool scalars =
        v.is_array() && std::all_of(v.begin(), v.end(), [](const Record& e) { return e.is_primitive(); });
    if (v.is_object() && depth < 2 && !v.empty()) {
        o << "{\n";
        size_t k = 0;
        for (const auto& [key, val] : v.items()) {
            o << pad << "  " << Record(key).dump() << ": ";
            pretty(o, val, depth + 1, pad + "  ");
            o << (++k < v.size() ? ",\n" : "\n");
        }
        o << pad << "}";
    } else if (v.is_array() && !scalars && !v.empty() && depth < 3) {
        o << "[\n";
        for (size_t k = 0; k < v.size(); ++k)
            o << pad << "  " << v[k].dump() << (k + 1 < v.size() ? ",\n" : "\n");
        o << pad << "]";
    } else {
        o << v.dump();
    }
}

} // namespace

std::string pretty_json(const Record& r) {
    std::ostringstream o;
    pretty(o, r, 0, "");
    o << "\n";
    return o.str();
}

bool write_all(const Output& out, const std::string& dir_s, std::string& error) {
    fs::path dir(dir_s);
    std::error_code ec;
    // The error code is not read: a folder that could not be made shows up as the first write that
    // fails.
    fs::create_directories(dir, ec);
    Record maps = Record::object();
    for (const FixedMap& fm : out.fixed) {
        if (!write_file(dir / (fm.id + ".txt"), text_grid(fm.grid.tiles), error)) return false;
        std::ostringstream deco;
        deco << "{\"deco\": ";
        rows_json(deco, fm.grid.deco);
        deco << "}\n";
        if (!write_file(dir / (fm.id + "_deco.json"), deco.str(), error)) return false;
        maps[fm.id] = fm.record;
    }
    for (const auto& [f, g] : out.world.grids) {
        std::string base = "world_floor" + std::to_string(f);
        if (!write_file(dir / (base + ".txt"), text_grid(g.tiles), error)) return false;
        if (!write_file(dir / (base + "_mini.json"), rle(g.tiles), error)) return false;
        std::ostringstream m;
        m << "{\"w\":" << g.w() << ",\"h\":" << g.h() << ",\n\"tiles\":";
        rows_json(m, g.tiles);
        m << ",\n\"deco\":";
        rows_json(m, g.deco);
        m << "}\n";
        if (!write_file(dir / (base + "_map.json"), m.str(), error)) return false;
    }
    if (!write_file(dir / "maps.json", pretty_json(maps), error)) return false;

    const Placed& p = out.world.placed;
    Record objects = Record::array();
    for (const Door& d : p.doors)
        objects.push_back({ { "type", "door" },
                            { "x", d.at.x },
                            { "y", d.at.y },
                            { "floor", d.floor },
                            { "dir", d.dir },
                            { "open", false } });
    for (const Chest& c : p.chests)
        objects.push_back({ { "type", "chest" },
                            { "x", c.at.x },
                            { "y", c.at.y },
                            { "floor", c.floor },
                            { "chest_type", c.chest_type },
                            { "loot", loot_record(c.loot) } });
    for (const auto& o : out.world_objects)
        objects.push_back(o);
    Record npcs = Record::array();
    for (const Npc& n : p.npcs)
        npcs.push_back({ { "type", n.type }, { "x", n.at.x }, { "y", n.at.y }, { "floor", n.floor } });
    Record conns = Record::array();
    // link_stairs records both ends of a pair, so each direction already has its own entry and
    // nothing is mirrored here.
    for (const Stair& s : p.stairs)
        conns.push_back({ { "kind", s.tile == vandor::T_STAIR_DOWN ? "stair_down" : "stair_up" },
                          { "entry_x", s.at.x },
                          { "entry_y", s.at.y },
                          { "entry_floor", s.floor },
                          { "target_x", s.to.x },
                          { "target_y", s.to.y },
                          { "target_floor", s.to_floor } });
    // Portals join the same list, but name a target map where stairs name a target floor.
    for (const auto& t : out.tables["portals"])
        conns.push_back({ { "kind", "teleport" },
                          { "entry_x", t["x"] },
                          { "entry_y", t["y"] },
                          { "entry_floor", t["floor"] },
                          { "target_map", t["map"] },
                          { "target_x", t["to_x"] },
                          { "target_y", t["to_y"] } });
    Record wd = { { "objects", objects }, { "npcs", npcs }, { "connections", conns } };
    if (!write_file(dir / "world_data.json", pretty_json(wd), error)) return false;
    // `out` is const, so the stairs go into a copy of the tables; a stairs table already there is
    // replaced.
    Record tables = out.tables;
    tables["stairs"] = Record::array();
    for (const Stair& s : p.stairs)
        tables["stairs"].push_back({ { "floor", s.floor },
                                     { "x", s.at.x },
                                     { "y", s.at.y },
                                     { "kind", s.tile == vandor::T_STAIR_DOWN ? "stair_down" : "stair_up" },
                                     { "to_floor", s.to_floor },
                                     { "to_x", s.to.x },
                                     { "to_y", s.to.y } });
    return write_file(dir / "world_tables.json", pretty_json(tables), error);
}

} // namespace mapgen
