// The world's grid as the path search reads it: a row handed over at once says of every cell what
// the cell alone says, on rows of any length, past their ends, outside the map and beside closed
// doors.
#include "client/scenes/world/entities/world_path_grid.hpp"
#include "support/world_probe.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace vandor;
using engine::Vec2i;

TEST(WorldPathGrid, ARowOfCellsAnswersAsEachCellDoes) {
    World world;
    // Rows of different lengths: grass, deep water, a teleport, an id outside the table.
    world.map_data = {
        { T_GRASS, T_GRASS, T_WATER_DEEP, T_TELEPORT_IN, T_GRASS, T_GRASS, T_GRASS, T_GRASS, T_GRASS,
          100000 },
        { T_GRASS, -1, T_GRASS },
        {},
        { T_TELEPORT_OUT, T_GRASS, T_GRASS, T_GRASS, T_GRASS, T_GRASS, T_GRASS, T_GRASS, T_GRASS, T_GRASS,
          T_GRASS },
    };
    world.map_width = 11;
    world.map_height = 4;
    const WorldPathGrid grid { world };
    auto compare = [&](const std::string& what) {
        for (int y = -1; y <= 4; ++y)
            for (int n : { 1, 3, 8, 13 })
                for (int x = -14; x <= 12; ++x) {
                    std::vector<PathCell> row(size_t(n), PathCell::Open);
                    grid.cells(x, y, n, row.data());
                    for (int i = 0; i < n; ++i)
                        ASSERT_EQ(row[size_t(i)], grid.cell(x + i, y))
                            << what << ": cell " << x + i << "," << y << " in a row of " << n << " from "
                            << x;
                }
    };
    compare("no closed doors");
    EXPECT_EQ(grid.cell(0, 0), PathCell::Open);
    EXPECT_EQ(grid.cell(2, 0), PathCell::Blocked);
    EXPECT_EQ(grid.cell(3, 0), PathCell::Teleport);
    EXPECT_EQ(grid.cell(9, 0), PathCell::Blocked) << "an id outside the table";

    for (Vec2i door : { Vec2i { 1, 0 }, Vec2i { 8, 0 }, Vec2i { 2, 1 }, Vec2i { 0, 3 }, Vec2i { 10, 3 } })
        WorldProbe(world)._closed_doors.set_door(door, true);
    compare("closed doors");
    EXPECT_EQ(grid.cell(1, 0), PathCell::Blocked);
    EXPECT_EQ(grid.cell(0, 3), PathCell::Blocked) << "a closed door on a teleport";
    // Beyond the map's last row and on the empty row every cell is blocked.
    std::vector<PathCell> outside(8, PathCell::Open);
    grid.cells(0, 2, 8, outside.data());
    EXPECT_EQ(outside, std::vector<PathCell>(8, PathCell::Blocked));
}
