// The maps as the game reads them: the nine fixed maps and the world floors through the shared
// readers, the map table and the world data through GameData, and the server's world tables.
// Checks the fixed maps' shapes, that every way in and out leads somewhere one can stand, that
// every place a player is meant to go can be walked to, and that what the tables name exists.
// Draws an overview of every map and floor into the artifacts folder.

#include "client/services/game_data.hpp"
#include "common/floor_files.hpp"
#include "common/map_files.hpp"
#include "common/map_packed_data.hpp"
#include "common/tile_rules.hpp"
#include "engine/core/log.hpp"
#include "engine/platform/files.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <algorithm>
#include <cmath>
#include <deque>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;
namespace rec = engine::rec;
using engine::Record;
using namespace vandor;

namespace {

// Tile rectangle with half-open edges: x and y are inside, x + w and y + h are not. A rectangle at
// x 236 with w 90 holds columns 236 to 325.
struct Rect {
    int x { 0 }, y { 0 }, w { 0 }, h { 0 };
    bool contains(int cx, int cy) const { return cx >= x && cy >= y && cx < x + w && cy < y + h; }
    // Rectangles that only touch do not overlap: columns 0 to 2 (x 0, w 3) beside a rectangle at x
    // 3 give 3 < 3, which is false. A spawn area may therefore lie right against a protection
    // zone.
    bool overlaps(const Rect& o) const {
        return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h;
    }
    static Rect read(const Record& r) {
        return { int(rec::i(r, "x")), int(rec::i(r, "y")), int(rec::i(r, "w")), int(rec::i(r, "h")) };
    }
};

// One row of the fixed-map table: size, ring, openings, stairs and the ids the map may use.
struct FixedRow {
    std::string key;
    // Rows come before columns, so mapa_vandor with 60 and 80 is a grid of height 60 and width 80.
    // The ring is the tile id expected on every border cell outside the openings.
    int rows, cols, ring;
    // Side name to the first and last open cell, both included. The span runs along y for west and
    // east, along x for north and south.
    std::map<std::string, std::pair<int, int>> openings;
    std::vector<std::pair<int, engine::Vec2i>> stairs; // tile id, cell
    // Compared as a whole set, so an id listed here but no longer used on the map fails just as an
    // unlisted one does.
    std::set<int> ids;
};

// Built on the first call and shared from then on. The key serves as map id, as name of the map's
// text file and as key into the fixture's grids, and the fixture loads just the fixed maps listed
// here, so a new fixed map needs a row before these tests look at it.
const std::vector<FixedRow>& fixed_table() {
    static const std::vector<FixedRow> rows = {
        { "mapa_caverna", 35, 50, 10, {}, { { T_STAIR_UP, { 8, 6 } } }, { 6, 10, 64, 86, 93, 104, 117 } },
        { "mapa_floresta",
          40,
          60,
          96,
          { { "north", { 29, 31 } }, { "south", { 28, 30 } } },
          {},
          { 2, 7, 43, 45, 51, 96, 97, 101, 102 } },
        { "mapa_leste",
          40,
          60,
          98,
          { { "west", { 18, 21 } }, { "east", { 18, 20 } } },
          {},
          { 6, 7, 10, 32, 44, 45, 47, 51, 98, 104, 105 } },
        { "mapa_leste_profundo",
          40,
          60,
          98,
          { { "west", { 19, 21 } } },
          {},
          { 6, 10, 32, 33, 41, 47, 98, 104, 105 } },
        { "mapa_vandor",
          60,
          80,
          96,
          { { "west", { 28, 29 } },
            { "east", { 28, 30 } },
            { "north", { 38, 40 } },
            { "south", { 38, 40 } } },
          { { T_STAIR_DOWN, { 40, 14 } } },
          { 0,  2,  4,  12, 22, 42, 43, 46, 47, 72, 73, 76,  80,
            81, 84, 85, 86, 91, 92, 93, 94, 95, 96, 97, 101, 116 } },
        { "mapa_norte",
          40,
          60,
          96,
          { { "north", { 28, 31 } }, { "south", { 28, 31 } } },
          {},
          { 2, 42, 43, 45, 51, 96, 97, 102, 104, 105 } },
        { "mapa_oeste",
          40,
          60,
          96,
          { { "west", { 18, 21 } }, { "east", { 18, 21 } } },
          {},
          { 1, 10, 32, 45, 47, 48, 96, 98, 102, 104 } },
        { "mapa_oeste_profundo",
          40,
          60,
          105,
          { { "east", { 18, 20 } } },
          {},
          { 13, 33, 45, 47, 50, 51, 80, 86, 98, 104, 105 } },
        { "mapa_sul",
          40,
          60,
          98,
          { { "north", { 28, 31 } }, { "south", { 28, 31 } } },
          {},
          { 43, 44, 45, 47, 48, 61, 98, 102, 104 } },
    };
    return rows;
}

// Cells reached by walking, per map id ("mapa_vandor", "world_floor0", ...).
using Reach = std::map<std::string, std::vector<char>>;
// A map id and a cell of it.
using Place = std::tuple<std::string, int, int>;

// The world is loaded and walked once for the whole suite, and the tests share the result through
// the static members. They treat it as read-only: a test that changed a grid or the reach would
// alter what later tests see.
class WorldContent : public ::testing::Test {
protected:
    // The order matters: file access first, then the game data, the tables and the grids, and last
    // the walk, which needs all of them.
    static void SetUpTestSuite() {
        // The process id keeps test runs going on at the same time out of each other's user
        // folder.
        _user = fs::temp_directory_path() / ("vandor_world_test_" + std::to_string(::getpid()));
        fs::create_directories(_user);
        ASSERT_TRUE(engine::files::init({ VANDOR_SOURCE_DIR, _user.string() }));
        engine::log::Capture log;
        _gd = std::make_unique<GameData>();
        _gd->load();
        for (const auto& line : log.lines())
            _load_log.push_back(line.text);
        auto tables = engine::files::read_text("res://data/maps/world_tables.json");
        ASSERT_TRUE(tables.has_value());
        // Text that does not parse becomes an empty object instead of stopping here; the tests
        // that need spawns, zones or regions then find none.
        _tables = engine::parse_record(*tables).value_or(Record::object());
        for (const auto& row : fixed_table()) {
            MapConfig m = _gd->map_config(row.key);
            auto text = engine::files::read_text("res://" + map_content_path(m.file));
            ASSERT_TRUE(text.has_value()) << m.file;
            _texts[row.key] = *text;
            _grids[row.key] = parse_text_map(*text);
            // A missing decoration file is passed on as empty text without an error at this point.
            // The first test compares the decoration's size with the map's and catches it there.
            auto deco = engine::files::read_text("res://" + map_content_path(deco_file_for(m.file)));
            _decos[row.key] = parse_deco_json(deco.value_or(""));
        }
        auto loader = [](const std::string& name) {
            return engine::files::read_text("res://data/maps/" + name);
        };
        for (int f = FLOOR_FILE_MIN; f <= FLOOR_FILE_MAX; ++f) {
            TileGrid g = read_floor(f, loader);
            // Floors that come back empty get no entry, so the later loops over the grids meet
            // only floors that have tiles.
            if (!g.empty()) _grids[world_floor_map_id(f)] = g;
        }
        walk();
    }
    // The game data goes before the file layer it was loaded through. Removing the folder reports
    // trouble through the error code instead of throwing, so a leftover folder does not fail the
    // suite.
    static void TearDownTestSuite() {
        _gd.reset();
        engine::files::shutdown();
        std::error_code ec;
        fs::remove_all(_user, ec);
    }

