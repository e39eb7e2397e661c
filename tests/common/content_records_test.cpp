#include "common/content_records.hpp"

#include <gtest/gtest.h>

using namespace vandor;

TEST(ContentRecords, WorldDataByFloor) {
    WorldData w = WorldData::read(Record::parse(R"({
        "objects": [{"type": "door", "x": 1, "y": 1},
                    {"type": "chest", "x": 2, "y": 2, "floor": -1},
                    {"type": "tree_oak", "x": 3, "y": 3, "floor": 0},
                    {"type": "lamp", "x": 4, "y": 4, "floor": -1.7}],
        "npcs": [{"type": "banqueiro", "x": 5, "y": 5}, {"type": "guard", "x": 6, "y": 6, "floor": 2}]
    })"));
    auto surface = w.objects_on_floor(0);
    ASSERT_EQ(surface.size(), 2u); // no "floor" counts as the surface; table order kept
    EXPECT_EQ(surface[0]->type, "door");
    EXPECT_EQ(surface[1]->type, "tree_oak");
    auto below = w.objects_on_floor(-1);
    ASSERT_EQ(below.size(), 2u);
    EXPECT_EQ(below[1]->type, "lamp");
    EXPECT_TRUE(w.objects_on_floor(5).empty());
    ASSERT_EQ(w.npcs_on_floor(0).size(), 1u);
    EXPECT_EQ(w.npcs_on_floor(0)[0]->type, "banqueiro");
    EXPECT_EQ(w.npcs_on_floor(2)[0]->type, "guard");
}
