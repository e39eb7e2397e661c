#include "common/map_files.hpp"
#include "grid_rows.hpp"

#include <climits>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace vandor;
using test::Rows;
using test::rows_of;

namespace {

MapConfig map_with(std::initializer_list<const char*> connections) {
    Record r = Record::object();
    for (const char* key : connections)
        r["connections"][key] = Record { { "map", "mapa_sul" } };
    return MapConfig::read("fixture", r);
}

} // namespace

TEST(MapFiles, TokenRules) {
    const std::pair<std::string_view, int> cases[] = {
        { "10", 10 },
        { "x", 0 },
        { "-3", -3 },
        { "2.7", 2 },
        { "a1b2", 12 },
        { "1-2", 12 },
        { "--5", -5 },
        { "-.5", 0 },
        { "", 0 },
        { "0007", 7 },
        { "3.9.1", 3 },
        { "é4", 4 },
        { "99999999999", INT_MAX },
        { "-99999999999", INT_MIN },
        { "999999999999999999999999", INT_MAX },
    };
    for (auto [token, value] : cases)
        EXPECT_EQ(parse_map_token(token), value) << "'" << token << "'";
}

TEST(MapFiles, TextLinesAndTheirForms) {
    const std::pair<std::string_view, Rows> cases[] = {
        { "10 11  12", { { 10, 11, 12 } } },            // one and two spaces separate alike
        { "0120", { { 0, 1, 2, 0 } } },                 // the single-digit form
        { "1\r", { { 1 } } },                           // a carriage return is trimmed
        { "\n\n1 2\n\n3 4\n", { { 1, 2 }, { 3, 4 } } }, // blank lines add no row
        { "x 2", { { 0, 2 } } },                        //
        { "-3 2.7", { { -3, 2 } } },                    //
        { "\t 5 6 \t", { { 5, 6 } } },                  // blanks at both ends
        { "1\t2 3", { { 12, 3 } } },                    // only the space separates
        { "1é2", { { 1, 0, 2 } } },                     // one cell per character, not per byte
        { "  \n \t\r\n", {} },                          // nothing but blanks
        { "", {} },
    };
    for (const auto& [text, rows] : cases)
        EXPECT_EQ(rows_of(parse_text_map(text)), rows) << "'" << text << "'";
}

TEST(MapFiles, ShortRowsArePaddedWithVoidAndLongRowsCut) {
    TileGrid g = parse_text_map("1 2 3\n4\n5 6 7 8\n");
    EXPECT_EQ(g.w, 3);
    EXPECT_EQ(g.h, 3);
    EXPECT_EQ(rows_of(g), (Rows { { 1, 2, 3 }, { 4, T_VOID, T_VOID }, { 5, 6, 7 } }));
    EXPECT_FALSE(is_passable_id(g.at(1, 1)));
    EXPECT_EQ(g.at(3, 2), T_VOID); // beyond the grid
    EXPECT_EQ(g.at(-1, 0), T_VOID);
    EXPECT_EQ(g.at(0, 3, -7), -7);

    auto j = parse_json_map(R"({"tiles": [[1, 2], [3], "row", [4, 5, 6]]})");
    ASSERT_TRUE(j);
    EXPECT_EQ(rows_of(*j), (Rows { { 1, 2 }, { 3, T_VOID }, { T_VOID, T_VOID }, { 4, 5 } }));
}

TEST(MapFiles, GridsOverTheSideLimitAreRefused) {
    std::string wide;
    for (int i = 0; i <= MAX_GRID_SIDE; ++i)
        wide += "1 ";
    EXPECT_TRUE(parse_text_map(wide).empty());
    wide.resize(wide.size() - 2); // 8192 cells
    EXPECT_EQ(parse_text_map(wide).w, MAX_GRID_SIDE);

    std::string tall;
    for (int i = 0; i <= MAX_GRID_SIDE; ++i)
        tall += "1\n";
    EXPECT_TRUE(parse_text_map(tall).empty());
    tall.resize(tall.size() - 2);
    EXPECT_EQ(parse_text_map(tall).h, MAX_GRID_SIDE);
}