    static const GameData& gd() { return *_gd; }
    // Null for an id without a grid. The helpers below turn that into false or -1, so a wrong map
    // name in the data shows up as an unreachable place rather than a crash.
    static const TileGrid* grid(const std::string& map) {
        auto it = _grids.find(map);
        return it == _grids.end() ? nullptr : &it->second;
    }
    // Cells outside the grid and cells of unknown maps count as blocked, which lets the walks step
    // past an edge without checking for it.
    static bool passable(const std::string& map, int x, int y) {
        const TileGrid* g = grid(map);
        return g && g->contains(x, y) && is_passable_id(g->at(x, y));
    }
    // Answers from the finished walk, so it means nothing before walk() has run. The bounds are
    // checked first because the cells lie row after row: x equal to the width would otherwise read
    // the first cell of the next row.
    static bool reached(const std::string& map, int x, int y) {
        const TileGrid* g = grid(map);
        if (!g || !g->contains(x, y)) return false;
        return _reach[map][size_t(y) * size_t(g->w) + size_t(x)] != 0;
    }
    // For things one uses from the next tile, such as chests. Only the four straight neighbours
    // count, as the walk makes no diagonal steps.
    static bool reached_beside(const std::string& map, int x, int y) {
        return reached(map, x + 1, y) || reached(map, x - 1, y) || reached(map, x, y + 1) ||
               reached(map, x, y - 1);
    }
    static std::vector<int> world_floors() {
        std::vector<int> out;
        // The fixed maps share this table but their ids name no floor, so they drop out here.
        for (const auto& [id, g] : _grids)
            if (auto f = world_floor_of(id)) out.push_back(*f);
        return out;
    }

    // Where a step onto a cell leads, across borders, stairs and teleports.
    static void find_hops() {
        // The fixed maps come first: their border openings, stairs and the like are recognised
        // from the tile and its position, while the world's ways are listed cell by cell in the
        // data.
        for (const auto& row : fixed_table()) {
            MapConfig m = gd().map_config(row.key);
            const TileGrid& g = _grids[row.key];
            for (int y = 0; y < g.h; ++y)
                for (int x = 0; x < g.w; ++x) {
                    // An empty key marks an ordinary cell. A key the map has no connection for
                    // makes no hop either, and the walk then treats the cell like any other.
                    std::string key(transition_key_at(g, x, y));
                    if (const MapConnection* c = key.empty() ? nullptr : m.connection(key))
                        _hops[{ row.key, x, y }] = { c->map, c->entry_pos.x, c->entry_pos.y };
                }
        }
        for (const auto& c : rec::list(gd().world_data, "connections")) {
            std::string from = world_floor_map_id(int(rec::i(c, "entry_floor")));
            // A connection that names a target map leads to a fixed map; without one, the target
            // floor number says which world floor it leads to.
            std::string to = rec::has(c, "target_map") ? rec::s(c, "target_map")
                                                       : world_floor_map_id(int(rec::i(c, "target_floor")));
            // A hop goes one way only. The way back exists for the walk only if the other side
            // lists its own connection.
            _hops[{ from, int(rec::i(c, "entry_x")), int(rec::i(c, "entry_y")) }] = {
                to, int(rec::i(c, "target_x")), int(rec::i(c, "target_y"))
            };
        }
    }

    // Walks from the temple and from every way into a fixed map, across borders, stairs and
    // teleports, over the passable tiles. Doors are passable tiles with a door object on them.
    static void walk() {
        // The hops must be known before the first step, or the walk would stay on the maps it
        // starts on.
        find_hops();
        const auto& hops = _hops;
        // Gives every loaded map an array of zeros of its own size. The push below and reached()
        // index these arrays directly and rely on that size.
        for (const auto& [id, g] : _grids)
            _reach[id].assign(size_t(g.w) * size_t(g.h), 0);
        std::deque<std::tuple<std::string, int, int>> q;
        // A cell is marked when it is queued, not when it is taken out, so it enters the queue
        // once and loops between maps come to an end.
        auto push = [&](const std::string& map, int x, int y) {
            if (!passable(map, x, y)) return;
            char& s = _reach[map][size_t(y) * size_t(_grids[map].w) + size_t(x)];
            if (s) return;
            s = 1;
            q.push_back({ map, x, y });
        };
        // The two starting cells are the temple and the place where new characters begin. All
        // other ground has to be found from these by steps and hops, which is why an unconnected
        // map shows up as unreached.
        push("world_floor0", 280, 251);
        const Record& start = rec::obj(_tables, "start");
        push(rec::s(start, "map"), int(rec::i(start, "x")), int(rec::i(start, "y")));
        while (!q.empty()) {
            auto [map, x, y] = q.front();
            q.pop_front();
            auto h = hops.find({ map, x, y });
            // The hop is one more way on, not a replacement: the four neighbours of a stair or
            // teleport are still tried. A hop onto a blocked cell is dropped by push, so a bad
            // landing cell leaves the far side unreached.
            if (h != hops.end()) push(std::get<0>(h->second), std::get<1>(h->second), std::get<2>(h->second));
            push(map, x + 1, y);
            push(map, x - 1, y);
            push(map, x, y + 1);
            push(map, x, y - 1);
        }
    }

