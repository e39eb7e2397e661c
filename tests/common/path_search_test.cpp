// The walk planner on hand-made grids: the exact paths its tie rules give, the corner rule, the
// tiles it never enters, its caps, the partial path to an unreachable goal, and the heap.
#include "common/path_search.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using engine::Vec2i;
using vandor::PathCell;
using vandor::PathSearch;
using Path = std::vector<Vec2i>;

namespace {

// Rows of characters: '.' open, '#' wall, 'T' teleport; rows may differ in length and a cell
// beyond its row (or above, left, below the grid) is outside the map.
struct CharGrid {
    std::vector<std::string> rows;

    static CharGrid open(int w, int h) {
        return { std::vector<std::string>(size_t(h), std::string(size_t(w), '.')) };
    }
    void set(int x, int y, char c) { rows[size_t(y)][size_t(x)] = c; }
    PathCell cell(int x, int y) const {
        if (x < 0 || y < 0 || y >= int(rows.size()) || x >= int(rows[size_t(y)].size()))
            return PathCell::Blocked;
        switch (rows[size_t(y)][size_t(x)]) {
        case '.':
            return PathCell::Open;
        case 'T':
            return PathCell::Teleport;
        default:
            return PathCell::Blocked;
        }
    }
};

} // namespace

TEST(PathSearch, OpenGroundPathsFollowTheTieRules) {
    const CharGrid g = CharGrid::open(20, 20);
    PathSearch s;
    struct Case {
        Vec2i to;
        Path want;
    };
    const Case cases[] = {
        { { 5, 2 }, { { 3, 2 }, { 4, 2 }, { 5, 2 } } },
        { { 4, 4 }, { { 3, 3 }, { 4, 4 } } },
        { { 5, 3 }, { { 3, 3 }, { 4, 3 }, { 5, 3 } } },
        { { 8, 5 }, { { 3, 3 }, { 4, 4 }, { 5, 5 }, { 6, 5 }, { 7, 5 }, { 8, 5 } } },
        { { 2, 0 }, { { 2, 1 }, { 2, 0 } } },
        { { 0, 4 }, { { 1, 3 }, { 0, 4 } } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(s.find(g, { 2, 2 }, c.to), c.want) << "to " << c.to.x << "," << c.to.y;
    EXPECT_TRUE(s.find(g, { 2, 2 }, { 2, 2 }).empty()) << "a search to its own start";
}

TEST(PathSearch, NoDiagonalPastABlockedSideTileAndNoTeleportEntered) {
    CharGrid g = CharGrid::open(20, 20);
    g.set(3, 2, '#');
    PathSearch s;
    EXPECT_EQ(s.find(g, { 2, 2 }, { 3, 3 }), (Path { { 2, 3 }, { 3, 3 } }));

    CharGrid t = CharGrid::open(20, 20);
    t.set(5, 2, 'T');
    EXPECT_EQ(s.find(t, { 2, 2 }, { 5, 2 }), (Path { { 3, 2 }, { 4, 2 } })) << "ends next to the teleport";
    // A teleport beside a diagonal does not stop it: it is passable, only never entered.
    CharGrid side = CharGrid::open(20, 20);
    side.set(3, 2, 'T');
    EXPECT_EQ(s.find(side, { 2, 2 }, { 4, 4 }), (Path { { 3, 3 }, { 4, 4 } }));
}

TEST(PathSearch, AnEnclosedGoalGivesThePathToTheClosestTileFound) {
    CharGrid g = CharGrid::open(20, 20);
    for (int i = 9; i <= 13; ++i) {
        g.set(i, 9, '#');
        g.set(i, 13, '#');
        g.set(9, i, '#');
        g.set(13, i, '#');
    }
    PathSearch s;
    EXPECT_EQ(
        s.find(g, { 2, 2 }, { 11, 11 }),
        (Path {
            { 3, 3 }, { 4, 4 }, { 5, 5 }, { 6, 6 }, { 7, 7 }, { 8, 8 }, { 8, 9 }, { 8, 10 }, { 8, 11 } }));
    // An impassable goal is never entered either.
    g.set(15, 2, '#');
    const Path to_wall = s.find(g, { 12, 2 }, { 15, 2 });
    EXPECT_EQ(to_wall, (Path { { 13, 2 }, { 14, 2 } }));
}

TEST(PathSearch, AStartWithNoWayOutGivesNothing) {
    CharGrid g = CharGrid::open(5, 5);
    for (Vec2i w : { Vec2i { 1, 2 }, { 3, 2 }, { 2, 1 }, { 2, 3 } })
        g.set(w.x, w.y, '#');
    PathSearch s;
    EXPECT_TRUE(s.find(g, { 2, 2 }, { 4, 4 }).empty()) << "the diagonals pass walls on both sides";
    // Beyond a row's end is outside the map: a goal there is approached along the longer row.
    const CharGrid jagged { { "..", "....." } };
    const Path around = s.find(jagged, { 0, 0 }, { 4, 0 });
    ASSERT_FALSE(around.empty());
    EXPECT_EQ(around.back(), (Vec2i { 4, 1 }));
    for (Vec2i t : around)
        EXPECT_FALSE(t.y == 0 && t.x >= 2);
}

TEST(PathSearch, TheIterationCapStopsTheSearchWithThePartialPath) {
    const CharGrid g = CharGrid::open(200, 5);
    PathSearch s;
    // Each iteration on open ground closes one tile straight towards the goal.
    const Path capped = s.find(g, { 0, 2 }, { 150, 2 }, {}, false, 10);
    EXPECT_EQ(s.last_iterations(), 11) << "the eleventh iteration is over the cap";
    ASSERT_EQ(capped.size(), 9u);
    EXPECT_EQ(capped.back(), (Vec2i { 9, 2 }));
    EXPECT_EQ(s.find(g, { 0, 2 }, { 150, 2 }).size(), 150u) << "the default cap reaches it";

    EXPECT_EQ(PathSearch::default_cap({ 0, 0 }, { 3, 4 }), 2400);
    EXPECT_EQ(PathSearch::default_cap({ 0, 0 }, { 500, 0 }), 60000);
    EXPECT_EQ(PathSearch::default_cap({ -2000000000, 0 }, { 2000000000, 0 }), 60000) << "no overflow";
}

TEST(PathSearch, NothingBeyondTheRadiusIsLookedAt) {
    const CharGrid g = CharGrid::open(1000, 3);
    PathSearch s;
    const Path far = s.find(g, { 0, 1 }, { 900, 1 });
    ASSERT_FALSE(far.empty());
    EXPECT_EQ(far.back(), (Vec2i { 400, 1 })) << "the leg ends on the radius";
    EXPECT_EQ(far.size(), 400u);

    PathSearch small(5);
    EXPECT_EQ(small.find(g, { 10, 1 }, { 30, 1 }).back(), (Vec2i { 15, 1 }));
    // The tables of a later search around another start do not see the earlier one's.
    EXPECT_EQ(small.find(g, { 100, 1 }, { 103, 1 }), (Path { { 101, 1 }, { 102, 1 }, { 103, 1 } }));
}

TEST(PathSearch, MonstersAreWalkedAroundOnlyWhenAvoided) {
    const CharGrid g = CharGrid::open(10, 10);
    PathSearch s;
    const std::vector<Vec2i> monsters { { 3, 2 } };
    EXPECT_EQ(s.find(g, { 2, 2 }, { 4, 2 }, monsters), (Path { { 3, 2 }, { 4, 2 } }));
    // Around it, and never diagonally past it: (3, 1) and (3, 3) are reached by side steps.
    const Path around = s.find(g, { 2, 2 }, { 4, 2 }, monsters, true);
    ASSERT_EQ(around.size(), 4u);
    for (Vec2i t : around)
        EXPECT_NE(t, (Vec2i { 3, 2 }));
    for (size_t i = 0; i + 1 < around.size(); ++i) {
        const Vec2i d = around[i + 1] - around[i];
        if (d.x != 0 && d.y != 0) {
            EXPECT_NE((Vec2i { around[i].x + d.x, around[i].y }), (Vec2i { 3, 2 }));
            EXPECT_NE((Vec2i { around[i].x, around[i].y + d.y }), (Vec2i { 3, 2 }));
        }
    }
    // A monster on the goal itself does not keep the walk from it.
    EXPECT_EQ(s.find(g, { 2, 2 }, { 3, 2 }, monsters, true), (Path { { 3, 2 } }));
}

TEST(PathSearch, TheHeapKeepsItsSmallestOnTopAndTakesEqualKeysInItsOwnOrder) {
    std::vector<PathSearch::HeapEntry> heap;
    const int keys[] = { 5, 3, 8, 3, 1, 9, 3 };
    for (int i = 0; i < 7; ++i)
        PathSearch::heap_push(heap, { keys[i], int16_t(i), 0 });
    std::vector<int32_t> popped;
    std::vector<int> order;
    while (!heap.empty()) {
        const auto e = PathSearch::heap_pop(heap);
        popped.push_back(e.key);
        order.push_back(e.dx);
    }
    EXPECT_EQ(popped, (std::vector<int32_t> { 1, 3, 3, 3, 5, 8, 9 }));
    // Equal keys leave in the order that the sift rules give, which the paths above rely on.
    EXPECT_EQ(order, (std::vector<int> { 4, 1, 3, 6, 0, 2, 5 }));
}
