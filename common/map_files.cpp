/*
 * Turns map text, as rows of ids or as JSON, into TileGrids, and finds the exits of a grid. The
 * text and "tiles" parsers feed a TileGridBuilder row by row and stop once it refuses a row, while
 * the decoration parser sizes its grid first and fills it by position. Other helpers derive
 * related names and paths from a map's file name. The exit functions share the border keys that
 * MapConfig::connection looks up.
 */
#include "common/map_files.hpp"

#include "engine/core/record.hpp"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace vandor {

namespace rec = engine::rec;

namespace {

// Map files nest three deep (object, rows, row); anything deeper is not a map.
constexpr int MAX_JSON_DEPTH = 8;

// Needs an unsigned value: UTF-8 bytes in a signed char are negative and would pass the first
// test.
bool is_blank(unsigned char c) { return c <= 0x20 || c == 0x7f; }

std::string_view trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && is_blank(static_cast<unsigned char>(s[b])))
        ++b;
    while (e > b && is_blank(static_cast<unsigned char>(s[e - 1])))
        --e;
    return s.substr(b, e - b);
}

int json_cell(const Record& v) { return rec::whole(rec::as_i(v, 0)); }

std::optional<Record> parse_object(std::string_view text) {
    auto r = engine::parse_record_bounded(text, MAX_JSON_DEPTH);
    if (!r || !r->is_object()) return std::nullopt;
    return r;
}

} // namespace

// Gathers digits up to a dot and skips other characters: "-12.7" gives -12, "a3b4" gives 34, and a
// token without digits gives 0.
int parse_map_token(std::string_view token) {
    int64_t value = 0;
    bool digits = false;
    bool negative = false;
    for (char c : token) {
        if (c == '.') break;
        if (c >= '0' && c <= '9') {
            digits = true;
            if (value <= INT64_MAX / 10) value = value * 10 + (c - '0');
        } else if (c == '-' && !digits) {
            negative = true;
        }
    }
    return rec::whole(negative ? -value : value);
}

TileGrid parse_text_grid(std::string_view text, SpacelessLine spaceless) {
    TileGridBuilder grid(T_VOID);
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = trim(text.substr(start, end - start));
        start = end + 1;
        if (line.empty()) continue;
        // Begun after the blank check, so empty lines take up no row.
        if (!grid.begin_row()) break;
        // Without a space, "102" is one id under SingleId, otherwise the three cells 1, 0, 2.
        if (spaceless == SpacelessLine::SingleId || line.find(' ') != std::string_view::npos) {
            size_t p = 0;
            while (p < line.size()) {
                size_t q = line.find(' ', p);
                if (q == std::string_view::npos) q = line.size();
                if (q > p) grid.push(parse_map_token(line.substr(p, q - p)));
                p = q + 1;
            }
        } else {
            // One cell per character; the bytes that continue a UTF-8 character belong to it.
            for (size_t i = 0; i < line.size(); ++i) {
                if ((static_cast<unsigned char>(line[i]) & 0xc0) == 0x80) continue;
                // The lead byte of a multibyte character is no digit, so it reads as 0.
                grid.push(parse_map_token(line.substr(i, 1)));
            }
        }
    }
    return grid.finish();
}

// nullopt means there was no "tiles" list at all; an empty list still goes through the builder.
std::optional<TileGrid> parse_json_map(std::string_view text) {
    auto r = parse_object(text);
    if (!r) return std::nullopt;
    auto it = r->find("tiles");
    if (it == r->end() || !it->is_array()) return std::nullopt;
    TileGridBuilder grid(T_VOID);
    for (const auto& row : *it) {
        if (!grid.begin_row()) break;
        // The row has already begun, so a non-list entry keeps its place among the rows.
        if (!row.is_array()) continue;
        for (const auto& v : row)
            grid.push(json_cell(v));
    }
    return grid.finish();
}