    // Tiles walked from where a connection of `from` leads, never back through `from`; per
    // map, -1 where the walk does not come.
    static std::map<std::string, std::vector<int>> walk_beyond(const std::string& from,
                                                               const MapConnection& to) {
        // A breadth-first walk in which -1 doubles as the mark for a cell not yet visited. Each
        // step costs one, a hop included, so the first number written to a cell is the smallest
        // possible.
        std::map<std::string, std::vector<int>> tiles;
        for (const auto& [id, g] : _grids)
            tiles[id].assign(size_t(g.w) * size_t(g.h), -1);
        std::deque<Place> q;
        auto push = [&](const std::string& map, int x, int y, int n) {
            // Cells of the map one came from are refused even when a hop leads back there. Without
            // this the walk could cross that map and leave by another exit, and the numbers would
            // no longer belong to this road.
            if (map == from || !passable(map, x, y)) return;
            int& t = tiles[map][size_t(y) * size_t(_grids[map].w) + size_t(x)];
            if (t >= 0) return;
            t = n;
            q.push_back({ map, x, y });
        };
        // The landing cell counts as 0, so distances are measured from just beyond the exit, not
        // from inside the map that was left.
        push(to.map, to.entry_pos.x, to.entry_pos.y, 0);
        while (!q.empty()) {
            auto [map, x, y] = q.front();
            q.pop_front();
            // One more than the cell just taken out: from the landing cell with 0, its neighbours
            // and the far end of a hop on it get 1, their neighbours 2.
            const int n = tiles[map][size_t(y) * size_t(_grids[map].w) + size_t(x)] + 1;
            if (auto h = _hops.find({ map, x, y }); h != _hops.end())
                push(std::get<0>(h->second), std::get<1>(h->second), std::get<2>(h->second), n);
            push(map, x + 1, y, n);
            push(map, x - 1, y, n);
            push(map, x, y + 1, n);
            push(map, x, y - 1, n);
        }
        return tiles;
    }
    // How many map changes each map lies from `from`.
    static std::map<std::string, int> maps_away(const std::string& from) {
        // Maps that cannot be reached get no entry at all, so callers have to test count() before
        // they use at().
        std::map<std::string, int> away { { from, 0 } };
        std::deque<std::string> q { from };
        while (!q.empty()) {
            std::string m = q.front();
            q.pop_front();
            // Every hop cell of the map is an edge to the map it lands on. Passable ground plays
            // no part here, so this counts connections and not whether one can walk between them.
            for (const auto& [at, to] : _hops)
                if (std::get<0>(at) == m && !away.count(std::get<0>(to))) {
                    // Maps are taken in order of distance and entered once, so the first number is
                    // the lowest. With the start at 0, its neighbours get 1 and theirs 2; going
                    // from one world floor to another counts as a change too.
                    away[std::get<0>(to)] = away[m] + 1;
                    q.push_back(std::get<0>(to));
                }
        }
        return away;
    }

    // Every monster area as the server reads it: the world's spawns, and each fixed map's spawn
    // points as the square of `radius` round their tile.
    struct MonsterArea {
        // The type is the monster's id, and the rectangle is in tiles of the named map.
        std::string map, type;
        Rect r;
    };
    // Brings both sources to one form, so the tests on levels need not know whether an area came
    // from the world tables or from a fixed map's record.
    static std::vector<MonsterArea> monster_areas() {
        std::vector<MonsterArea> out;
        for (const auto& sp : rec::list(_tables, "spawns"))
            out.push_back(
                { world_floor_map_id(int(rec::i(sp, "floor"))), rec::s(sp, "monster"), Rect::read(sp) });
        for (const auto& row : fixed_table())
            for (const auto& sp : rec::list(gd().map_record(row.key), "spawn_points")) {
                // Without a radius of its own a spawn point gets 3, that is a square of 7 by 7
                // tiles. A point at 10,10 then covers 7 to 13 both ways.
                const int r = int(rec::i(sp, "radius", 3)), x = int(rec::i(sp, "x")),
                          y = int(rec::i(sp, "y"));
                out.push_back({ row.key,
                                rec::s(sp, "type"),
                                { std::max(0, x - r), std::max(0, y - r), 2 * r + 1, 2 * r + 1 } });
            }
        return out;
    }
    // The fewest tiles walked to a cell of the area; -1 when the walk never comes there.
    static int nearest(const std::map<std::string, std::vector<int>>& tiles, const MonsterArea& a) {
        const TileGrid* g = grid(a.map);
        if (!g) return -1;
        int best = -1;
        for (int y = a.r.y; y < a.r.y + a.r.h; ++y)
            for (int x = a.r.x; x < a.r.x + a.r.w; ++x)
                if (g->contains(x, y)) {
                    const int t = tiles.at(a.map)[size_t(y) * size_t(g->w) + size_t(x)];
                    // The first cell that was walked sets the value, since -1 must not win as the
                    // lowest number; after that only a smaller one replaces it.
                    if (t >= 0 && (best < 0 || t < best)) best = t;
                }
        return best;
    }

    static inline fs::path _user;
    static inline std::unique_ptr<GameData> _gd;
    static inline std::vector<std::string> _load_log;
    static inline Record _tables;
    // The raw file text of each fixed map, kept beside the parsed grid because the grid no longer
    // shows how many cells a single line had.
    static inline std::map<std::string, std::string> _texts;
    // Fixed maps and world floors together, by map id. The sizes here fix the layout of the reach
    // and distance arrays.
    static inline std::map<std::string, TileGrid> _grids;
    // Decorations of the fixed maps only; those of the world floors are read in the floor test
    // itself.
    static inline std::map<std::string, TileGrid> _decos;
    static inline Reach _reach;
    // From the cell stepped on to the cell one lands on. Cells that lead nowhere have no entry.
    static inline std::map<Place, Place> _hops;
};

// A monster without a level counts as 0. That slips under the upper limits but fails where exactly
// level 1 is asked for.
int monster_level(const GameData& gd, const std::string& type) {
    return int(rec::i(gd.monster(type), "level", 0));
}

} // namespace

