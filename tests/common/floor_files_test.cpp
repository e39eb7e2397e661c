/*
 * Checks the three file forms a floor can come in, a run-length file, a world file and plain text,
 * first each parser alone and then read_floor, which tries them in that order. An empty grid is
 * how a parser says it found nothing usable, and that is what sends read_floor on to the next
 * form.
 */
#include "common/floor_files.hpp"
#include "grid_rows.hpp"

#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

using namespace vandor;
using test::Rows;
using test::rows_of;

TEST(FloorFiles, Names) {
    EXPECT_EQ(floor_mini_file(-2), "world_floor-2_mini.json");
    EXPECT_EQ(floor_map_file(0), "world_floor0_map.json");
    EXPECT_EQ(floor_text_file(3), "world_floor3.txt");
}

TEST(FloorFiles, RunLengthFile) {
    struct Case {
        const char* name;
        std::string_view text;
        Rows rows; // empty: no grid
    };
    // The runs must cover all w * h cells: 3 x 2 needs six, so [1, 5] gives no grid at all rather
    // than a partly filled one. Too much is harmless, as whatever goes past the last cell is
    // dropped. Runs ignore row ends, so [1, 4, 2, 2] puts the fourth 1 at the start of the second
    // row.
    const Case cases[] = {
        { "exact fill", R"({"w": 3, "h": 2, "rle": [1, 3, 2, 3]})", { { 1, 1, 1 }, { 2, 2, 2 } } },
        { "a run wraps into the next row",
          R"({"w": 3, "h": 2, "rle": [1, 4, 2, 2]})",
          { { 1, 1, 1 }, { 1, 2, 2 } } },
        { "one cell short", R"({"w": 3, "h": 2, "rle": [1, 5]})", {} },
        { "pairs after the last row", R"({"w": 2, "h": 1, "rle": [1, 2, 9, 9]})", { { 1, 1 } } },
        { "a run past the last row", R"({"w": 2, "h": 1, "rle": [4, 100]})", { { 4, 4 } } },
        { "an odd last element", R"({"w": 2, "h": 1, "rle": [1, 2, 7]})", { { 1, 1 } } },
        { "an odd element that would fill", R"({"w": 2, "h": 1, "rle": [1, 1, 7]})", {} },
        { "zero and negative runs", R"({"w": 2, "h": 1, "rle": [5, 0, 6, -1, 7, 2]})", { { 7, 7 } } },
        { "fractions are cut", R"({"w": 2.9, "h": 1.2, "rle": [3.7, 2.2]})", { { 3, 3 } } },
        { "other keys ignored", R"({"w": 1, "h": 1, "rle": [8, 1], "name": "x"})", { { 8 } } },
        { "w missing", R"({"h": 1, "rle": [1, 1]})", {} },
        { "w zero", R"({"w": 0, "h": 1, "rle": [1, 1]})", {} },
        { "h negative", R"({"w": 1, "h": -1, "rle": [1, 1]})", {} },
        { "w as text", R"({"w": "1", "h": 1, "rle": [1, 1]})", {} },
        { "over the side limit", R"({"w": 8193, "h": 1, "rle": [1, 8193]})", {} },
        { "rle empty", R"({"w": 1, "h": 1, "rle": []})", {} },
        { "rle not a list", R"({"w": 1, "h": 1, "rle": {"a": 1}})", {} },
        { "not an object", R"([1, 1])", {} },
        { "not JSON", "w=1 h=1", {} },
        { "a list or object among the runs reads as 0",
          R"({"w": 3, "h": 1, "rle": [[1, 2], 2, {"a": 1}, 1]})",
          { { 0, 0, 0 } } },
        { "the last of a repeated key counts",
          R"({"w": 1, "h": 1, "rle": [5, 1], "rle": [6, 1]})",
          { { 6 } } },
        { "a later key that is no list drops the runs", R"({"w": 1, "h": 1, "rle": [5, 1], "rle": 3})", {} },
        { "nested deeper than the limit", R"({"w": 1, "h": 1, "rle": [8, 1], "x": [[[[[[[[1]]]]]]]]})", {} },
        { "text after the object", R"({"w": 1, "h": 1, "rle": [8, 1]} x)", {} },
    };
    for (const auto& c : cases)
        EXPECT_EQ(rows_of(parse_floor_mini(c.text)), c.rows) << c.name;

    // A huge promised floor that stops short costs nothing and gives no grid.
    EXPECT_TRUE(parse_floor_mini(R"({"w": 8192, "h": 8192, "rle": [1, 10]})").empty());
    // The side limit itself is still allowed, and 8192 * 2 = 16384 cells come from a single run.
    EXPECT_EQ(parse_floor_mini(R"({"w": 8192, "h": 2, "rle": [1, 16384]})").h, 2);
}

