// The client's private memory as the player runs it: the application with its window (under
// Xvfb, drawn by the machine's OpenGL), against the stand-in server as a process of its own, read
// from the kernel (`Anonymous:` of /proc/self/smaps_rollup) at the login screen, in the world at
// the temple of floor 0, after a walk across floor 0 and after a second walk along the same
// route (targets: 40 MiB at the login screen, 90 MiB after the walk, the second walk adding
// nothing). Each figure comes with where the memory lies (the heap and what it keeps free, the
// other mappings, the atlas pages and caches of the engine), so a regression points somewhere.
//
// The walk goes as a player's walk by the minimap goes, leg by leg towards the corners of a
// route that sweeps the floor in rows; a character that dies is brought back at the temple and
// walks on. The character is made before anything of the client runs, in a child process, so
// the server's own allocations never count.
//
// Run it with scripts/memory (which starts Xvfb when there is no display). One iteration only:
// the process's memory is what is measured. VANDOR_MEMORY_WALK_S sets each walk's length in
// seconds (600 by default).
#include "client/app.hpp"
#include "client/scenes/game/game.hpp"
#include "client/scenes/world/entities/player.hpp"
#include "client/scenes/world/world.hpp"
#include "common/floor_files.hpp"
#include "common/tile_rules.hpp"
#include "engine/platform/files.hpp"
#include "engine/render/font.hpp"
#include "support/game_probe.hpp"
#include "support/player_probe.hpp"
#include "support/running_app.hpp"
#include "support/server_process.hpp"
#include "support/world_view.hpp"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace vandor;
using engine::Vec2i;
using namespace std::chrono_literals;