TEST(MapFiles, JsonGrid) {
    struct Case {
        std::string_view text;
        std::optional<Rows> rows; // nullopt: invalid, the caller logs it
    };
    const Case cases[] = {
        { R"({"tiles": [[3.9, -3.9, 2], [1, "x", null]]})", Rows { { 3, -3, 2 }, { 1, 0, 0 } } },
        { R"({"tiles": []})", Rows {} },   // no rows: an empty grid, not an error
        { R"({"tiles": [[]]})", Rows {} }, // a first row without cells
        { R"({"tiles": [[1e20, -1e20]]})", Rows { { INT_MAX, INT_MIN } } },
        { R"({"deco": [[1]]})", std::nullopt }, // no "tiles"
        { R"({"tiles": 5})", std::nullopt },
        { R"([[1, 2]])", std::nullopt },         // not an object
        { "{\"tiles\": [[1, 2]", std::nullopt }, // broken
        { "", std::nullopt },
        { R"({"tiles": [[[[[[[[[[1]]]]]]]]]]})", std::nullopt }, // nested past any map
    };
    for (const auto& c : cases) {
        auto g = parse_json_map(c.text);
        ASSERT_EQ(g.has_value(), c.rows.has_value()) << c.text;
        if (g) {
            EXPECT_EQ(rows_of(*g), *c.rows) << c.text;
        }
    }
}

TEST(MapFiles, DecorationGrid) {
    // The width is the longest row's; 0 pads, and means no decoration.
    TileGrid d = parse_deco_json(R"({"deco": [[0, 96], [5], [1, 2, 3.5]]})");
    EXPECT_EQ(rows_of(d), (Rows { { 0, 96, 0 }, { 5, 0, 0 }, { 1, 2, 3 } }));
    for (std::string_view bad : { "", "{}", R"({"deco": []})", R"({"deco": 3})", "[1]", R"({"deco": [[]]})" })
        EXPECT_TRUE(parse_deco_json(bad).empty()) << bad;

    // A JSON map carries both grids in one object.
    const std::string_view both = R"({"tiles": [[2, 2], [2, 2]], "deco": [[0, 101]]})";
    ASSERT_TRUE(parse_json_map(both));
    EXPECT_EQ(rows_of(*parse_json_map(both)), (Rows { { 2, 2 }, { 2, 2 } }));
    EXPECT_EQ(rows_of(parse_deco_json(both)), (Rows { { 0, 101 } }));
}

TEST(MapFiles, NamesDerivedFromAMapFile) {
    EXPECT_TRUE(is_json_map_file("maps/arena.json"));
    EXPECT_FALSE(is_json_map_file("maps/mapa_vandor.txt"));
    EXPECT_FALSE(is_json_map_file("maps/json"));
    EXPECT_EQ(deco_file_for("maps/mapa_vandor.txt"), "maps/mapa_vandor_deco.json");
    EXPECT_EQ(deco_file_for("maps/arena.json"), "maps/arena.json");
    EXPECT_EQ(deco_file_for("a.txt/b.txt"), "a_deco.json/b_deco.json");
    EXPECT_EQ(packed_key_for("maps/mapa_sul.txt"), "mapa_sul");
    EXPECT_EQ(packed_key_for("/deep/dir/mapa_norte.txt"), "mapa_norte");
    EXPECT_EQ(packed_key_for("mapa_leste"), "mapa_leste");
    EXPECT_EQ(map_content_path("//maps/mapa_sul.txt"), "data/maps/mapa_sul.txt");
    EXPECT_EQ(map_content_path("maps/mapa_sul.txt"), "data/maps/mapa_sul.txt");
}

TEST(MapFiles, TransitionKeysAndExitCells) {
    // 5 x 4: a tree ring with openings at (0, 0), (0, 2), (2, 0), (4, 1); a teleport on the west
    // border at (0, 1) and a stair inside.
    TileGrid g = parse_text_map("2 96 2 96 96\n"
                                "8 2 117 2 2\n"
                                "2 2 2 2 96\n"
                                "96 96 96 96 96\n");
    ASSERT_EQ(g.w, 5);
    EXPECT_EQ(transition_key_at(g, 0, 1), "teleport_in"); // the tile wins over the border
    EXPECT_EQ(transition_key_at(g, 2, 1), "stair_up");
    EXPECT_EQ(transition_key_at(g, 0, 0), "west_border"); // a corner is west, never north
    EXPECT_EQ(transition_key_at(g, 4, 3), "east_border");
    EXPECT_EQ(transition_key_at(g, 2, 0), "north_border");
    EXPECT_EQ(transition_key_at(g, 2, 3), "south_border");
    EXPECT_EQ(transition_key_at(g, 1, 1), "");

    using Cells = std::vector<engine::Vec2i>;
    // Passable border cells, the corner once for each border; the teleport counts as passable.
    EXPECT_EQ(exit_cells(g, map_with({ "north_border", "west_border" })),
              (Cells { { 0, 0 }, { 0, 1 }, { 0, 2 }, { 0, 0 }, { 2, 0 } }));
    EXPECT_EQ(exit_cells(g, map_with({ "east_border", "south_border" })), (Cells { { 4, 1 } }));
    EXPECT_TRUE(exit_cells(g, map_with({ "stair_up" })).empty());
    EXPECT_TRUE(exit_cells(TileGrid {}, map_with({ "west_border" })).empty());
}
