#pragma once
// The fixed maps' files, read from their text so that client and server read them alike (where
// the text comes from, res:// or a plain file, is the caller's business): the text grid, the
// JSON grid and the decoration grid, the names derived from a map's `file`, and the exits of a
// fixed map. Rows shorter than the first are padded with void, longer ones are cut.

#include "common/content_records.hpp"
#include "common/tile_grid.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vandor {

// One token of a text map: its decimal digits in order, other characters skipped, a "-" before
// the first digit makes it negative, reading stops at the first "."; no digits reads 0
// ("x" -> 0, "-3" -> -3, "2.7" -> 2). Values beyond the int range saturate.
int parse_map_token(std::string_view token);

// A text grid: one row per line that is not empty once blanks and control characters are
// trimmed from both ends. A line holding a space has one cell per space-separated token (runs of
// spaces are one separator); a line without one is read by `spaceless`.
enum class SpacelessLine {
    Characters, // one cell per character (the map files' single-digit form)
    SingleId,   // one cell (the floor files)
};
TileGrid parse_text_grid(std::string_view text, SpacelessLine spaceless);
// The fixed maps' text grid.
inline TileGrid parse_text_map(std::string_view text) {
    return parse_text_grid(text, SpacelessLine::Characters);
}

// The JSON grid: the rows under "tiles", each number cut toward zero (anything else reads 0).
// nullopt when the text is not a JSON object with a "tiles" list (the caller logs it); a
// "tiles" without rows gives an empty grid.
std::optional<TileGrid> parse_json_map(std::string_view text);

// The decoration grid: the rows under "deco" of a JSON object (a _deco.json file, or a JSON map
// that carries its decorations beside "tiles"). 0 or less means no decoration. The width is the
// longest row's, shorter rows are padded with 0; anything missing or malformed gives an empty
// grid.
TileGrid parse_deco_json(std::string_view text);

// Whether a map's file is in the JSON form (its name ends in ".json").
bool is_json_map_file(std::string_view file);
// The decoration file of a map file: every ".txt" replaced by "_deco.json"; a name without
// ".txt" (a JSON map) stays as it is.
std::string deco_file_for(std::string_view map_file);
// The packed-grid key of a map file: its name without directories and without ".txt".
std::string packed_key_for(std::string_view map_file);
// The content path of a map record's `file`: "data/" and the file without leading "/".
std::string map_content_path(std::string_view file);

// The connection a step onto (x, y) of a fixed map would take, by the first rule that holds:
// tile 8 "teleport_in", 9 "teleport_out", 116 "stair_down", 117 "stair_up"; x <= 0
// "west_border", x >= w - 1 "east_border", y <= 0 "north_border", y >= h - 1 "south_border";
// else empty. Whether the cell can be entered and whether the record holds the key is the
// caller's test.
std::string_view transition_key_at(const TileGrid& grid, int x, int y);

// The exit cells of a fixed map: for each border connection the record holds, in the order west,
// east, north, south, the border's cells whose id is passable (a corner once per border).
std::vector<engine::Vec2i> exit_cells(const TileGrid& grid, const MapConfig& map);

} // namespace vandor
