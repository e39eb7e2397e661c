// The tile model on its own: how chunks grow the grid row by row, the monsters' cells counted per
// monster, and passability from the grid and the blocked cells.
#include "client/scenes/world/tile_model.hpp"
#include "common/tile_rules.hpp"

#include <gtest/gtest.h>
#include <vector>

using engine::Vec2i;
using vandor::TileModel;

TEST(TileModel, GrowingKeepsEachRowsLengthAndGivesNewRowsTheWidthInForce) {
    struct Step {
        Vec2i cell;
        int width, height;
        std::vector<int> row_lengths;
    };
    const Step steps[] = {
        { { 2, 1 }, 3, 2, { 3, 3 } },
        { { 5, 0 }, 6, 2, { 6, 3 } },       // only the named row grows
        { { 0, 3 }, 6, 4, { 6, 3, 6, 6 } }, // new rows take the widest so far
        { { 1, 1 }, 6, 4, { 6, 3, 6, 6 } }, // a cell inside changes nothing
    };
    TileModel m;
    for (const Step& s : steps) {
        m.grow_grid_to(s.cell.x, s.cell.y);
        EXPECT_EQ(m.map_width, s.width) << s.cell.x << "," << s.cell.y;
        EXPECT_EQ(m.map_height, s.height) << s.cell.x << "," << s.cell.y;
        std::vector<int> lengths;
        for (const auto& row : m.map_data)
            lengths.push_back(int(row.size()));
        EXPECT_EQ(lengths, s.row_lengths) << s.cell.x << "," << s.cell.y;
    }
    EXPECT_EQ(m.tile_at(5, 0), 0) << "grown cells are stone floor";
    EXPECT_FALSE(m.tile_at(4, 1)) << "beyond a shorter row's end is outside the grid";
    EXPECT_FALSE(m.tile_at(-1, 0));
    EXPECT_FALSE(m.tile_at(0, 4));

    m.clear_grid();
    EXPECT_TRUE(m.map_data.empty());
    EXPECT_EQ(m.map_width, 0);
    EXPECT_EQ(m.map_height, 0);
}

TEST(TileModel, ACellHoldsAMonsterUntilTheLastOneLeaves) {
    TileModel m;
    const Vec2i none { -1, -1 }, a { 4, 4 }, b { 5, 4 };
    m.set_entity_pos(none, a);
    m.set_entity_pos(none, a);
    EXPECT_TRUE(m.is_entity_at(a));
    m.set_entity_pos(a, b);
    EXPECT_TRUE(m.is_entity_at(a)) << "one of two left";
    EXPECT_TRUE(m.is_entity_at(b));
    m.set_entity_pos(a, none);
    EXPECT_FALSE(m.is_entity_at(a));
    m.set_entity_pos(a, none); // leaving an empty cell leaves it empty
    EXPECT_FALSE(m.is_entity_at(a));
    m.set_entity_pos(none, a);
    EXPECT_TRUE(m.is_entity_at(a)) << "a stray leave did not go negative";
    EXPECT_FALSE(m.is_entity_at(none));
}

TEST(TileModel, PassableByTheTileUnlessACellIsBlocked) {
    TileModel m;
    m.map_data = { { vandor::T_STONE_FLOOR, vandor::T_VOID } };
    m.map_width = 2;
    m.map_height = 1;
    EXPECT_TRUE(m.is_passable(0, 0));
    EXPECT_FALSE(m.is_passable(1, 0)) << "void";
    EXPECT_FALSE(m.is_passable(2, 0)) << "outside";
    m.closed_doors.set_door({ 0, 0 }, true);
    EXPECT_FALSE(m.is_passable(0, 0)) << "a closed door";
    m.closed_doors.set_door({ 0, 0 }, false);
    EXPECT_TRUE(m.is_passable(0, 0));
}
