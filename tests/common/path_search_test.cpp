// The walk planner on hand-made grids: the exact paths its tie rules give, the corner rule, the
// tiles it never enters, its caps, the partial path to an unreachable goal, and the heap.
#include "common/path_search.hpp"

#include <algorithm>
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

namespace {

// A perfect maze of 1-tile corridors on the odd cells, walls between, carved depth-first from
// (1, 1) with a fixed generator.
CharGrid maze(int side, uint32_t seed) {
    CharGrid g { std::vector<std::string>(size_t(side), std::string(size_t(side), '#')) };
    uint32_t state = seed;
    auto next = [&] { return state = state * 1664525u + 1013904223u; };
    std::vector<Vec2i> stack { { 1, 1 } };
    g.set(1, 1, '.');
    const Vec2i dirs[4] = { { 2, 0 }, { -2, 0 }, { 0, 2 }, { 0, -2 } };
    while (!stack.empty()) {
        const Vec2i c = stack.back();
        Vec2i options[4];
        uint32_t n = 0;
        for (Vec2i d : dirs) {
            const Vec2i t = c + d;
            if (t.x > 0 && t.y > 0 && t.x < side - 1 && t.y < side - 1 && g.cell(t.x, t.y) != PathCell::Open)
                options[n++] = d;
        }
        if (n == 0) {
            stack.pop_back();
            continue;
        }
        const Vec2i d = options[(next() >> 16) % n];
        g.set(c.x + d.x / 2, c.y + d.y / 2, '.');
        g.set(c.x + d.x, c.y + d.y, '.');
        stack.push_back(c + d);
    }
    return g;
}

// Open ground with walls and teleports strewn over it by a fixed generator.
CharGrid strewn(int side, uint32_t seed, uint32_t wall_percent) {
    CharGrid g = CharGrid::open(side, side);
    uint32_t state = seed;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            state = state * 1664525u + 1013904223u;
            const uint32_t r = (state >> 8) % 100;
            if (r < wall_percent)
                g.set(x, y, '#');
            else if (r == 99)
                g.set(x, y, 'T');
        }
    return g;
}

// The steps of a path from `from`, each checked against the rules of a walk; returns the cost.
int64_t checked_cost(const CharGrid& g, const PathSearch& s, Vec2i from, const Path& path,
                     const std::vector<Vec2i>& monsters, bool avoid) {
    auto monster_at = [&](Vec2i c) {
        return std::find(monsters.begin(), monsters.end(), c) != monsters.end();
    };
    int64_t cost = 0;
    Vec2i at = from;
    for (size_t i = 0; i < path.size(); ++i) {
        const Vec2i t = path[i], d = t - at;
        EXPECT_TRUE(std::abs(d.x) <= 1 && std::abs(d.y) <= 1 && d != Vec2i {}) << "step " << i;
        EXPECT_EQ(g.cell(t.x, t.y), PathCell::Open) << "step " << i << " enters " << t.x << "," << t.y;
        EXPECT_LE(PathSearch::manhattan(from, t), s.radius()) << "step " << i;
        EXPECT_FALSE(avoid && i + 1 < path.size() && monster_at(t)) << "step " << i;
        if (d.x != 0 && d.y != 0) {
            for (Vec2i side : { Vec2i { at.x + d.x, at.y }, Vec2i { at.x, at.y + d.y } }) {
                EXPECT_NE(g.cell(side.x, side.y), PathCell::Blocked) << "step " << i << " cuts a corner";
                EXPECT_FALSE(avoid && monster_at(side)) << "step " << i << " passes a monster";
            }
            cost += PathSearch::DIAGONAL_COST;
        } else {
            cost += PathSearch::SIDE_COST;
        }
        at = t;
    }
    return cost;
}

// The same grid handing over its rows, as grids may: the search fills its tables from them.
struct RowsOf {
    const CharGrid& g;
    mutable int64_t rows_read { 0 };
    PathCell cell(int x, int y) const { return g.cell(x, y); }
    void cells(int x, int y, int n, PathCell* out) const {
        ++rows_read;
        for (int i = 0; i < n; ++i)
            out[i] = g.cell(x + i, y);
    }
};
static_assert(vandor::PathRowGrid<RowsOf> && !vandor::PathRowGrid<CharGrid>);

