// The walk planner on its hot paths:
//   - a search that runs into its 60,000-iteration cap in a 400 x 400 maze (targets: under 1.5 ms
//     on a plain grid, under 2 ms through the client world's passability, closed doors and all);
//     the plain grid hands its cells over a row at a time, as the world's does, and once more
//     a cell at a time for comparison;
//   - a typical walk of about 30 tiles on the surface around the temple, through the client
//     world (target: under 50 us).
// The maze search is bound by its instructions (about 250 per iteration: eight neighbours, the
// heap, the cells filled from the grid); through the world each new cell costs a tile read and a
// look into the closed-door set as well.
// Run: build/bench/bench_path
#include "client/scenes/world/entities/world_path_grid.hpp"
#include "client/scenes/world/world.hpp"
#include "common/floor_files.hpp"
#include "common/path_search.hpp"
#include "common/tile_grid.hpp"
#include "engine/core/log.hpp"
#include "engine/platform/files.hpp"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <memory>
#include <random>
#include <span>
#include <unistd.h>

using namespace vandor;
using engine::Vec2i;

namespace {

// A plain grid of tile ids, read a cell at a time.
struct GridOfTilesCellByCell {
    const TileGrid& g;
    PathCell cell(int x, int y) const {
        if (!g.contains(x, y) || !is_passable_id(g.at(x, y))) return PathCell::Blocked;
        return is_teleport_id(g.at(x, y)) ? PathCell::Teleport : PathCell::Open;
    }
};

// The same grid handing over a row at a time, as the world's grid does.
struct GridOfTiles : GridOfTilesCellByCell {
    void cells(int x, int y, int n, PathCell* out) const {
        const std::span<const int> row = g.row(y);
        for (int i = 0; i < n; ++i) {
            const int cx = x + i;
            out[i] = cx >= 0 && cx < int(row.size()) ? path_cell_of_id(row[size_t(cx)]) : PathCell::Blocked;
        }
    }
};

// A perfect maze of 1-tile corridors (odd cells), walls between, carved depth-first.
TileGrid make_maze(int side, uint32_t seed) {
    TileGrid g(side, side, T_WATER_DEEP);
    std::mt19937 rng(seed);
    std::vector<Vec2i> stack { { 1, 1 } };
    g.set(1, 1, T_GRASS);
    const Vec2i dirs[4] = { { 2, 0 }, { -2, 0 }, { 0, 2 }, { 0, -2 } };
    while (!stack.empty()) {
        const Vec2i c = stack.back();
        Vec2i options[4];
        int n = 0;
        for (Vec2i d : dirs) {
            const Vec2i t = c + d;
            if (t.x > 0 && t.y > 0 && t.x < side - 1 && t.y < side - 1 && g.at(t.x, t.y) != T_GRASS)
                options[n++] = d;
        }
        if (n == 0) {
            stack.pop_back();
            continue;
        }
        const Vec2i d = options[rng() % uint32_t(n)];
        g.set(c.x + d.x / 2, c.y + d.y / 2, T_GRASS);
        g.set(c.x + d.x, c.y + d.y, T_GRASS);
        stack.push_back(c + d);
    }
    return g;
}

const TileGrid& maze() {
    static const TileGrid m = make_maze(400, 7);
    return m;
}

// From the middle of the maze to a walled-in corner: the search spends its whole cap.
constexpr Vec2i MAZE_START { 199, 199 };
constexpr Vec2i MAZE_GOAL { 0, 0 };

void start_content() {
    static bool started = false;
    if (started) return;
    started = true;
    const std::string user =
        (std::filesystem::temp_directory_path() / ("vandor_bench_path_" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(user);
    engine::files::init({ VANDOR_SOURCE_DIR, user });
    engine::log::set_sink([](engine::log::Level, std::string_view) {});
}

// A client world holding the grid as its map (no tree needed for passability).
std::unique_ptr<World> world_of(const TileGrid& g) {
    start_content();
    auto w = std::make_unique<World>();
    w->map_data.assign(size_t(g.h), {});
    for (int y = 0; y < g.h; ++y) {
        auto row = g.row(y);
        w->map_data[size_t(y)].assign(row.begin(), row.end());
    }
    w->map_width = g.w;
    w->map_height = g.h;
    return w;
}

void BM_PathSearchMazeCap(benchmark::State& state) {
    PathSearch search;
    const GridOfTiles grid { maze() };
    for (auto _ : state)
        benchmark::DoNotOptimize(search.find(grid, MAZE_START, MAZE_GOAL));
    state.counters["iterations"] = double(search.last_iterations());
}
BENCHMARK(BM_PathSearchMazeCap)->Unit(benchmark::kMillisecond);

void BM_PathSearchMazeCapCellByCell(benchmark::State& state) {
    PathSearch search;
    const GridOfTilesCellByCell grid { maze() };
    for (auto _ : state)
        benchmark::DoNotOptimize(search.find(grid, MAZE_START, MAZE_GOAL));
    state.counters["iterations"] = double(search.last_iterations());
}
BENCHMARK(BM_PathSearchMazeCapCellByCell)->Unit(benchmark::kMillisecond);

void BM_PathSearchMazeCapThroughWorld(benchmark::State& state) {
    const std::unique_ptr<World> w = world_of(maze());
    PathSearch search;
    const WorldPathGrid grid { *w };
    for (auto _ : state)
        benchmark::DoNotOptimize(search.find(grid, MAZE_START, MAZE_GOAL));
    state.counters["iterations"] = double(search.last_iterations());
}
BENCHMARK(BM_PathSearchMazeCapThroughWorld)->Unit(benchmark::kMillisecond);

void BM_PathSearchTypicalWalk(benchmark::State& state) {
    start_content();
    const TileGrid surface = read_floor(
        0, [](const std::string& name) { return engine::files::read_text("res://data/maps/" + name); });
    if (surface.empty()) {
        state.SkipWithError("no surface floor file");
        return;
    }
    const std::unique_ptr<World> w = world_of(surface);
    const WorldPathGrid grid { *w };
    PathSearch search;
    // From the temple to the first tile south-east whose walk is about 30 steps.
    const Vec2i temple { 280, 251 };
    Vec2i goal = temple;
    size_t steps = 0;
    for (int d = 10; d < 60 && (steps < 28 || steps > 34); ++d) {
        const Vec2i g { temple.x + d, temple.y + d / 2 };
        if (grid.cell(g.x, g.y) != PathCell::Open) continue;
        const auto path = search.find(grid, temple, g);
        if (!path.empty() && path.back() == g) {
            goal = g;
            steps = path.size();
        }
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(search.find(grid, temple, goal));
    state.counters["steps"] = double(steps);
    state.counters["iterations"] = double(search.last_iterations());
}
BENCHMARK(BM_PathSearchTypicalWalk)->Unit(benchmark::kMicrosecond);

} // namespace