// The table above is the reference and the files are held against it, so a deliberate change to a
// map's size, border, stairs or choice of tiles has to be made in the table as well.
TEST_F(WorldContent, FixedMapsHaveTheirSizesRingsOpeningsStairsAndIds) {
    for (const auto& row : fixed_table()) {
        SCOPED_TRACE(row.key);
        MapConfig m = gd().map_config(row.key);
        EXPECT_EQ(m.file, "maps/" + row.key + ".txt");
        EXPECT_FALSE(m.name.empty());
        const TileGrid& g = _grids[row.key];
        // A wrong size ends the test, because the border checks below take their coordinates from
        // these numbers.
        ASSERT_EQ(g.h, row.rows);
        ASSERT_EQ(g.w, row.cols);
        // Every line of the file holds as many cells as the first.
        std::istringstream lines(_texts[row.key]);
        std::string line;
        // Counts the tokens between blanks on each line. The parsed grid has one width for all
        // rows, so a line that is a cell short could go unseen there; blank lines are passed over.
        while (std::getline(lines, line)) {
            size_t cells = 0;
            std::istringstream tokens(line);
            for (std::string t; tokens >> t;)
                ++cells;
            if (cells) {
                EXPECT_EQ(int(cells), row.cols) << line.substr(0, 40);
            }
        }
        // The built-in grid is the same file.
        const TileGrid* packed = MapPackedData::tiles(row.key);
        ASSERT_NE(packed, nullptr);
        // The game also carries the fixed maps built in. Editing a text map without renewing the
        // built-in copy fails here.
        EXPECT_EQ(packed->ids, g.ids);
        EXPECT_EQ(_decos[row.key].w, row.cols);
        EXPECT_EQ(_decos[row.key].h, row.rows);

        // The ring is blocked and of the map's ring tile, but for the openings, which are passable.
        auto in_opening = [&](int x, int y) {
            // True only on the side the opening belongs to. For mapa_leste's west span of 18 to 21
            // that is x 0 with y 18, 19, 20 or 21; the same y on another column does not count.
            for (const auto& [side, span] : row.openings) {
                int k = side == "west" || side == "east" ? y : x;
                bool on = (side == "west" && x == 0) || (side == "east" && x == g.w - 1) ||
                          (side == "north" && y == 0) || (side == "south" && y == g.h - 1);
                if (on && k >= span.first && k <= span.second) return true;
            }
            return false;
        };
        for (int y = 0; y < g.h; ++y)
            for (int x = 0; x < g.w; ++x) {
                // Leaves only the outermost rows and columns.
                if (x != 0 && y != 0 && x != g.w - 1 && y != g.h - 1) continue;
                if (in_opening(x, y)) {
                    EXPECT_TRUE(is_passable_id(g.at(x, y))) << x << "," << y;
                } else {
                    // The exact tile is compared, not just whether it blocks, so a different wall
                    // tile in the border fails too.
                    EXPECT_EQ(g.at(x, y), row.ring) << x << "," << y;
                }
            }
        std::set<int> used(g.ids.begin(), g.ids.end());
        EXPECT_EQ(used, row.ids);
        int stairs = 0;
        for (int id : g.ids)
            stairs += is_stair_id(id);
        // The number of stairs together with the cells checked next rules out a stair that the
        // table does not know.
        EXPECT_EQ(stairs, int(row.stairs.size()));
        for (const auto& [tile, cell] : row.stairs) {
            EXPECT_EQ(g.at(cell.x, cell.y), tile);
        }
        // A border connection for each side with an opening, and exits there.
        for (const auto& [side, span] : row.openings) {
            EXPECT_NE(m.connection(side + "_border"), nullptr) << side;
        }
        // Adds up the lengths of the openings, with both ends counted. For mapa_vandor that is 2 +
        // 3 + 3 + 3 = 11; its stair down is not part of this number.
        EXPECT_EQ(exit_cells(g, m).size(), [&] {
            size_t n = 0;
            for (const auto& [side, span] : row.openings)
                n += size_t(span.second - span.first + 1);
            return n;
        }());
    }
    // The cave's four chests stand on its four chest tiles.
    MapConfig cave = gd().map_config("mapa_caverna");
    const TileGrid& g = _grids["mapa_caverna"];
    // Counts closed chests on the map itself, so a tile drawn without an object behind it, or an
    // object without its tile, shows up in one of the two counts.
    int chest_tiles = int(std::count(g.ids.begin(), g.ids.end(), T_CHEST_WOOD_CLOSED));
    EXPECT_EQ(chest_tiles, 4);
    int chests = 0;
    for (const MapObject& o : cave.objects)
        if (o.type == "chest") {
            ++chests;
            EXPECT_EQ(g.at(o.x.value_or(-1), o.y.value_or(-1)), T_CHEST_WOOD_CLOSED);
            EXPECT_FALSE(o.loot.empty());
        }
    EXPECT_EQ(chests, 4);
}

// Standing and reaching are checked apart: here the landing cell of each connection must be
// passable, while whether one can walk there from the start is mostly left to the test on
// reachability.
TEST_F(WorldContent, EveryWayOutLeadsToAPlaceOneCanStand) {
    EXPECT_TRUE(passable("mapa_vandor", 15, 18)) << "new characters start there";
    EXPECT_TRUE(reached("mapa_vandor", 15, 18));
    const MapConnection* down = gd().map_config("mapa_vandor").connection("stair_down");
    ASSERT_NE(down, nullptr);
    EXPECT_EQ(down->map, "mapa_caverna");
    // Steps along x plus steps along y, at most 1: the landing cell is the stair at 8,6 itself or
    // one of its four straight neighbours.
    EXPECT_LE(std::abs(down->entry_pos.x - 8) + std::abs(down->entry_pos.y - 6), 1)
        << "beside the cave's stair up";
    for (const auto& row : fixed_table())
        for (const auto& [key, c] : gd().map_config(row.key).connections) {
            SCOPED_TRACE(row.key + " " + key);
            // Floor ids are not in the map table, so a target is accepted by its prefix or by
            // being listed. The passable check after it then needs a real grid for either kind.
            EXPECT_TRUE(c.map.starts_with("world_floor") || gd().maps_config.contains(c.map)) << c.map;
            EXPECT_TRUE(passable(c.map, c.entry_pos.x, c.entry_pos.y))
                << c.map << " " << c.entry_pos.x << "," << c.entry_pos.y;
        }
    WorldData wd = gd().world();
    int stairs_listed = 0;
    for (const auto& c : rec::list(gd().world_data, "connections")) {
        WorldConnection wc = WorldConnection::read(c);
        // A connection without an entry floor gets -99 and ends the test at the grid check below,
        // before the floor is used for the stair comparisons.
        std::string from = world_floor_map_id(wc.entry_floor.value_or(-99));
        SCOPED_TRACE(from + " " + std::to_string(wc.entry_x) + "," + std::to_string(wc.entry_y) + " " +
                     wc.kind);
        ASSERT_NE(grid(from), nullptr);
        int tile = grid(from)->at(wc.entry_x, wc.entry_y);
        if (wc.kind == "stair_down") {
            EXPECT_EQ(tile, T_STAIR_DOWN);
        }
        if (wc.kind == "stair_up") {
            EXPECT_EQ(tile, T_STAIR_UP);
        }
        if (wc.kind == "teleport") {
            EXPECT_TRUE(is_teleport_id(tile));
        }
        // Goes by the tile and not by the listed kind, so the sum can be held against the stair
        // tiles counted on the floors further down.
        stairs_listed += is_stair_id(tile);
        // The same choice between map and floor as in find_hops(); the two must stay alike, or
        // this test would check other targets than the walk uses.
        std::string to = rec::has(c, "target_map") ? rec::s(c, "target_map")
                                                   : world_floor_map_id(int(rec::i(c, "target_floor")));
        EXPECT_TRUE(passable(to, int(rec::i(c, "target_x")), int(rec::i(c, "target_y")))) << to;
        if (wc.kind == "stair_down") {
            // Floor numbers fall on the way down: a stair down on floor 0 must lead to -1, and a
            // stair up on -1 back to 0.
            EXPECT_EQ(rec::i(c, "target_floor"), *wc.entry_floor - 1);
        }
        if (wc.kind == "stair_up") {
            EXPECT_EQ(rec::i(c, "target_floor"), *wc.entry_floor + 1);
        }
    }
    // Every stair tile of every floor is listed.
    int stair_tiles = 0;
    for (int f : world_floors())
        for (int id : grid(world_floor_map_id(f))->ids)
            stair_tiles += is_stair_id(id);
    // A stair nobody listed makes the right side larger, one listed twice makes the left side
    // larger.
    EXPECT_EQ(stairs_listed, stair_tiles);
    // Keeps the comparison above from passing with nothing on either side.
    EXPECT_GT(stair_tiles, 20);
    for (const auto& r : rec::list(_tables, "regions")) {
        SCOPED_TRACE(rec::s(r, "id"));
        EXPECT_TRUE(
            passable(world_floor_map_id(int(rec::i(r, "floor"))), int(rec::i(r, "x")), int(rec::i(r, "y"))));
    }
    const Record& respawn = rec::obj(_tables, "respawn");
    // The same cell is written out as the walk's first starting point, in the floor test and in
    // the distance rule for spawns. Moving the temple means changing all of them.
    EXPECT_EQ(rec::i(respawn, "x"), 280);
    EXPECT_EQ(rec::i(respawn, "y"), 251);
}

