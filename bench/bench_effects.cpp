// The spell visuals on their hot paths, over the game's own content (the surface around the
// temple, the 5 x 5 chunks of the view on two floors):
//   - one engine frame (process and draw, null backend) with 200 effects of mixed kinds alive at
//     once, replayed from zone_effect messages and renewed as they end (target: under 2 ms), beside
//     the same view without effects; the batches the frame submits are a counter;
//   - building one effect of each kind from its zone_effect (target: under 50 us).
// Run: build/bench/bench_effects
#include "client/scenes/world/world.hpp"
#include "client/services/services.hpp"
#include "common/floor_files.hpp"
#include "common/map_files.hpp"
#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/platform/files.hpp"
#include "engine/render/camera_2d.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/viewport.hpp"
#include "support/world_windows.hpp"

#include <benchmark/benchmark.h>
#include <deque>
#include <filesystem>
#include <unistd.h>

using namespace vandor;
using engine::Record;
using engine::Vec2i;

namespace {

constexpr Vec2i TEMPLE { 280, 251 };

void start_content() {
    static bool started = false;
    if (started) return;
    started = true;
    const std::string user =
        (std::filesystem::temp_directory_path() / ("vandor_bench_effects_" + std::to_string(getpid())))
            .string();
    std::filesystem::create_directories(user);
    engine::files::init({ VANDOR_SOURCE_DIR, user });
    engine::log::set_sink([](engine::log::Level, std::string_view) {});
}

struct Scene {
    engine::SceneTree tree;
    World* world { nullptr };
    Scene() {
        start_content();
        engine::rng().seed(26);
        tree.set_current_scene(std::make_unique<engine::Node>("Game"));
        tree.set_meta("net_world_enter", Record { { "your_id", 1 }, { "class", "knight" } });
        testkit::fill_world_windows();
        world = static_cast<World*>(tree.current_scene()->add_child(std::make_unique<World>()));
        world->setup_world_chunked(TEMPLE.x, TEMPLE.y, 0, -1, {});
        auto load = [](const std::string& name) {
            return engine::files::read_text("res://data/maps/" + name);
        };
        for (int f : { -1, 0 }) {
            const TileGrid tiles = read_floor(f, load);
            TileGrid deco;
            if (auto text = load(floor_map_file(f))) deco = parse_deco_json(*text);
            for (int cy = chunk_of_tile(TEMPLE.y) - 2; cy <= chunk_of_tile(TEMPLE.y) + 2; ++cy)
                for (int cx = chunk_of_tile(TEMPLE.x) - 2; cx <= chunk_of_tile(TEMPLE.x) + 2; ++cx)
                    world->_apply_chunk_sync(encode_chunk(tiles, cx, cy, f, deco.empty() ? nullptr : &deco));
        }
        // The game's camera, as the controller names it (the quake's shake looks for it).
        camera = world->add<engine::Camera2D>("Camera");
        camera->set_position(cell_center(TEMPLE));
        camera->make_current();
    }
    engine::Camera2D* camera { nullptr };
};

struct Kind {
    Record msg;
    double life; // how long one stays on screen, its last piece included
};

// One of every kind a player's effect arrives as, with its usual fields, around tile (x, y).
std::vector<Kind> kinds(int x, int y) {
    auto at = [&](Record r) {
        r["type"] = "zone_effect";
        r["x"] = x;
        r["y"] = y;
        return r;
    };
    auto shot = [&](const char* proj) {
        return Record { { "type", "zone_effect" }, { "kind", "proj" }, { "proj", proj }, { "from_x", x },
                        { "from_y", y },           { "to_x", x + 6 },  { "to_y", y + 2 } };
    };
    Record wall = Record::array();
    for (int i = -1; i <= 1; ++i)
        wall.push_back(Record::array({ x + 2, y + i }));
    return {
        { shot("arrow"), 0.3 },
        { shot("magic_bolt"), 0.22 },
        { shot("fire_bolt"), 2.8 },
        { shot("holy_arrow"), 2.8 },
        { shot("purify_ray"), 0.7 },
        { shot("ice_bolt"), 2.8 },
        { shot("death_bolt"), 2.8 },
        { shot("nature_blast"), 2.8 },
        { at({ { "kind", "spell" }, { "element", "fire" }, { "fx", "aoe_damage" }, { "radius", 2.0 } }),
          2.5 },
        { at({ { "kind", "spell" }, { "element", "holy" }, { "fx", "heal" } }), 2.5 },
        { at({ { "kind", "volley" }, { "radius", 3 }, { "count", 8 } }), 2.6 },
        { at({ { "kind", "lightrain" }, { "radius", 3 }, { "count", 9 } }), 3.2 },
        { at({ { "kind", "cathedral" }, { "radius", 3 } }), 1.4 },
        { at({ { "kind", "aegis" }, { "radius", 3 } }), 1.15 },
        { at({ { "kind", "slash" }, { "radius", 3 } }), 0.55 },
        { at({ { "kind", "blessed_strike" }, { "radius", 2 } }), 0.8 },
        { at({ { "kind", "taunt" }, { "radius", 3 }, { "duration", 5 } }), 0.65 },
        { at({ { "kind", "earthquake" }, { "radius", 3 }, { "stun_duration", 2 } }), 1.6 },
        { at({ { "kind", "vital_heal" } }), 1.4 },
        { at({ { "kind", "divine_heal" }, { "tier", "grand" } }), 0.75 },
        { at({ { "kind", "energy_heal" } }), 1.3 },
        { at({ { "kind", "conjure_burst" } }), 0.85 },
        { Record { { "type", "zone_effect" },
                   { "kind", "arcane_missile" },
                   { "from_x", x },
                   { "from_y", y },
                   { "to_x", x + 5 },
                   { "to_y", y },
                   { "radius", 3 } },
          1.0 },
        { at({ { "kind", "chain_lightning" }, { "radius", 3 } }), 0.5 },
        { at({ { "kind", "fire_vortex" }, { "radius", 3 }, { "pillar_count", 7 } }), 1.5 },
        { at({ { "kind", "lightning_rain" }, { "radius", 3 }, { "count", 11 }, { "duration", 4 } }), 4.0 },
        { Record {
              { "type", "zone_effect" }, { "kind", "electric_wall" }, { "tiles", wall }, { "duration", 6 } },
          6.2 },
        { Record { { "type", "zone_effect" },
                   { "kind", "fire_wave" },
                   { "from_x", x },
                   { "from_y", y },
                   { "dir", "right" } },
          2.9 },
    };
}

void BM_FrameWithEffects(benchmark::State& state) {
    const float zoom = float(state.range(0)) / 100.0f;
    const size_t alive = size_t(state.range(1));
    Scene s;
    s.camera->set_zoom({ zoom, zoom });
    engine::viewport().set_pixel_size({ 1280, 720 });
    auto renderer = engine::Renderer::create_null(1280, 720);
    // The effects are cast over the part of the view the camera shows.
    const int half_w = int(640 / zoom / 16) - 4, half_h = int(360 / zoom / 16) - 4;
    engine::Random& rng = engine::rng();
    std::deque<double> ends; // each effect's end, in order of casting
    double now = 0;
    size_t cast = 0;
    auto keep_200 = [&] {
        std::erase_if(ends, [&](double e) { return e <= now; });
        while (ends.size() < alive) {
            const int x = TEMPLE.x + int(rng.randi_range(-half_w, half_w));
            const int y = TEMPLE.y + int(rng.randi_range(-half_h, half_h));
            std::vector<Kind> all = kinds(x, y);
            const Kind& k = all[cast++ % all.size()];
            s.world->spawn_zone_effect(k.msg);
            ends.push_back(now + k.life);
        }
    };
    auto frame = [&] {
        keep_200();
        s.tree.step(1.0 / 60.0);
        now += 1.0 / 60.0;
        renderer->draw_frame(s.tree);
    };
    for (int i = 0; i < 400; ++i) // past the longest lifetime: a steady mix
        frame();
    size_t nodes = 0;
    for (auto _ : state) {
        frame();
    }
    std::function<size_t(const engine::Node*)> count = [&](const engine::Node* n) {
        size_t c = 1;
        for (const auto& ch : n->children())
            c += count(ch.get());
        return c;
    };
    nodes = count(s.world->entities());
    state.counters["effects"] = double(ends.size());
    state.counters["entity_nodes"] = double(nodes);
    state.counters["items_drawn"] = double(renderer->stats().items);
    state.counters["batches"] = double(renderer->stats().batches);
    state.counters["vertices"] = double(renderer->stats().vertices);
}
// The zoom in hundredths (the game's close view, a wider one, the whole 5 x 5 chunks on screen)
// and the effects alive: 200, and none for the view's own cost.
BENCHMARK(BM_FrameWithEffects)->ArgsProduct({ { 300, 100, 28 }, { 200, 0 } })->Unit(benchmark::kMillisecond);

// Building one effect from its zone_effect, kind by kind (the kind's index is the argument); the
// effects made are cleared outside the timing now and then.
void BM_BuildOneEffect(benchmark::State& state) {
    Scene s;
    s.tree.step(1.0 / 60.0);
    const std::vector<Kind> all = kinds(TEMPLE.x, TEMPLE.y);
    const Kind& k = all[size_t(state.range(0)) % all.size()];
    const size_t base = s.world->entities()->child_count();
    int n = 0;
    for (auto _ : state) {
        s.world->spawn_zone_effect(k.msg);
        if (++n % 200 == 0) {
            state.PauseTiming();
            for (size_t i = base; i < s.world->entities()->child_count(); ++i)
                s.world->entities()->child(i)->queue_free();
            s.tree.step(0);
            state.ResumeTiming();
        }
    }
    std::string label = engine::rec::s(k.msg, "kind");
    if (label == "proj" || label == "spell")
        label += " " + engine::rec::s(k.msg, "proj") + engine::rec::s(k.msg, "fx");
    state.SetLabel(label);
}
BENCHMARK(BM_BuildOneEffect)->DenseRange(0, 27)->Unit(benchmark::kMicrosecond);

} // namespace
