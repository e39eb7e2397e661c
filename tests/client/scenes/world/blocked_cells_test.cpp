// The blocked cells where several share a slot of the quick table (the same position modulo
// 64 x 64, negative coordinates included): each keeps its own answer as the others come and go.
#include "client/scenes/world/blocked_cells.hpp"

#include <gtest/gtest.h>

using engine::Vec2i;
using vandor::BlockedCells;

TEST(BlockedCells, CellsSharingASlotAnswerEachForItself) {
    BlockedCells cells;
    const Vec2i a { 3, 5 }, b { 67, 69 }, c { -61, -59 }, free_one { 131, 5 };
    cells.set_door(a, true);
    cells.add_wall(b, 7);
    cells.add_wall(c, 8);
    cells.add_wall(c, 9);
    EXPECT_TRUE(cells.contains(a) && cells.contains(b) && cells.contains(c));
    EXPECT_FALSE(cells.contains(free_one)) << "same slot, never blocked";

    cells.set_door(a, false);
    EXPECT_FALSE(cells.contains(a));
    EXPECT_TRUE(cells.contains(b));
    cells.set_door(a, false); // opening an open door changes nothing
    EXPECT_TRUE(cells.remove_wall(b, 7));
    EXPECT_FALSE(cells.contains(b));
    EXPECT_TRUE(cells.remove_wall(c, 8));
    EXPECT_TRUE(cells.contains(c)) << "a second wall still stands";
    EXPECT_FALSE(cells.remove_wall(b, 7)) << "already gone";
    EXPECT_TRUE(cells.remove_wall(c, 9));
    EXPECT_FALSE(cells.contains(c));
    EXPECT_TRUE(cells.empty());

    cells.set_door(free_one, true);
    cells.clear();
    EXPECT_FALSE(cells.contains(free_one));
    cells.add_wall(a, 1);
    EXPECT_TRUE(cells.contains(a)) << "counted afresh after clear";
}