// A floor exists in three forms, each with its own parser. They must give the same tiles, so that
// it makes no difference which one a reader picks up.
TEST_F(WorldContent, WorldFloorsAreReadAlikeFromTheirThreeFiles) {
    auto loader = [](const std::string& name) { return engine::files::read_text("res://data/maps/" + name); };
    for (int f = -2; f <= 2; ++f) {
        SCOPED_TRACE(f);
        TileGrid mini = parse_floor_mini(loader(floor_mini_file(f)).value_or(""));
        TileGrid map = parse_floor_map(loader(floor_map_file(f)).value_or(""));
        TileGrid text = parse_floor_text(loader(floor_text_file(f)).value_or(""));
        // A missing file is read as empty text, so this check also notices one that is not there.
        // The comparisons after it would otherwise agree on three empty grids.
        ASSERT_FALSE(mini.empty());
        EXPECT_EQ(mini.w, map.w);
        EXPECT_EQ(mini.h, map.h);
        EXPECT_EQ(mini.ids, map.ids);
        EXPECT_EQ(mini.ids, text.ids);
        // The world's floor file carries its decorations beside the tiles.
        TileGrid deco = parse_deco_json(loader(floor_map_file(f)).value_or(""));
        EXPECT_EQ(deco.w, map.w);
        EXPECT_EQ(deco.h, map.h);
        for (size_t i = 0; i < map.ids.size(); ++i)
            if (is_marker_id(map.ids[i])) {
                ASSERT_GT(deco.ids[i], 0) << "a marker on floor " << f << " has no ground under it";
            }
    }
    const TileGrid& surface = *grid("world_floor0");
    // Column 280 exists only from a width of 281 on, and row 251 from a height of 252.
    EXPECT_GE(surface.w, 281);
    EXPECT_GE(surface.h, 252);
    EXPECT_TRUE(is_passable_id(surface.at(280, 251)));
    uintmax_t total = 0;
    // Adds up the entries directly in the folder; it does not go down into subfolders.
    for (const auto& e : fs::directory_iterator(fs::path(VANDOR_SOURCE_DIR) / "data/maps"))
        total += e.file_size();
    // Shifting 12 by 20 bits gives 12,582,912 bytes, and the total must stay below that.
    EXPECT_LT(total, uintmax_t(12) << 20) << "data/maps must stay under 12 MiB";
}

// Leans on the one walk made at setup. An opening that gets closed by mistake can therefore fail
// many of these checks at once, and the first lost cell reported per map is a good place to start
// looking.
TEST_F(WorldContent, EveryPlaceOneCanEnterIsReachable) {
    // No pocket of passable ground anywhere that no one can walk to.
    for (const auto& [id, g] : _grids) {
        int lost = 0, first_x = -1, first_y = -1;
        for (int y = 0; y < g.h; ++y)
            for (int x = 0; x < g.w; ++x)
                if (is_passable_id(g.at(x, y)) && !reached(id, x, y)) {
                    // Only the first lost cell, counted from the top row and from left to right,
                    // is kept for the message; the rest just raise the count.
                    if (!lost++) first_x = x, first_y = y;
                }
        EXPECT_EQ(lost, 0) << id << " first at " << first_x << "," << first_y;
    }
    WorldData wd = gd().world();
    for (const NpcPlacement& n : wd.npcs) {
        // The walk must come to the NPC's own cell, so it has to stand on a passable tile.
        EXPECT_TRUE(reached(world_floor_map_id(n.floor), n.x, n.y)) << n.type;
    }
    for (const MapObject& o : wd.objects) {
        if (o.type != "chest" && o.type != "door") continue;
        std::string map = world_floor_map_id(o.floor);
        // An object without a position gets -1,-1. That cell and its neighbours all lie off the
        // grid, so the reach checks fail instead of passing by accident.
        int x = o.x.value_or(-1), y = o.y.value_or(-1);
        if (o.type == "chest") {
            EXPECT_TRUE(is_chest_id(grid(map)->at(x, y))) << map << " " << x << "," << y;
            // A chest is judged by the cells beside it, a door by its own cell, because one walks
            // through a door but opens a chest from next to it.
            EXPECT_TRUE(reached_beside(map, x, y)) << "chest " << map << " " << x << "," << y;
        } else {
            EXPECT_TRUE(reached(map, x, y)) << "door " << map << " " << x << "," << y;
        }
    }
    for (const auto& row : fixed_table()) {
        MapConfig m = gd().map_config(row.key);
        for (const NpcPlacement& n : m.npcs) {
            EXPECT_TRUE(reached(row.key, n.x, n.y)) << row.key << " " << n.type;
        }
        for (const MapObject& o : m.objects) {
            if (o.type == "chest") {
                EXPECT_TRUE(reached_beside(row.key, o.x.value_or(-1), o.y.value_or(-1))) << row.key;
            } else if (o.type == "door") {
                EXPECT_TRUE(reached(row.key, o.x.value_or(-1), o.y.value_or(-1))) << row.key;
            }
        }
        for (const ItemSpawn& s : m.item_spawns) {
            EXPECT_TRUE(reached(row.key, s.x, s.y)) << row.key << " " << s.item_id;
        }
        for (const auto& sp : rec::list(gd().map_record(row.key), "spawn_points"))
            EXPECT_TRUE(reached(row.key, int(rec::i(sp, "x")), int(rec::i(sp, "y")))) << row.key;
    }
    for (const auto& sp : rec::list(_tables, "spawns")) {
        std::string map = world_floor_map_id(int(rec::i(sp, "floor")));
        Rect r = Rect::read(sp);
        // Counts the cells of the area the walk came to; parts beyond the map's edge add nothing.
        int n = 0;
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x)
                n += reached(map, x, y);
        // Four cells to walk on for each monster: a spawn of 3 needs at least 12, and one without
        // a count is taken as a single monster and needs 4.
        EXPECT_GE(n, 4 * rec::i(sp, "count", 1)) << rec::s(sp, "monster") << " on " << map;
    }
    // Explore quests end near a place one can stand on.
    for (const auto& [type, npc] : gd().npcs.items())
        for (const QuestConfig& q : NpcConfig::read(type, npc).quests) {
            if (q.quest_type.value_or("") != "explore") continue;
            std::string map = world_floor_map_id(q.target_floor);
            bool near = false;
            // Tries the cells of a circle round the target and stops at the first one reached.
            // With radius 2 the corner 2,2 is left out, as 8 is more than 4; with radius 0 only
            // the target itself counts.
            for (int dy = -q.target_radius; dy <= q.target_radius && !near; ++dy)
                for (int dx = -q.target_radius; dx <= q.target_radius && !near; ++dx)
                    near = dx * dx + dy * dy <= q.target_radius * q.target_radius &&
                           reached(map, q.target_wx + dx, q.target_wy + dy);
            EXPECT_TRUE(near) << q.id;
            // The quest and the server's landmark are joined by the same id and must agree on
            // position and floor, so moving one means moving the other.
            bool landmark = false;
            for (const auto& l : rec::list(_tables, "landmarks"))
                landmark |= rec::s(l, "id") == q.id && rec::i(l, "x") == q.target_wx &&
                            rec::i(l, "y") == q.target_wy && rec::i(l, "floor") == q.target_floor;
            EXPECT_TRUE(landmark) << q.id << " names no landmark of the world";
        }
}