namespace {

constexpr const char* USER = "andarilho";
constexpr const char* PASSWORD = "memoria-curta";

double mib(double kib) { return kib / 1024.0; }

// ---------------------------------------------------------------- reading the process

struct Mapping {
    std::string name;
    double anon_kib { 0 };
};

struct Figures {
    double anonymous_kib { 0 };
    double rss_kib { 0 };
    double heap_kib { 0 };      // Anonymous of [heap], the main arena
    double heap_used_kib { 0 }; // malloc's bytes in use there and in the other arenas
    double heap_free_kib { 0 }; // free chunks malloc keeps
    double mmapped_kib { 0 };   // allocations malloc gave their own mapping
    double lib_kib { 0 };       // private pages of the libraries (relocations, data)
    double other_kib { 0 };     // the rest: other arenas, thread stacks, mappings of the drivers
    int threads { 0 };
    std::vector<Mapping> largest;
};

Figures read_figures() {
    Figures f;
    std::ifstream roll("/proc/self/smaps_rollup");
    for (std::string line; std::getline(roll, line);) {
        std::istringstream in(line);
        std::string key;
        double v = 0;
        in >> key >> v;
        if (key == "Anonymous:") f.anonymous_kib = v;
        if (key == "Rss:") f.rss_kib = v;
    }
    std::ifstream maps("/proc/self/smaps");
    std::string name;
    std::vector<Mapping> all;
    for (std::string line; std::getline(maps, line);) {
        if (!line.empty() && std::isxdigit(uint8_t(line[0])) && line.find('-') < 17) {
            std::istringstream in(line);
            std::string range, perms, offset, dev, inode;
            in >> range >> perms >> offset >> dev >> inode;
            name.clear();
            std::getline(in >> std::ws, name);
            continue;
        }
        if (line.rfind("Anonymous:", 0) != 0) continue;
        const double v = std::strtod(line.c_str() + 10, nullptr);
        if (v <= 0) continue;
        if (name == "[heap]")
            f.heap_kib += v;
        else if (!name.empty() && name[0] == '/')
            f.lib_kib += v;
        else
            f.other_kib += v;
        all.push_back({ name.empty() ? "(anonymous)" : name, v });
    }
    std::sort(all.begin(), all.end(),
              [](const Mapping& a, const Mapping& b) { return a.anon_kib > b.anon_kib; });
    all.resize(std::min<size_t>(all.size(), 6));
    f.largest = all;
    const struct mallinfo2 mi = mallinfo2();
    f.heap_used_kib = double(mi.uordblks) / 1024.0;
    f.heap_free_kib = double(mi.fordblks) / 1024.0;
    f.mmapped_kib = double(mi.hblkhd) / 1024.0;
    f.threads = int(std::distance(std::filesystem::directory_iterator("/proc/self/task"),
                                  std::filesystem::directory_iterator {}));
    return f;
}

void report(const char* stage, const Figures& f) {
    std::fprintf(
        stderr,
        "[memory] %-12s Anonymous %6.1f MiB  (Rss %6.1f)  heap %5.1f  in use %5.1f, free kept %5.1f, "
        "own mappings %5.1f  libraries %4.1f  other %5.1f  threads %d  glyph pages %zu  texts %zu\n",
        stage, mib(f.anonymous_kib), mib(f.rss_kib), mib(f.heap_kib), mib(f.heap_used_kib),
        mib(f.heap_free_kib), mib(f.mmapped_kib), mib(f.lib_kib), mib(f.other_kib), f.threads,
        engine::glyph_atlas_pages(), engine::text_cache_size());
    for (const Mapping& m : f.largest)
        std::fprintf(stderr, "[memory] %-12s   %6.1f MiB  %s\n", "", mib(m.anon_kib), m.name.c_str());
}

// ---------------------------------------------------------------- the character

// An account whose character stands at the temple of floor 0, made in a child process over the
// in-process server on the database the server process then opens.
bool seed_character(const std::string& db) {
    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        int code = 1;
        {
            testkit::ServerFixture server;
            server.options().db_path = db;
            if (server.start() &&
                testkit::seed_character_on_the_surface(server, USER, PASSWORD, "Andarilho", "paladin") > 0)
                code = 0;
            server.stop();
        }
        std::_Exit(code);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// ---------------------------------------------------------------- the walk

// The corners of a route that sweeps floor 0 in rows 80 tiles apart (the 5 x 5 chunks around the
// player are 160 tiles across), there and back, each moved to the nearest tile that can be
// walked on and is no stair.
std::vector<Vec2i> sweep_route(const TileGrid& floor) {
    auto walkable = [&](Vec2i t) {
        const int id = floor.at(t.x, t.y);
        return is_passable_id(id) && !is_stair_id(id) && !is_teleport_id(id);
    };
    auto nearest = [&](Vec2i t) {
        for (int r = 0; r < 64; ++r)
            for (int dy = -r; dy <= r; ++dy)
                for (int dx = -r; dx <= r; ++dx)
                    if ((std::abs(dx) == r || std::abs(dy) == r) && walkable({ t.x + dx, t.y + dy }))
                        return Vec2i { t.x + dx, t.y + dy };
        return t;
    };
    std::vector<Vec2i> there;
    const int x0 = 60, x1 = std::max(x0, floor.w - 60);
    bool east = true;
    for (int y = 60; y < floor.h - 40; y += 80) {
        there.push_back(nearest({ east ? x0 : x1, y }));
        there.push_back(nearest({ east ? x1 : x0, y }));
        east = !east;
    }
    std::vector<Vec2i> route = there;
    route.insert(route.end(), there.rbegin() + 1, there.rend());
    return route;
}

struct Walker {
    testkit::RunningApp& run;
    std::vector<Vec2i> route;
    size_t next_corner { 0 };
    int64_t steps { 0 };
    int deaths { 0 };
    int left_floor { 0 };

    Game* game() { return run.scene<Game>(); }

    void frame(double dt) { run.app->frame(dt); }

    // Frames on the wall clock, about 60 a second, as the player's loop runs them.
    void frames_for(double seconds, const std::function<void()>& each = {}) {
        using clock = std::chrono::steady_clock;
        const auto end = clock::now() + std::chrono::duration<double>(seconds);
        auto last = clock::now();
        while (clock::now() < end) {
            const auto now = clock::now();
            frame(std::min(std::chrono::duration<double>(now - last).count(), 0.1));
            last = now;
            if (each) each();
            std::this_thread::sleep_until(now + 16667us);
        }
    }

    // A goal at most 40 tiles from the player along the line to the corner, on a tile the
    // world shows as walkable.
    std::optional<Vec2i> leg_goal(Player& p, World& w, Vec2i corner) {
        const Vec2i from = p.grid_pos;
        const double dx = corner.x - from.x, dy = corner.y - from.y;
        const double len = std::sqrt(dx * dx + dy * dy);
        const double k = len > 40 ? 40 / len : 1;
        const Vec2i aim { from.x + int(std::lround(dx * k)), from.y + int(std::lround(dy * k)) };
        for (int r = 0; r < 12; ++r)
            for (int oy = -r; oy <= r; ++oy)
                for (int ox = -r; ox <= r; ++ox) {
                    const Vec2i t { aim.x + ox, aim.y + oy };
                    if ((std::abs(ox) != r && std::abs(oy) != r) || t == from) continue;
                    const std::optional<int> id = w.tile_at(t.x, t.y);
                    if (id && !is_stair_id(*id) && !is_teleport_id(*id) && w.is_passable(t.x, t.y)) return t;
                }
        return std::nullopt;
    }

    void revive_if_dead(Player& p) {
        if (!p.is_dead) return;
        ++deaths;
        if (!run.run_until([&] { return run.button("Renascer no Templo") != nullptr; }, 30.0)) return;
        run.click(run.button("Renascer no Templo"));
        run.run_until([&] { return !p.is_dead; }, 30.0);
    }

    // Walks the route on for `seconds`.
    void walk(double seconds) {
        using clock = std::chrono::steady_clock;
        const auto end = clock::now() + std::chrono::duration<double>(seconds);
        Vec2i last_pos { INT32_MIN, INT32_MIN };
        int stuck_legs = 0;
        while (clock::now() < end) {
            Game* g = game();
            Player* p = g ? vandor::GameProbe::get_player(*g) : nullptr;
            World* w = g ? g->world() : nullptr;
            if (!p || !w) {
                frames_for(0.5);
                continue;
            }
            revive_if_dead(*p);
            if (w->_current_world_floor() != 0) ++left_floor;
            const Vec2i corner = route[next_corner % route.size()];
            if (std::abs(p->grid_pos.x - corner.x) + std::abs(p->grid_pos.y - corner.y) <= 3) {
                ++next_corner;
                continue;
            }
            const std::optional<Vec2i> goal = leg_goal(*p, *w, corner);
            if (!goal) {
                frames_for(1.0); // the chunks ahead are not there yet
                if (++stuck_legs > 10) ++next_corner, stuck_legs = 0;
                continue;
            }
            const Vec2i start = p->grid_pos;
            PlayerProbe::on_minimap_clicked(*p, *goal);
            const auto leg_end = clock::now() + 30s;
            frames_for(0.2);
            while (p->is_walking() && !p->is_dead && clock::now() < leg_end && clock::now() < end)
                frames_for(0.1);
            steps += std::abs(p->grid_pos.x - start.x) + std::abs(p->grid_pos.y - start.y);
            if (p->grid_pos == last_pos) {
                if (++stuck_legs > 5) ++next_corner, stuck_legs = 0; // a corner it cannot reach
            } else {
                stuck_legs = 0;
            }
            last_pos = p->grid_pos;
        }
    }
};

double walk_seconds() {
    const char* v = std::getenv("VANDOR_MEMORY_WALK_S");
    const double s = v ? std::strtod(v, nullptr) : 600.0;
    return s > 0 ? s : 600.0;
}

void BM_ClientMemoryUnderXvfb(benchmark::State& state) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no display: run it under Xvfb (scripts/memory)");
        return;
    }
    testkit::TempDir dir;
    const std::string db = dir.path() + "/server.db";
    if (!seed_character(db)) {
        state.SkipWithError("could not make the character");
        return;
    }
    testkit::ServerProcess server({ "--port", "0", "--db", db, "--content", VANDOR_SOURCE_DIR });
    if (!server.start()) {
        state.SkipWithError("the server did not start");
        return;
    }
    const std::string user_dir = dir.path() + "/user";
    std::filesystem::create_directories(user_dir);

