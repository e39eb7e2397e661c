// The world on its hot paths, with the game's own content (the surface around the temple, cut
// into chunks as the server cuts them):
//   - reading, decoding and applying one 32 x 32 chunk with its decorations (target: 0.2 ms);
//   - draining a queue of 50 chunks (the 5 x 5 around the player on two floors) within the
//     per-frame budget of 5 ms;
//   - one engine frame (process and draw, null backend) of a 5 x 5-chunk view on two floors with
//     500 monsters and 50 other players registered (target: under 2 ms);
//   - the memory the world holds while the player crosses the whole surface, chunks unloaded
//     behind it and the cache swept (reported as counters; one run).
// Run: build/bench/bench_world
#include "client/scenes/world/world.hpp"
#include "client/services/services.hpp"
#include "common/floor_files.hpp"
#include "common/map_files.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/platform/files.hpp"
#include "engine/platform/os.hpp"
#include "engine/render/camera_2d.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/tile_map_layer.hpp"
#include "engine/render/viewport.hpp"
#include "support/world_probe.hpp"
#include "support/world_windows.hpp"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>
#include <set>
#include <unistd.h>

using namespace vandor;
using engine::Record;
using engine::Vec2i;

namespace {

constexpr Vec2i TEMPLE { 280, 251 };

struct Floor {
    TileGrid tiles;
    TileGrid deco;
};

void start_content() {
    static bool started = false;
    if (started) return;
    started = true;
    const std::string user =
        (std::filesystem::temp_directory_path() / ("vandor_bench_world_" + std::to_string(getpid())))
            .string();
    std::filesystem::create_directories(user);
    engine::files::init({ VANDOR_SOURCE_DIR, user });
    engine::log::set_sink([](engine::log::Level, std::string_view) {});
}

const Floor& floor_files(int f) {
    static std::map<int, Floor> floors;
    auto it = floors.find(f);
    if (it != floors.end()) return it->second;
    start_content();
    auto load = [](const std::string& name) { return engine::files::read_text("res://data/maps/" + name); };
    Floor out { read_floor(f, load), {} };
    if (auto text = load(floor_map_file(f))) out.deco = parse_deco_json(*text);
    return floors.emplace(f, std::move(out)).first->second;
}

ChunkData cut(int f, int cx, int cy) {
    const Floor& fl = floor_files(f);
    return encode_chunk(fl.tiles, cx, cy, f, fl.deco.empty() ? nullptr : &fl.deco);
}

// The 5 x 5 chunks around a tile.
std::vector<Vec2i> window_around(Vec2i tile) {
    std::vector<Vec2i> out;
    for (int cy = chunk_of_tile(tile.y) - 2; cy <= chunk_of_tile(tile.y) + 2; ++cy)
        for (int cx = chunk_of_tile(tile.x) - 2; cx <= chunk_of_tile(tile.x) + 2; ++cx)
            out.push_back({ cx, cy });
    return out;
}

// A scene tree with a Game node holding one streamed world on the surface.
struct Scene {
    engine::SceneTree tree;
    World* world { nullptr };
    explicit Scene(int floor = 0, Vec2i at = TEMPLE) {
        start_content();
        tree.set_current_scene(std::make_unique<engine::Node>("Game"));
        tree.set_meta("net_world_enter", Record { { "your_id", 1 }, { "class", "knight" } });
        testkit::fill_world_windows();
        world = static_cast<World*>(tree.current_scene()->add_child(std::make_unique<World>()));
        world->setup_world_chunked(at.x, at.y, floor, -1, {});
    }
};

void BM_ChunkReadDecodeApply(benchmark::State& state) {
    const bool fresh = state.range(0) != 0;
    Scene s;
    std::vector<Record> messages;
    for (Vec2i c : window_around(TEMPLE))
        messages.push_back(cut(0, c.x, c.y).to_record());
    size_t i = 0;
    for (auto _ : state) {
        if (fresh && i % messages.size() == 0) {
            state.PauseTiming();
            s.world->reset_chunk_state(true); // the markers are made again
            state.ResumeTiming();
        }
        s.world->_apply_chunk_sync(ChunkData::read(messages[i++ % messages.size()]));
    }
    state.counters["markers"] = double(vandor::WorldProbe(s.world).deco_marker_count());
}
// 1: every chunk places its markers anew; 0: the chunk is applied again over itself.
BENCHMARK(BM_ChunkReadDecodeApply)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

void BM_DrainQueueOf50(benchmark::State& state) {
    Scene s;
    std::vector<ChunkData> chunks;
    for (int f : { 0, -1 })
        for (Vec2i c : window_around(TEMPLE))
            chunks.push_back(cut(f, c.x, c.y));
    double frames = 0, first_frame_us = 0;
    for (auto _ : state) {
        state.PauseTiming();
        s.world->reset_chunk_state(true);
        for (const ChunkData& c : chunks)
            s.world->apply_chunk(c);
        state.ResumeTiming();
        int n = 0;
        while (!vandor::WorldProbe(s.world)._chunk_queue.empty()) {
            const uint64_t t0 = engine::os::ticks_usec();
            vandor::WorldProbe(s.world)._drain_chunk_queue();
            if (n == 0) first_frame_us = double(engine::os::ticks_usec() - t0);
            ++n;
        }
        frames = n;
    }
    state.counters["frames"] = frames;
    state.counters["first_frame_us"] = first_frame_us;
}
BENCHMARK(BM_DrainQueueOf50)->Unit(benchmark::kMillisecond);

void BM_EngineFrame5x5TwoFloors(benchmark::State& state) {
    const float zoom = float(state.range(0)) / 100.0f;
    Scene s;
    for (int f : { -1, 0 })
        for (Vec2i c : window_around(TEMPLE))
            s.world->_apply_chunk_sync(cut(f, c.x, c.y));
    // 500 monsters and 50 other players on the passable cells of the 5 x 5 view.
    std::vector<Vec2i> open;
    for (int y = TEMPLE.y - 70; y < TEMPLE.y + 70; y += 3)
        for (int x = TEMPLE.x - 70; x < TEMPLE.x + 70; x += 3)
            if (s.world->is_passable(x, y)) open.push_back({ x, y });
    const char* types[] = { "rat", "wolf", "goblin", "skeleton", "bat" };
    for (int i = 0; i < 500 && !open.empty(); ++i) {
        Vec2i c = open[size_t(i * 7) % open.size()];
        s.world->spawn_server_monster(
            Record { { "id", i }, { "mtype", types[i % 5] }, { "x", c.x }, { "y", c.y } });
    }
    for (int i = 0; i < 50 && !open.empty(); ++i) {
        Vec2i c = open[size_t(i * 13 + 5) % open.size()];
        s.world->spawn_remote_player(Record {
            { "id", 100 + i }, { "name", "P" }, { "class", "paladin" }, { "x", c.x }, { "y", c.y } });
    }
    auto* cam = s.world->add<engine::Camera2D>("Camera");
    cam->set_position(cell_center(TEMPLE));
    cam->set_zoom({ zoom, zoom });
    cam->make_current();
    engine::viewport().set_pixel_size({ 1280, 720 });
    auto renderer = engine::Renderer::create_null(1280, 720);
    for (int i = 0; i < 3; ++i) {
        s.tree.step(1.0 / 60.0);
        renderer->draw_frame(s.tree);
    }
    int moved = 0;
    for (auto _ : state) {
        // A few monsters step each frame, as the server reports them.
        for (int k = 0; k < 10; ++k, ++moved) {
            Vec2i c = open[size_t(moved * 11) % open.size()];
            s.world->move_server_monster(moved % 500, c.x, c.y, "down");
        }
        s.tree.step(1.0 / 60.0);
        renderer->draw_frame(s.tree);
    }
    state.counters["monsters"] = double(vandor::WorldProbe(s.world).server_monster_count());
    state.counters["players"] = double(vandor::WorldProbe(s.world).remote_player_count());
    state.counters["tiles_drawn"] =
        double(vandor::WorldProbe(s.world).ground_layer()->last_drawn_cells() +
               vandor::WorldProbe(s.world).ground_below_layer()->last_drawn_cells());
    state.counters["items_drawn"] = double(renderer->stats().items);
}
// The zoom in hundredths: the game's close view, and the whole 5 x 5 chunks on screen.
BENCHMARK(BM_EngineFrame5x5TwoFloors)->Arg(300)->Arg(28)->Unit(benchmark::kMillisecond);

size_t rss_bytes() {
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * size_t(sysconf(_SC_PAGESIZE));
}

// The player walks every chunk row of the surface, west to east and back, one tile a frame; the
// 5 x 5 around it on the surface and the floor below is streamed in, what leaves it is unloaded,
// and the cache is swept on the tree's clock (one frame is 1/60 s).
void BM_CrossTheSurface(benchmark::State& state) {
    for (auto _ : state) {
        const Floor& surface = floor_files(0);
        const size_t rss_start = rss_bytes();
        Scene s(0, { 0, 0 });
        World* w = s.world;
        std::set<std::pair<int, int>> wanted_prev;
        size_t peak_loaded = 0, peak_cells = 0, peak_markers = 0, peak_cache = 0, peak_nodes = 0, steps = 0;
        const int rows = (surface.tiles.h + 31) / 32;
        size_t rss_after_first_row = 0;
        for (int row = 0; row < rows; ++row) {
            if (row == 1) rss_after_first_row = rss_bytes();
            const int y = row * 32 + 16;
            for (int i = 0; i < surface.tiles.w; ++i) {
                const int x = row % 2 == 0 ? i : surface.tiles.w - 1 - i;
                ++steps;
                if (x % 32 == 0 || i == 0) {
                    // The server's area of interest: what left it is unloaded, what entered is sent.
                    std::set<std::pair<int, int>> wanted;
                    for (Vec2i c : window_around({ x, y }))
                        wanted.insert({ c.x, c.y });
                    for (auto [cx, cy] : wanted_prev)
                        if (!wanted.contains({ cx, cy }))
                            for (int f : { 0, -1 })
                                w->unload_chunk(cx, cy, f);
                    for (auto [cx, cy] : wanted)
                        if (!wanted_prev.contains({ cx, cy }))
                            for (int f : { 0, -1 })
                                w->apply_chunk(cut(f, cx, cy));
                    wanted_prev = wanted;
                }
                s.tree.step(1.0 / 60.0);
                peak_loaded = std::max(peak_loaded, w->_loaded_chunks.size());
                peak_cells =
                    std::max(peak_cells, vandor::WorldProbe(w).ground_layer()->used_cell_count() +
                                             vandor::WorldProbe(w).ground_below_layer()->used_cell_count());
                peak_markers = std::max(peak_markers, vandor::WorldProbe(w).deco_marker_count());
                peak_cache = std::max(peak_cache, vandor::WorldProbe(w)._chunk_cache.size());
                peak_nodes = std::max(peak_nodes, vandor::WorldProbe(w).objects()->child_count() +
                                                      w->entities()->child_count());
            }
        }
        size_t grid_cells = 0;
        for (const auto& r : w->map_data)
            grid_cells += r.size();
        state.counters["steps"] = double(steps);
        state.counters["peak_loaded_chunks"] = double(peak_loaded);
        state.counters["peak_layer_cells"] = double(peak_cells);
        state.counters["peak_markers"] = double(peak_markers);
        state.counters["peak_cached_chunks"] = double(peak_cache);
        state.counters["peak_object_nodes"] = double(peak_nodes);
        state.counters["grid_cells"] = double(grid_cells);
        const size_t rss_end = rss_bytes();
        state.counters["rss_growth_MB"] = double(rss_end - std::min(rss_end, rss_start)) / 1e6;
        // After the first row everything is warm: what grows from there on is the grid alone.
        state.counters["rss_growth_after_first_row_MB"] =
            double(rss_end - std::min(rss_end, rss_after_first_row)) / 1e6;
    }
}
BENCHMARK(BM_CrossTheSurface)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