TEST_F(WorldContent, SpawnsFollowTheRegionsAndStayOutOfProtectionZones) {
    // Zones keep their floor beside the rectangle, since equal coordinates on different floors
    // have nothing to do with each other.
    std::vector<std::pair<int, Rect>> pz;
    for (const auto& p : rec::list(_tables, "pz"))
        pz.push_back({ int(rec::i(p, "floor")), Rect::read(p) });
    ASSERT_FALSE(pz.empty());
    bool temple_safe = false;
    for (const auto& [f, r] : pz)
        temple_safe |= f == 0 && r.contains(280, 251);
    EXPECT_TRUE(temple_safe);
    for (const auto& sp : rec::list(_tables, "spawns")) {
        std::string monster = rec::s(sp, "monster");
        SCOPED_TRACE(monster);
        EXPECT_TRUE(gd().monsters.contains(monster));
        Rect r = Rect::read(sp);
        int f = int(rec::i(sp, "floor"));
        for (const auto& [pf, p] : pz) {
            // One shared tile on the same floor is enough to fail.
            EXPECT_FALSE(pf == f && p.overlaps(r)) << "spawn area in a protection zone";
        }
        EXPECT_GT(rec::i(sp, "respawn_s"), 0);
        // Danger grows with the distance from the temple.
        int nx = std::clamp(280, r.x, r.x + r.w - 1), ny = std::clamp(251, r.y, r.y + r.h - 1);
        double d = std::hypot(nx - 280.0, ny - 251.0);
        // The limit starts at 8 and rises by one level every three tiles. At 20 tiles it is 14.67,
        // so level 14 passes and 15 does not. The distance is a straight line and takes no account
        // of the floor.
        EXPECT_LE(monster_level(gd(), monster), 8 + d / 3)
            << "too strong for " << d << " tiles from the temple";
    }
    // Each transport region's monster lives in its area, at about the level the region asks.
    for (const RegionTier& t : gd().regions()) {
        SCOPED_TRACE(t.id);
        const Record* region = nullptr;
        for (const auto& r : rec::list(_tables, "regions"))
            if (rec::s(r, "id") == t.id) region = &r;
        // The tiers come from the game data and the areas from the server's tables. A tier whose
        // id has no row there ends the test, as all that follows needs the row.
        ASSERT_NE(region, nullptr);
        Rect area = Rect::read(rec::obj(*region, "area"));
        EXPECT_TRUE(area.contains(int(rec::i(*region, "x")), int(rec::i(*region, "y"))));
        bool found = false;
        // The spawn need only overlap the region's area somewhere, not lie inside it.
        for (const auto& sp : rec::list(_tables, "spawns"))
            found |= rec::s(sp, "monster") == t.primary_monster && area.overlaps(Rect::read(sp));
        EXPECT_TRUE(found) << t.primary_monster << " does not live in its region";
        int level = monster_level(gd(), t.primary_monster);
        EXPECT_GE(level, t.min_level);
        // A region that opens at level 20 takes a main monster of level 20 to 30.
        EXPECT_LE(level, t.min_level + 10);
    }
    // The creatures with drawings of their own are all somewhere; kraken and naga by the sea.
    for (const char* special : { "harpia", "dragon", "draconato", "skeleton", "naga", "kraken" }) {
        bool placed = false;
        for (const auto& sp : rec::list(_tables, "spawns")) {
            if (rec::s(sp, "monster") != special) continue;
            placed = true;
            // For these two every spawn is checked, not just one of them: each area must hold more
            // than 20 tiles of beach sand or shallow water on the surface floor.
            if (std::string(special) == "naga" || std::string(special) == "kraken") {
                Rect r = Rect::read(sp);
                const TileGrid& g = *grid("world_floor0");
                int shore = 0;
                for (int y = r.y; y < r.y + r.h; ++y)
                    for (int x = r.x; x < r.x + r.w; ++x)
                        shore += g.at(x, y) == T_BEACH_SAND || g.at(x, y) == T_OCEAN_SHALLOW;
                EXPECT_GT(shore, 20) << special << " lives away from the sea";
            }
        }
        EXPECT_TRUE(placed) << special;
    }
}

// The way out of the village is a ladder: one map beyond an exit nothing above level 3, two
// maps beyond nothing above level 8, every road meets level-1 monsters first, and nowhere do
// monsters stand above a level for every four tiles walked from the village.
TEST_F(WorldContent, MonstersGrowStrongerOnEveryRoadOutOfTheVillage) {
    // The village is whatever map the start record names, so the rules below follow it if the
    // starting place moves.
    const std::string village = rec::s(rec::obj(_tables, "start"), "map");
    const MapConfig v = gd().map_config(village);
    ASSERT_GE(v.connections.size(), 4u);
    const std::vector<MonsterArea> areas = monster_areas();
    // One entry per monster area, in the same order as the areas; -1 stays when none of the exits
    // leads there.
    std::vector<int> walked(areas.size(), -1); // from the nearest exit
    for (const auto& [key, to] : v.connections) {
        SCOPED_TRACE("beyond the village's " + key);
        // Each exit is walked on its own with the village closed, so every road has to hold its
        // own easy start and cannot borrow that of another exit.
        const auto tiles = walk_beyond(village, to);
        int first = -1;
        std::vector<size_t> firsts;
        for (size_t i = 0; i < areas.size(); ++i) {
            const int n = nearest(tiles, areas[i]);
            if (n < 0) continue;
            // Across the exits the shortest way counts, as that is the earliest a newcomer can
            // come upon the area.
            if (walked[i] < 0 || n < walked[i]) walked[i] = n;
            // A nearer area throws away those gathered so far, and the line after it adds the
            // current one. Areas at an equal distance are all kept, so each of them must be of
            // level 1.
            if (first < 0 || n < first) first = n, firsts.clear();
            if (n == first) firsts.push_back(i);
        }
        ASSERT_FALSE(firsts.empty()) << "no monsters anywhere that way";
        for (size_t i : firsts) {
            EXPECT_EQ(monster_level(gd(), areas[i].type), 1)
                << areas[i].type << " on " << areas[i].map << " are the first met, " << first << " tiles on";
        }
    }
    const std::map<std::string, int> away = maps_away(village);
    for (size_t i = 0; i < areas.size(); ++i) {
        const MonsterArea& a = areas[i];
        SCOPED_TRACE(a.type + " on " + a.map + " at " + std::to_string(a.r.x) + "," + std::to_string(a.r.y));
        const int level = monster_level(gd(), a.type);
        // An area inside the village also stays at -1, because the walk never enters that map, and
        // so monsters placed there fail here as well.
        ASSERT_GE(walked[i], 0) << "no road from the village leads there";
        // At 0 tiles the limit is level 1. At 10 tiles it is 3.5, so level 3 passes and level 4
        // fails.
        EXPECT_LE(level, 1 + walked[i] / 4.0) << walked[i] << " tiles from the village";
        // World floors are held only to the rule by distance; the limits by number of maps are for
        // the fixed maps.
        if (world_floor_of(a.map)) continue;
        ASSERT_TRUE(away.count(a.map));
        if (away.at(a.map) == 1) {
            EXPECT_LE(level, 3) << "one map beyond the village";
        }
        if (away.at(a.map) == 2) {
            EXPECT_LE(level, 8) << "two maps beyond the village";
        }
    }
}