TEST(FloorFiles, WorldFileTiles) {
    // The short second row is filled up with void, as a grid has one width for all rows.
    EXPECT_EQ(rows_of(parse_floor_map(R"({"tiles": [[1, 2], [3]], "objects": []})")),
              (Rows { { 1, 2 }, { 3, T_VOID } }));
    for (std::string_view none : { R"({"tiles": []})", R"({"rle": [1, 1]})", "[]", "" })
        EXPECT_TRUE(parse_floor_map(none).empty()) << none;
}

TEST(FloorFiles, TextFile) {
    // Uneven rows: the first row gives the width, a short row shows void, a long one is cut.
    EXPECT_EQ(rows_of(parse_floor_text("1 2 3\r\n4 5\r\n\r\n6  7 8 9\n")),
              (Rows { { 1, 2, 3 }, { 4, 5, T_VOID }, { 6, 7, 8 } }));
    // Unlike a fixed map's text, a line without a space is one id.
    EXPECT_EQ(rows_of(parse_floor_text("10\n11\n")), (Rows { { 10 }, { 11 } }));
    EXPECT_TRUE(parse_floor_text(" \n\t\r\n").empty());
    EXPECT_TRUE(parse_floor_text("").empty());
    std::string wide;
    // Counting up to and including the limit writes one id too many, so the row is too wide and
    // the whole text is refused, not cut.
    for (int i = 0; i <= MAX_GRID_SIDE; ++i)
        wide += "2 ";
    EXPECT_TRUE(parse_floor_text(wide).empty());
}

TEST(FloorFiles, FormsAreTriedInOrder) {
    // Each form holds its own id, 1, 2 or 3, so the first cell of the result tells which file it
    // came from. mini_short fills one of its two cells and therefore gives no grid.
    const std::string mini_ok = R"({"w": 2, "h": 1, "rle": [1, 2]})";
    const std::string mini_short = R"({"w": 2, "h": 1, "rle": [1, 1]})";
    const std::string map_ok = R"({"tiles": [[2, 2]]})";
    const std::string text_ok = "3 3\n";
    struct Case {
        const char* name;
        std::map<std::string, std::string> files;
        int id;                        // the id the grid holds, 0: no grid
        std::vector<std::string> read; // the files loaded, in order
    };
    const Case cases[] = {
        { "run-length file first",
          { { "world_floor-2_mini.json", mini_ok }, { "world_floor-2_map.json", map_ok } },
          1,
          { "world_floor-2_mini.json" } },
        { "a short run-length file passes to the world file",
          { { "world_floor-2_mini.json", mini_short }, { "world_floor-2_map.json", map_ok } },
          2,
          { "world_floor-2_mini.json", "world_floor-2_map.json" } },
        { "then the text file",
          { { "world_floor-2_map.json", "{}" }, { "world_floor-2.txt", text_ok } },
          3,
          { "world_floor-2_mini.json", "world_floor-2_map.json", "world_floor-2.txt" } },
        { "nothing on file",
          {},
          0,
          { "world_floor-2_mini.json", "world_floor-2_map.json", "world_floor-2.txt" } },
    };
    for (const auto& c : cases) {
        std::vector<std::string> read;
        TileGrid g = read_floor(-2, [&](const std::string& name) -> std::optional<std::string> {
            // The name is noted before the lookup, so files that are not there appear in the list
            // too.
            read.push_back(name);
            auto it = c.files.find(name);
            if (it == c.files.end()) return std::nullopt;
            return it->second;
        });
        // An empty grid has no cell 0,0 to ask for, so it is mapped to 0, an id none of the files
        // holds.
        EXPECT_EQ(g.empty() ? 0 : g.at(0, 0), c.id) << c.name;
        // The exact list also shows that nothing more is loaded once a form has given a grid. In
        // the third case the world file exists but has no tiles, and is passed over just like a
        // missing one.
        EXPECT_EQ(read, c.read) << c.name;
    }
}
