// The world entities on their hot path, with the game's own content: 500 monsters gliding from
// tile to tile and 50 other players walking, all in view with their nameplates, as the server
// moves them; one engine frame of their updates (the moves handed to the world's registries,
// glides, walk frames, auras) and drawing on the null backend (target: under 1.5 ms).
// Run: build/bench/bench_entities
#include "client/scenes/world/entities/enemy.hpp"
#include "client/scenes/world/entities/remote_player.hpp"
#include "client/scenes/world/world.hpp"
#include "client/services/events.hpp"
#include "client/services/services.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/platform/files.hpp"
#include "engine/render/camera_2d.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/viewport.hpp"
#include "support/entity_probes.hpp"
#include "support/world_probe.hpp"
#include "support/world_windows.hpp"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <unistd.h>

using namespace vandor;
using engine::Record;
using engine::Vec2i;

namespace {

constexpr int MONSTERS = 500;
constexpr int PLAYERS = 50;
// The crowd stands on a field of 50 x 20 monster places (every other tile) and players between.
constexpr int FIELD_W = 50;

void start_content() {
    static bool started = false;
    if (started) return;
    started = true;
    const std::string user =
        (std::filesystem::temp_directory_path() / ("vandor_bench_entities_" + std::to_string(getpid())))
            .string();
    std::filesystem::create_directories(user);
    engine::files::init({ VANDOR_SOURCE_DIR, user });
    engine::log::set_sink([](engine::log::Level, std::string_view) {});
}

Vec2i monster_home(int i) { return { 2 * (i % FIELD_W), 2 * (i / FIELD_W) }; }
Vec2i player_home(int i) { return { 2 * (i % 25) + 1, 2 * (i / 25) * 5 + 1 }; }

void BM_EntitiesFrame(benchmark::State& state) {
    start_content();
    engine::SceneTree tree;
    tree.set_current_scene(std::make_unique<engine::Node>("Game"));
    tree.set_meta("net_world_enter", Record { { "your_id", 1 }, { "class", "knight" } });
    testkit::fill_world_windows();
    auto* world = static_cast<World*>(tree.current_scene()->add_child(std::make_unique<World>()));
    world->setup_world_chunked(50, 20, 0, -1, {});

    const char* types[] = { "rat", "wolf", "goblin", "skeleton", "bat" };
    for (int i = 0; i < MONSTERS; ++i) {
        const Vec2i c = monster_home(i);
        world->spawn_server_monster(
            Record { { "id", i }, { "mtype", types[i % 5] }, { "x", c.x }, { "y", c.y } });
    }
    const char* classes[] = { "knight", "paladin", "sorcerer" };
    for (int i = 0; i < PLAYERS; ++i) {
        const Vec2i c = player_home(i);
        world->spawn_remote_player(Record { { "id", 100 + i },
                                            { "name", "Jogador" },
                                            { "class", classes[i % 3] },
                                            { "x", c.x },
                                            { "y", c.y } });
        if (i % 5 == 0) events().buff_applied.emit(100 + i, "haste", 0.3, 600.0);
    }
    // The whole crowd in view: 100 x 40 tiles on 1280 x 720.
    auto* cam = world->add<engine::Camera2D>("Camera");
    cam->set_position({ 50 * 16.0f, 20 * 16.0f });
    cam->set_zoom({ 0.78f, 0.78f });
    cam->make_current();
    engine::viewport().set_pixel_size({ 1280, 720 });
    auto renderer = engine::Renderer::create_null(1280, 720);

    // Every monster steps once per glide (27 frames) and every player once per glide (9 frames),
    // so all of them are always gliding and walking; each step goes one tile and back.
    int64_t frame = 0;
    auto step = [&] {
        for (int i = int(frame % 27); i < MONSTERS; i += 27) {
            const Vec2i c = monster_home(i);
            const int dx = (frame / 27 + i) % 2;
            world->move_server_monster(i, c.x + dx, c.y, dx ? "right" : "left");
        }
        for (int i = int(frame % 9); i < PLAYERS; i += 9) {
            const Vec2i c = player_home(i);
            const int dy = (frame / 9 + i) % 2;
            world->move_remote_player(100 + i, c.x, c.y + dy, dy ? "south" : "north");
        }
        tree.step(1.0 / 60.0);
        renderer->draw_frame(tree);
        ++frame;
    };
    for (int i = 0; i < 60; ++i)
        step();
    for (auto _ : state)
        step();

    int gliding = 0, walking = 0;
    for (Enemy* e : world->get_enemies())
        gliding += vandor::EnemyProbe::move_tween(*e).active;
    for (int i = 0; i < PLAYERS; ++i)
        if (RemotePlayer* rp = world->get_remote_player(100 + i)) walking += rp->is_walking();
    state.counters["monsters"] = double(vandor::WorldProbe(world).server_monster_count());
    state.counters["players"] = double(vandor::WorldProbe(world).remote_player_count());
    state.counters["gliding"] = double(gliding);
    state.counters["walking"] = double(walking);
    state.counters["items_drawn"] = double(renderer->stats().items);
}
BENCHMARK(BM_EntitiesFrame)->Unit(benchmark::kMillisecond);

} // namespace