// The quest giver of the village sends a newcomer to the first hunting ground: her first quest
// names a map one step out of the village where its monsters live.
TEST_F(WorldContent, TheQuestGiversFirstQuestNamesTheFirstHuntingGround) {
    const std::string village = rec::s(rec::obj(_tables, "start"), "map");
    bool in_village = false;
    for (const NpcPlacement& n : gd().map_config(village).npcs)
        in_village |= n.type == "quest_giver";
    EXPECT_TRUE(in_village);
    const NpcConfig giver = NpcConfig::read("quest_giver", gd().npc("quest_giver"));
    ASSERT_FALSE(giver.quests.empty());
    // Quests keep the order of the data, so putting another one at the front changes which quest
    // this test judges.
    const QuestConfig& first = giver.quests.front();
    SCOPED_TRACE(first.id);
    ASSERT_EQ(first.quest_type.value_or(""), "kill");
    const std::map<std::string, int> away = maps_away(village);
    std::vector<std::string> named;
    for (const auto& row : fixed_table()) {
        const MapConfig m = gd().map_config(row.key);
        // Looks for the map's display name as plain text, with case and accents exactly as
        // written. A map without a name is skipped because empty text is found in every
        // description.
        if (m.name.empty() || first.description.find(m.name) == std::string::npos) continue;
        named.push_back(row.key);
        // An unreachable map gives -1 and fails the comparison instead of making at() throw.
        EXPECT_EQ(away.count(row.key) ? away.at(row.key) : -1, 1)
            << m.name << " lies one step out of the village";
        bool holds = false;
        for (const SpawnPoint& sp : m.spawn_points)
            holds |= sp.type == first.target_type;
        EXPECT_TRUE(holds) << m.name << " holds no " << first.target_type;
    }
    // Also fails when no map was found, in which case the checks inside the loop never ran.
    // Renaming a map therefore calls for a look at the quest's wording too.
    EXPECT_EQ(named.size(), 1u) << "the quest names one hunting ground: " << first.description;
    EXPECT_LE(monster_level(gd(), first.target_type), 3);
}

TEST_F(WorldContent, EverythingNamedExists) {
    WorldData wd = gd().world();
    // Only NPCs of the world floors are gathered here, so one that stands on a fixed map alone is
    // reported as missing from the world.
    std::set<std::string> placed;
    for (const NpcPlacement& n : wd.npcs)
        placed.insert(n.type);
    for (const auto& [type, npc] : gd().npcs.items()) {
        EXPECT_TRUE(placed.count(type)) << type << " is nowhere in the world";
    }
    for (const std::string& type : placed) {
        EXPECT_TRUE(gd().npcs.contains(type)) << type;
    }
    int in_town = 0;
    // The town is taken as columns 236 to 325 and rows 206 to 283 of floor 0, which takes in the
    // temple.
    for (const NpcPlacement& n : wd.npcs)
        in_town += n.floor == 0 && Rect { 236, 206, 90, 78 }.contains(n.x, n.y);
    // More than half, with the half rounded down: of 9 NPCs at least 5 must be in town.
    EXPECT_GT(in_town, int(wd.npcs.size()) / 2);
    auto item_ok = [&](const std::string& id) { return gd().items.contains(id); };
    for (const auto& row : fixed_table()) {
        MapConfig m = gd().map_config(row.key);
        for (const NpcPlacement& n : m.npcs) {
            EXPECT_TRUE(gd().npcs.contains(n.type)) << n.type;
        }
        for (const ItemSpawn& s : m.item_spawns) {
            EXPECT_TRUE(item_ok(s.item_id)) << s.item_id;
        }
        for (const auto& sp : rec::list(gd().map_record(row.key), "spawn_points"))
            EXPECT_TRUE(gd().monsters.contains(rec::s(sp, "type"))) << rec::s(sp, "type");
    }
    // Every chest's loot is in the server's table and names catalogue items.
    size_t chests = 0;
    // Chests of the floors and of the fixed maps are added up, as the server keeps them in one
    // list.
    for (const MapObject& o : wd.objects)
        chests += o.type == "chest";
    for (const auto& row : fixed_table())
        for (const MapObject& o : gd().map_config(row.key).objects)
            chests += o.type == "chest";
    // Only the numbers are compared, so a chest added to a map needs a row in the server's table
    // as well.
    EXPECT_EQ(rec::list(_tables, "chests").size(), chests);
    for (const auto& c : rec::list(_tables, "chests")) {
        EXPECT_FALSE(rec::list(c, "loot").empty());
        for (const auto& l : rec::list(c, "loot")) {
            EXPECT_TRUE(item_ok(rec::s(l, "item_id"))) << rec::s(l, "item_id");
        }
    }
}

