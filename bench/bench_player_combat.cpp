// The local player's combat update in a crowd: 200 monsters on screen around the character on an
// open field, a monster targeted in the chasing attack mode. One frame's combat update (target: under
// 0.2 ms), measured in its three cases: the target in reach with the attack
// cooldown running (most frames), the target out of reach with the approach walk planned anew
// between monsters (the frame that plans), and the attack action choosing the nearest monster
// on screen.
// Run: build/bench/bench_player_combat
#include "client/scenes/world/entities/enemy.hpp"
#include "client/scenes/world/entities/player.hpp"
#include "client/scenes/world/world.hpp"
#include "client/services/events.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/core/timer.hpp"
#include "engine/platform/files.hpp"
#include "engine/render/viewport.hpp"
#include "support/player_probe.hpp"
#include "support/world_probe.hpp"
#include "support/world_windows.hpp"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <unistd.h>

using namespace vandor;
using engine::Record;
using engine::Vec2i;

namespace {

constexpr int MONSTERS = 200;
const Vec2i HOME { 48, 48 };

void start_content() {
    static bool started = false;
    if (started) return;
    started = true;
    const std::string user =
        (std::filesystem::temp_directory_path() / ("vandor_bench_player_combat_" + std::to_string(getpid())))
            .string();
    std::filesystem::create_directories(user);
    engine::files::init({ VANDOR_SOURCE_DIR, user });
    engine::log::set_sink([](engine::log::Level, std::string_view) {});
}

// A world of open grass, the character on HOME and 200 monsters on every other tile of a 40 x 20
// block around it, all in view (the default 1280 x 720 view shows 80 x 45 tiles).
struct Crowd {
    engine::SceneTree tree;
    World* world { nullptr };
    Player* player { nullptr };
    Crowd() {
        start_content();
        engine::viewport().set_pixel_size({ 1280, 720 });
        tree.set_current_scene(std::make_unique<engine::Node>("Game"));
        tree.set_meta("net_world_enter", Record { { "your_id", 1 }, { "class", "knight" } });
        testkit::fill_world_windows();
        world = static_cast<World*>(tree.current_scene()->add_child(std::make_unique<World>()));
        world->setup_world_chunked(HOME.x, HOME.y, 0, -1, {});
        for (int cy = 0; cy < 3; ++cy)
            for (int cx = 0; cx < 3; ++cx) {
                ChunkData c;
                c.cx = cx;
                c.cy = cy;
                c.floor = 0;
                c.ox = cx * 32;
                c.oy = cy * 32;
                c.tiles_rle = { 2, 1024 };
                world->_apply_chunk_sync(c);
            }
        const char* types[] = { "rat", "wolf", "goblin", "skeleton", "bat" };
        int placed = 0;
        for (int y = HOME.y - 10; y < HOME.y + 10 && placed < MONSTERS; y += 2)
            for (int x = HOME.x - 20; x < HOME.x + 20 && placed < MONSTERS; x += 2) {
                if (std::abs(x - HOME.x) < 2 && std::abs(y - HOME.y) < 2) continue;
                world->spawn_server_monster(
                    Record { { "id", placed }, { "mtype", types[placed % 5] }, { "x", x }, { "y", y } });
                ++placed;
            }
        player = world->player();
        tree.step(1.0 / 60.0);
    }
};

void BM_CombatUpdateTargetInReach(benchmark::State& state) {
    Crowd crowd;
    Player* p = crowd.player;
    p->world_ref.get()->spawn_server_monster(
        Record { { "id", 999 }, { "mtype", "rat" }, { "x", HOME.x + 1 }, { "y", HOME.y } });
    PlayerProbe::set_target(*p, crowd.world->get_server_monster(999));
    PlayerProbe::attack_cooldown(*p)->start(1000.0); // waiting for the next attack, as most frames are
    for (auto _ : state)
        PlayerProbe::combat_update(*p);
    state.counters["monsters"] = double(vandor::WorldProbe(crowd.world).server_monster_count());
}
BENCHMARK(BM_CombatUpdateTargetInReach)->Unit(benchmark::kMicrosecond);

void BM_CombatUpdatePlansTheChase(benchmark::State& state) {
    Crowd crowd;
    Player* p = crowd.player;
    // A target nine tiles off, between the other monsters: every frame plans the walk to it.
    Enemy* far = nullptr;
    for (Enemy* e : crowd.world->get_enemies())
        if (e->grid_pos == Vec2i { HOME.x + 8, HOME.y + 4 }) far = e;
    PlayerProbe::set_target(*p, far);
    size_t planned = 0;
    for (auto _ : state) {
        PlayerProbe::walk_path(*p).clear();
        PlayerProbe::combat_update(*p);
        planned = PlayerProbe::walk_path(*p).size();
    }
    state.counters["path_tiles"] = double(planned);
}
BENCHMARK(BM_CombatUpdatePlansTheChase)->Unit(benchmark::kMicrosecond);

void BM_AttackActionPicksTheNearest(benchmark::State& state) {
    Crowd crowd;
    Player* p = crowd.player;
    p->attack_mode = 0; // the attack action only chooses: no chase, no walk
    PlayerProbe::attack_cooldown(*p)->start(1000.0);
    for (auto _ : state) {
        PlayerProbe::set_target(*p, nullptr);
        PlayerProbe::try_attack(*p);
    }
    state.counters["targeted"] = PlayerProbe::target_enemy(*p).get() ? 1.0 : 0.0;
}
BENCHMARK(BM_AttackActionPicksTheNearest)->Unit(benchmark::kMicrosecond);

} // namespace