TileGrid parse_deco_json(std::string_view text) {
    auto r = parse_object(text);
    if (!r) return {};
    const Record& rows = rec::list(*r, "deco");
    if (rows.empty() || rows.size() > static_cast<size_t>(MAX_GRID_SIDE)) return {};
    size_t width = 0;
    for (const auto& row : rows)
        if (row.is_array()) width = std::max(width, row.size());
    if (width == 0 || width > static_cast<size_t>(MAX_GRID_SIDE)) return {};
    // The widest row sets the width and the rest stays 0: [[1],[2,3]] gives 1 0 over 2 3.
    TileGrid g(static_cast<int>(width), static_cast<int>(rows.size()), 0);
    int y = 0;
    for (const auto& row : rows) {
        if (row.is_array()) {
            int x = 0;
            for (const auto& v : row)
                g.set(x++, y, json_cell(v));
        }
        ++y;
    }
    return g;
}

bool is_json_map_file(std::string_view file) { return file.ends_with(".json"); }

// Replaces each ".txt" in the name, so "cave.txt" gives "cave_deco.json"; a name without one comes
// back unchanged.
std::string deco_file_for(std::string_view map_file) {
    constexpr std::string_view TXT = ".txt";
    std::string out;
    size_t p = 0;
    while (true) {
        size_t q = map_file.find(TXT, p);
        if (q == std::string_view::npos) break;
        out.append(map_file.substr(p, q - p)).append("_deco.json");
        p = q + TXT.size();
    }
    out.append(map_file.substr(p));
    return out;
}

// "maps/cave.txt" gives "cave", but "maps/cave.json" keeps its ending.
std::string packed_key_for(std::string_view map_file) {
    size_t slash = map_file.find_last_of('/');
    std::string_view name = slash == std::string_view::npos ? map_file : map_file.substr(slash + 1);
    if (name.ends_with(".txt")) name.remove_suffix(4);
    return std::string(name);
}

// Leading slashes are dropped, so "/maps/a.txt" and "maps/a.txt" both give "data/maps/a.txt".
std::string map_content_path(std::string_view file) {
    size_t b = file.find_first_not_of('/');
    return "data/" + std::string(b == std::string_view::npos ? std::string_view() : file.substr(b));
}

// Tile ids are tested before borders, so stairs on an edge stay stairs. Columns come before rows,
// so corner (0, 0) is "west_border". An ordinary inner cell gives an empty key.
std::string_view transition_key_at(const TileGrid& grid, int x, int y) {
    switch (grid.at(x, y)) {
    case T_TELEPORT_IN:
        return "teleport_in";
    case T_TELEPORT_OUT:
        return "teleport_out";
    case T_STAIR_DOWN:
        return "stair_down";
    case T_STAIR_UP:
        return "stair_up";
    default:
        break;
    }
    if (x <= 0) return "west_border";
    if (x >= grid.w - 1) return "east_border";
    if (y <= 0) return "north_border";
    if (y >= grid.h - 1) return "south_border";
    return {};
}

// Lists passable edge cells, and just for borders the map connects. A passable corner appears
// twice when both its borders are connected.
std::vector<engine::Vec2i> exit_cells(const TileGrid& grid, const MapConfig& map) {
    std::vector<engine::Vec2i> out;
    auto scan = [&](std::string_view key, engine::Vec2i from, engine::Vec2i step, int count) {
        if (!map.connection(key)) return;
        engine::Vec2i c = from;
        for (int i = 0; i < count; ++i, c = c + step)
            if (is_passable_id(grid.at(c.x, c.y))) out.push_back(c);
    };
    if (grid.empty()) return out;
    scan("west_border", { 0, 0 }, { 0, 1 }, grid.h);
    scan("east_border", { grid.w - 1, 0 }, { 0, 1 }, grid.h);
    scan("north_border", { 0, 0 }, { 1, 0 }, grid.w);
    scan("south_border", { 0, grid.h - 1 }, { 1, 0 }, grid.w);
    return out;
}

} // namespace vandor