// One picture per fixed map and floor: tiles in the minimap's colours, protection zones in cyan,
// spawn areas outlined in red, NPCs magenta, stairs and teleports yellow, chests gold.
TEST_F(WorldContent, DrawsAnOverviewOfEveryMap) {
    // Indexed by tile id, so the order of the entries matters and a new tile id needs its colour
    // at exactly that place.
    static const uint8_t COLOURS[120][3] = {
        { 76, 76, 76 },    { 89, 67, 40 },    { 63, 153, 51 },   { 120, 90, 55 },   { 90, 90, 90 },
        { 220, 190, 110 }, { 55, 55, 70 },    { 60, 80, 55 },    { 25, 115, 242 },  { 242, 115, 25 },
        { 25, 25, 25 },    { 30, 35, 28 },    { 35, 25, 25 },    { 20, 20, 20 },    { 28, 28, 35 },
        { 40, 35, 25 },    { 30, 30, 30 },    { 25, 35, 25 },    { 22, 22, 22 },    { 40, 22, 22 },
        { 25, 22, 22 },    { 20, 20, 25 },    { 45, 35, 22 },    { 28, 28, 28 },    { 18, 18, 22 },
        { 30, 38, 28 },    { 20, 55, 160 },   { 200, 80, 20 },   { 180, 220, 240 }, { 210, 175, 95 },
        { 195, 160, 80 },  { 160, 130, 70 },  { 130, 95, 55 },   { 145, 110, 60 },  { 215, 185, 105 },
        { 22, 22, 28 },    { 65, 85, 55 },    { 225, 235, 245 }, { 110, 100, 85 },  { 160, 145, 110 },
        { 20, 20, 20 },    { 85, 85, 88 },    { 80, 165, 60 },   { 50, 130, 40 },   { 130, 145, 60 },
        { 105, 80, 50 },   { 95, 95, 95 },    { 115, 110, 95 },  { 70, 55, 40 },    { 55, 50, 50 },
        { 45, 42, 45 },    { 75, 150, 65 },   { 90, 170, 70 },   { 55, 125, 45 },   { 20, 60, 180 },
        { 40, 100, 200 },  { 35, 90, 190 },   { 40, 110, 170 },  { 225, 195, 115 }, { 200, 175, 100 },
        { 170, 155, 120 }, { 40, 70, 45 },    { 160, 195, 220 }, { 55, 100, 200 },  { 140, 110, 30 },
        { 140, 110, 30 },  { 130, 120, 120 }, { 130, 120, 120 }, { 170, 145, 30 },  { 170, 145, 30 },
        { 100, 90, 60 },   { 100, 90, 60 },   { 80, 55, 35 },    { 85, 60, 38 },    { 85, 60, 38 },
        { 75, 55, 35 },    { 55, 40, 25 },    { 120, 100, 40 },  { 120, 100, 40 },  { 180, 80, 20 },
        { 90, 60, 80 },    { 70, 50, 90 },    { 200, 170, 60 },  { 130, 60, 60 },   { 50, 110, 180 },
        { 55, 100, 155 },  { 110, 75, 40 },   { 110, 75, 40 },   { 90, 70, 45 },    { 90, 70, 45 },
        { 130, 100, 50 },  { 80, 80, 80 },    { 100, 80, 50 },   { 200, 170, 60 },  { 130, 125, 120 },
        { 100, 80, 50 },   { 30, 80, 25 },    { 25, 65, 35 },    { 50, 45, 40 },    { 40, 110, 40 },
        { 200, 220, 230 }, { 35, 100, 30 },   { 25, 75, 25 },    { 80, 140, 50 },   { 90, 85, 80 },
        { 75, 70, 65 },    { 180, 50, 50 },   { 175, 165, 80 },  { 85, 170, 65 },   { 50, 130, 42 },
        { 130, 145, 60 },  { 95, 175, 70 },   { 60, 100, 55 },   { 70, 140, 58 },   { 55, 125, 50 },
        { 105, 80, 45 },   { 255, 220, 40 },  { 255, 220, 40 },  { 51, 51, 51 },    { 15, 15, 15 },
    };
    fs::path dir = fs::path(VANDOR_ARTIFACTS_DIR) / "maps";
    fs::create_directories(dir);
    WorldData wd = gd().world();
    for (const auto& [id, g] : _grids) {
        // Pixels per tile side: floors are large and get 2, fixed maps 6, which makes mapa_vandor
        // with its 80 by 60 tiles a picture of 480 by 360.
        const int s = world_floor_of(id) ? 2 : 6;
        SDL_Surface* img = SDL_CreateRGBSurfaceWithFormat(0, g.w * s, g.h * s, 24, SDL_PIXELFORMAT_RGB24);
        ASSERT_NE(img, nullptr);
        auto put = [&](int px, int py, uint8_t r, uint8_t gg, uint8_t b) {
            // Points outside the picture are dropped, so areas and NPCs at or past the edge need
            // no check of their own.
            if (px < 0 || py < 0 || px >= img->w || py >= img->h) return;
            // A row of the surface can be longer in memory than its pixels, so rows are stepped by
            // the pitch; within a row each pixel takes three bytes, red first.
            uint8_t* p = static_cast<uint8_t*>(img->pixels) + py * img->pitch + px * 3;
            p[0] = r, p[1] = gg, p[2] = b;
        };
        auto cell = [&](int x, int y, uint8_t r, uint8_t gg, uint8_t b) {
            for (int dy = 0; dy < s; ++dy)
                for (int dx = 0; dx < s; ++dx)
                    put(x * s + dx, y * s + dy, r, gg, b);
        };
        // A frame one pixel wide. The far sides lie one pixel back, so the frame stays on the
        // area's own last tiles and the ground inside remains visible.
        auto outline = [&](const Rect& r, uint8_t cr, uint8_t cg, uint8_t cb) {
            for (int x = r.x * s; x < (r.x + r.w) * s; ++x)
                put(x, r.y * s, cr, cg, cb), put(x, (r.y + r.h) * s - 1, cr, cg, cb);
            for (int y = r.y * s; y < (r.y + r.h) * s; ++y)
                put(r.x * s, y, cr, cg, cb), put((r.x + r.w) * s - 1, y, cr, cg, cb);
        };
        for (int y = 0; y < g.h; ++y)
            for (int x = 0; x < g.w; ++x) {
                int t = g.at(x, y);
                // A tile id outside the table borrows the colour of entry 118 rather than reading
                // past the end.
                const uint8_t* c = COLOURS[t >= 0 && t < 120 ? t : 118];
                cell(x, y, c[0], c[1], c[2]);
                if (is_stair_id(t) || is_teleport_id(t)) cell(x, y, 255, 230, 0);
                if (is_chest_id(t)) cell(x, y, 255, 200, 40);
            }
        auto floor = world_floor_of(id);
        // Drawn after the tiles so that it lies on top, and the NPCs last so that no frame hides
        // them. Fixed maps get only their NPCs.
        if (floor) {
            for (const auto& p : rec::list(_tables, "pz"))
                if (rec::i(p, "floor") == *floor) outline(Rect::read(p), 0, 255, 255);
            for (const auto& sp : rec::list(_tables, "spawns"))
                if (rec::i(sp, "floor") == *floor) outline(Rect::read(sp), 230, 40, 40);
            for (const NpcPlacement& n : wd.npcs)
                if (n.floor == *floor) cell(n.x, n.y, 255, 0, 255);
        } else {
            for (const NpcPlacement& n : gd().map_config(id).npcs)
                cell(n.x, n.y, 255, 0, 255);
        }
        // IMG_SavePNG returns 0 when the picture was written. A failure is noted but the loop goes
        // on, so the surface is still freed and the other maps are drawn.
        EXPECT_EQ(IMG_SavePNG(img, (dir / (id + ".png")).string().c_str()), 0) << SDL_GetError();
        SDL_FreeSurface(img);
    }
}