uint64_t path_hash(const Path& path) {
    uint64_t h = 1469598103934665603ull;
    for (Vec2i t : path)
        for (int v : { t.x, t.y }) {
            h ^= uint32_t(v);
            h *= 1099511628211ull;
        }
    return h;
}

} // namespace

// Searches whose answers were taken down once: every change to the planner's insides must give
// the same paths after the same number of iterations.
TEST(PathSearch, KnownSearchesKeepTheirPathsAndIterations) {
    const CharGrid big_maze = maze(400, 7), small_maze = maze(61, 3), rocks = strewn(200, 11, 30),
                   sparse = strewn(300, 5, 12), open = CharGrid::open(120, 120);
    std::vector<Vec2i> herd;
    for (int i = 0; i < 60; ++i)
        herd.push_back({ 60 + (i * 37) % 80, 60 + (i * 53) % 80 });
    struct Search {
        const CharGrid* grid;
        int radius;
        Vec2i from, to;
        int64_t cap = -1;
        const std::vector<Vec2i>* monsters = nullptr;
        bool avoid = false;
    };
    // Taken down from a run.
    struct Answer {
        size_t steps;
        int64_t cost;
        Vec2i end;
        int64_t iterations;
        uint64_t hash;
    };
    struct Case {
        const char* name;
        Search search;
        Answer answer;
    };
    const Case cases[] = {
        { "maze to a walled corner, at the cap",
          { &big_maze, 400, { 199, 199 }, { 0, 0 } },
          { 12886, 25772, { 1, 123 }, 60001, 0x6648fb1d30fea4aeull } },
        { "maze across, beyond the radius",
          { &big_maze, 400, { 1, 1 }, { 397, 397 } },
          { 5072, 10144, { 389, 13 }, 13845, 0xca94cd9ae20658ffull } },
        { "maze to a far corridor",
          { &big_maze, 400, { 199, 199 }, { 21, 379 } },
          { 7654, 15308, { 21, 379 }, 32385, 0x757698eb68aa1030ull } },
        { "maze with a small cap",
          { &big_maze, 400, { 199, 199 }, { 0, 0 }, 5000 },
          { 948, 1896, { 185, 73 }, 5001, 0xed81a5f68d9f5ca5ull } },
        { "small maze, radius 32",
          { &small_maze, 32, { 29, 29 }, { 1, 59 } },
          { 68, 136, { 5, 37 }, 289, 0xa54219eecffe8311ull } },
        { "rocks across",
          { &rocks, 400, { 21, 20 }, { 180, 171 } },
          { 246, 564, { 180, 171 }, 561, 0x78c3f623abb1b786ull } },
        { "rocks, radius 32",
          { &rocks, 32, { 100, 100 }, { 150, 40 } },
          { 23, 55, { 114, 82 }, 1490, 0xb432086a86cdd74eull } },
        { "sparse rocks, long",
          { &sparse, 400, { 10, 290 }, { 290, 12 } },
          { 258, 658, { 199, 79 }, 60001, 0xc4fc0471961577c2ull } },
        { "sparse rocks, a herd avoided",
          { &sparse, 32, { 62, 61 }, { 139, 138 }, 4000, &herd, true },
          { 21, 53, { 76, 79 }, 2618, 0xb70f5bbd6d2c8721ull } },
        { "sparse rocks, a herd not avoided",
          { &sparse, 400, { 62, 61 }, { 139, 138 }, -1, &herd },
          { 95, 249, { 139, 138 }, 105, 0xf80b69c1e1ba65d9ull } },
        { "open ground, radius 5",
          { &open, 5, { 60, 60 }, { 100, 70 } },
          { 3, 8, { 62, 63 }, 91, 0xb58bcc0457b43c22ull } },
    };
    const std::vector<Vec2i> none;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Search& q = c.search;
        PathSearch s(q.radius);
        const std::vector<Vec2i>& monsters = q.monsters ? *q.monsters : none;
        const Path path = s.find(*q.grid, q.from, q.to, monsters, q.avoid, q.cap);
        const Vec2i end = path.empty() ? q.from : path.back();
        EXPECT_EQ(path.size(), c.answer.steps);
        EXPECT_EQ(checked_cost(*q.grid, s, q.from, path, monsters, q.avoid), c.answer.cost);
        EXPECT_EQ(end, c.answer.end) << end.x << "," << end.y;
        EXPECT_EQ(s.last_iterations(), c.answer.iterations);
        EXPECT_EQ(path_hash(path), c.answer.hash);
        // The same search again over the tables of the first: the stamps keep them apart.
        EXPECT_EQ(s.find(*q.grid, q.from, q.to, monsters, q.avoid, q.cap), path);
        // And from a grid read a row at a time.
        const RowsOf rows { *q.grid };
        EXPECT_EQ(s.find(rows, q.from, q.to, monsters, q.avoid, q.cap), path);
        EXPECT_EQ(s.last_iterations(), c.answer.iterations);
        if (q.radius >= 8) {
            EXPECT_GT(rows.rows_read, 0) << "the blocks inside the window are read by rows";
        }
    }
}

