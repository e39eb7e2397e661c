// One world frame: two 16-pixel tile layers filling the view (at least 60 x 40 cells on screen,
// from the game's 1920 x 16 tile atlas), N characters from the game's sprite sheets (players and
// monsters, some animated) each with a nameplate (name with outline, health and mana bars) and
// 2,000 particles. Measured on the null backend (the engine's own work: culling, transforms,
// sorting, batching, submission) and rasterised by the headless backend for reference.
//
// Run from the repository root (the sheets and fonts are read from res://):
//   build/bench/bench_render --benchmark_min_time=1s
// Targets: 2,000 characters under 2 ms in at most 64 batches; 500 characters under 0.6 ms.

#include "engine/core/scene_tree.hpp"
#include "engine/render/animated_sprite_2d.hpp"
#include "engine/render/camera_2d.hpp"
#include "engine/render/color_rect_2d.hpp"
#include "engine/render/font.hpp"
#include "engine/render/label_2d.hpp"
#include "engine/render/node_2d.hpp"
#include "engine/render/particles_2d.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/sprite_2d.hpp"
#include "engine/render/tile_map_layer.hpp"
#include "engine/render/viewport.hpp"

#include <benchmark/benchmark.h>
#include <map>
#include <string>
#include <vector>

using namespace engine;

namespace {

constexpr int W = 1280, H = 720;

const char* const SHEETS[] = {
    "res://assets/classes/knight.png",   "res://assets/classes/paladin.png",
    "res://assets/classes/sorcerer.png", "res://assets/monsters/bat.png",
    "res://assets/monsters/goblin.png",  "res://assets/monsters/orc.png",
    "res://assets/monsters/rat.png",     "res://assets/monsters/skeleton.png",
    "res://assets/monsters/spider.png",  "res://assets/monsters/wolf.png",
    "res://assets/monsters/zombie.png",  "res://assets/monsters/troll.png",
};

// Why a world cannot be measured (empty: it can). Without its fonts the frame would have no
// text, and without its sheets no sprites: a figure taken then would flatter the engine.
std::string missing_content() {
    if (!Font::get(18).valid()) return "fonts did not load (run from the repository root)";
    for (const char* s : SHEETS)
        if (!load_texture(s)) return std::string("cannot load ") + s;
    if (!load_texture("res://assets/Tiles/tileset.png")) return "cannot load the tile atlas";
    return {};
}

struct World {
    SceneTree tree;
    Node* scene { nullptr };