    for (auto _ : state) {
        testkit::RunningApp run;
        AppOptions o;
        o.server_url = server.url();
        o.user_dir = user_dir;
        o.content_dir = VANDOR_SOURCE_DIR;
        run.app = std::make_unique<App>(o);
        if (!run.app->init()) {
            state.SkipWithError("the client did not start");
            return;
        }
        Walker walker { run, sweep_route(read_floor(0, [](const std::string& name) {
                            return engine::files::read_text("res://data/maps/" + name);
                        })) };
        if (!run.run_until([&] { return run.scene<MainMenu>() && run.form_ready(); }, 30.0)) {
            state.SkipWithError("no login screen");
            return;
        }
        walker.frames_for(3.0);
        const Figures login = read_figures();
        report("login", login);

        run.log_in_and_play(USER, PASSWORD);
        Game* g = run.scene<Game>();
        if (!g || !vandor::GameProbe::get_player(*g) ||
            !run.run_until(
                [&] { return testkit::view_drawn(g->world(), vandor::GameProbe::get_player(*g)->grid_pos); },
                60.0)) {
            state.SkipWithError("the world did not show");
            return;
        }
        walker.frames_for(5.0);
        const Figures world = read_figures();
        report("world", world);

        const double seconds = walk_seconds();
        walker.walk(seconds);
        walker.frames_for(2.0);
        const Figures walked = read_figures();
        report("walk", walked);
        const int64_t first_steps = walker.steps;

        walker.walk(seconds);
        walker.frames_for(2.0);
        const Figures again = read_figures();
        report("second walk", again);
        std::fprintf(stderr,
                     "[memory] walks of %.0f s: %lld and %lld tiles, %d deaths, %d checks off floor 0\n",
                     seconds, (long long)first_steps, (long long)(walker.steps - first_steps), walker.deaths,
                     walker.left_floor);

        state.counters["login_MiB"] = mib(login.anonymous_kib);
        state.counters["world_MiB"] = mib(world.anonymous_kib);
        state.counters["walk_MiB"] = mib(walked.anonymous_kib);
        state.counters["walk2_MiB"] = mib(again.anonymous_kib);
        state.counters["tiles"] = double(walker.steps);
    }
}
BENCHMARK(BM_ClientMemoryUnderXvfb)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