// Goals far beyond the radius in each of the eight directions: the search closes tiles on the
// window's edges and in the blocks at its corners, and the walk ends on the radius. The same from
// starts at the corners of the map, where the window reaches past it.
TEST(PathSearch, SearchesThatReachTheEdgeOfTheirWindow) {
    const CharGrid g = CharGrid::open(101, 101);
    const Vec2i mid { 50, 50 };
    const Vec2i directions[8] = { { 0, -1 },  { 0, 1 },  { -1, 0 }, { 1, 0 },
                                  { -1, -1 }, { 1, -1 }, { -1, 1 }, { 1, 1 } };
    for (int radius : { 1, 2, 3, 4, 5, 6, 7, 8, 15, 31, 32, 33 }) {
        PathSearch s(radius);
        for (Vec2i d : directions) {
            SCOPED_TRACE("radius " + std::to_string(radius) + " towards " + std::to_string(d.x) + "," +
                         std::to_string(d.y));
            const Vec2i goal { mid.x + 45 * d.x, mid.y + 45 * d.y };
            const Path path = s.find(g, mid, goal);
            ASSERT_FALSE(path.empty());
            const int64_t cost = checked_cost(g, s, mid, path, {}, false);
            EXPECT_EQ(PathSearch::manhattan(mid, path.back()), radius) << "the walk ends on the radius";
            EXPECT_EQ(PathSearch::manhattan(path.back(), goal), PathSearch::manhattan(mid, goal) - radius);
            if (d.x == 0 || d.y == 0) {
                EXPECT_EQ(path.back(), (Vec2i { mid.x + radius * d.x, mid.y + radius * d.y }));
                EXPECT_EQ(cost, 2 * radius) << "straight there";
            }
        }
        const Vec2i corners[4] = { { 0, 0 }, { 100, 0 }, { 0, 100 }, { 100, 100 } };
        for (Vec2i from : corners) {
            SCOPED_TRACE("radius " + std::to_string(radius) + " from " + std::to_string(from.x) + "," +
                         std::to_string(from.y));
            const Vec2i across { 100 - from.x, 100 - from.y };
            const Path path = s.find(g, from, across);
            ASSERT_FALSE(path.empty());
            checked_cost(g, s, from, path, {}, false);
            EXPECT_EQ(PathSearch::manhattan(from, path.back()), radius);
            // Along the map's edge, towards a goal outside it: the walk stops at the corner's side.
            const Vec2i outside { from.x == 0 ? -60 : 160, from.y };
            const Path along = s.find(g, from, { from.x, from.y == 0 ? 60 : 40 });
            ASSERT_FALSE(along.empty());
            EXPECT_EQ(along.size(), size_t(std::min(radius, 60)));
            EXPECT_TRUE(s.find(g, from, outside).empty()) << "every step leads away from it";
        }
    }
}