    explicit World(int characters) {
        reset_viewport();
        viewport().set_pixel_size({ float(W), float(H) });
        tree.set_current_scene(std::make_unique<Node>("World"));
        scene = tree.current_scene();

        auto ts = std::make_shared<TileSet>();
        ts->texture = load_texture("res://assets/Tiles/tileset.png");
        const int tiles = ts->columns();
        // A map larger than the screen, so that culling has work to do.
        for (const char* name : { "TileMapGround", "TileMapDeco" }) {
            auto* layer = scene->add<TileMapLayer>(name);
            layer->set_tile_set(ts);
            for (int y = 0; y < 128; ++y)
                for (int x = 0; x < 160; ++x)
                    layer->set_cell({ x, y }, 0, { (x * 7 + y * 3) % tiles, 0 });
        }
        scene->find_child_as<CanvasItem>("TileMapDeco")->set_z_index(1);

        auto* cam = scene->add<Camera2D>("Camera");
        cam->set_zoom({ float(H) / 640.0f, float(H) / 640.0f }); // 40 rows of cells, 71 columns
        cam->set_position({ 1280, 1024 });
        const Rect2 view = cam->visible_rect();

        // Every sheet is 9 x 4 frames of 32 pixels; the animated ones walk along a row.
        std::vector<std::shared_ptr<SpriteFrames>> walks;
        for (const char* s : SHEETS) {
            auto frames = std::make_shared<SpriteFrames>();
            frames->add_sheet_frames("walk", load_texture(s), 9, 4, { 9, 10, 11, 12 });
            frames->set_animation_speed("walk", 8);
            walks.push_back(frames);
        }
        auto* entities = scene->add<Node2D>("Entities");
        for (int i = 0; i < characters; ++i) {
            auto* ch = entities->add<Node2D>("P" + std::to_string(i));
            ch->set_z_index(2);
            ch->set_position(view.position +
                             Vec2 { float((i * 97) % int(view.size.x)), float((i * 53) % int(view.size.y)) });
            const size_t kind = size_t(i) % std::size(SHEETS);
            if (i % 3 == 0) {
                auto* spr = ch->add<AnimatedSprite2D>("Sprite");
                spr->set_sprite_frames(walks[kind]);
                spr->play("walk");
            } else {
                auto* spr = ch->add<Sprite2D>("Sprite");
                spr->set_texture(load_texture(SHEETS[kind]));
                spr->set_hframes(9);
                spr->set_vframes(4);
                spr->set_frame(i % 36);
            }
            auto* plate = ch->add<Node2D>("Nameplate");
            plate->set_scale({ 1 / 4.5f, 1 / 4.5f });
            plate->set_position({ 0, -14 });
            plate->set_z_index(5);
            auto* name = plate->add<Label2D>("NameLabel");
            name->set_text("Jogador " + std::to_string(i % 50)); // names repeat, as in a town
            name->set_font_size(18);
            name->set_outline_size(4);
            name->set_color(Color(0, 0.75f, 0));
            auto* hp = plate->add<ColorRect2D>("HpBarBg");
            hp->set_position({ -45, 12 });
            hp->set_size({ 90, 6.75f });
            hp->set_color(Color(0.15f, 0, 0, 0.85f));
            auto* fill = hp->add<ColorRect2D>("Fill");
            fill->set_size({ 90.0f * float(i % 10) / 10.0f, 6.75f });
            fill->set_color(Color(0, 0.75f, 0));
            auto* mp = plate->add<ColorRect2D>("MpBarBg");
            mp->set_position({ -45, 20 });
            mp->set_size({ 90, 6.75f });
            mp->set_color(Color(0, 0, 0.2f, 0.85f));
        }
        for (int i = 0; i < 4; ++i) {
            auto* p = entities->add<Particles2D>("Fx" + std::to_string(i));
            p->set_position(view.center() + Vec2 { float(i * 60 - 90), 0 });
            p->set_z_index(10);
            p->set_amount(500);
            p->set_lifetime(1.0);
            p->set_spread(180);
            p->set_initial_velocity(20, 60);
            p->set_scale_amount(1, 3);
            p->set_color_ramp({ { 0, Color(1, 0.8f, 0.2f, 1) }, { 1, Color(1, 0.2f, 0, 0) } });
            p->set_emission_shape(EmissionShape::Circle);
            p->set_emission_radius(8);
        }
        for (int i = 0; i < 90; ++i) // warm up to the steady state: every particle alive
            tree.step(1.0 / 60.0);
    }
};

World& world(int characters) {
    static std::map<int, std::unique_ptr<World>> worlds;
    auto& w = worlds[characters];
    if (!w) w = std::make_unique<World>(characters);
    return *w;
}

void report(benchmark::State& state, const Renderer& r) {
    state.counters["items"] = double(r.stats().items);
    state.counters["culled"] = double(r.stats().culled);
    state.counters["batches"] = double(r.stats().batches);
    state.counters["vertices"] = double(r.stats().vertices);
}

} // namespace

static void BM_FrameEngineNullBackend(benchmark::State& state) {
    if (auto why = missing_content(); !why.empty()) {
        state.SkipWithError(why.c_str());
        return;
    }
    World& w = world(int(state.range(0)));
    auto r = Renderer::create_null(W, H);
    for (auto _ : state) {
        r->draw_frame(w.tree);
        benchmark::DoNotOptimize(r->stats().vertices);
    }
    report(state, *r);
}
BENCHMARK(BM_FrameEngineNullBackend)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);

// The same plus the frame's simulation (particles, animations, camera, process callbacks).
static void BM_FrameWithSimulationNullBackend(benchmark::State& state) {
    if (auto why = missing_content(); !why.empty()) {
        state.SkipWithError(why.c_str());
        return;
    }
    World& w = world(int(state.range(0)));
    auto r = Renderer::create_null(W, H);
    for (auto _ : state) {
        w.tree.step(1.0 / 60.0);
        r->draw_frame(w.tree);
    }
    report(state, *r);
}
BENCHMARK(BM_FrameWithSimulationNullBackend)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);

static void BM_FrameHeadless1280x720(benchmark::State& state) {
    if (auto why = missing_content(); !why.empty()) {
        state.SkipWithError(why.c_str());
        return;
    }
    World& w = world(int(state.range(0)));
    auto r = Renderer::create_headless(W, H);
    if (!r) {
        state.SkipWithError("no headless renderer");
        return;
    }
    for (auto _ : state)
        r->draw_frame(w.tree);
    report(state, *r);
}
BENCHMARK(BM_FrameHeadless1280x720)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);
