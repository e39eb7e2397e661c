// One world frame: two 16-pixel tile layers filling the view (at least 60 x 40 cells on screen),
// 500 characters with a sprite and a nameplate (name with outline, health and mana bars) and
// 2,000 particles. Measured on the null backend (the engine's own work: culling, transforms,
// sorting, batching, submission) and rasterised by the headless backend for reference.

#include "engine/core/scene_tree.hpp"
#include "engine/render/camera_2d.hpp"
#include "engine/render/color_rect_2d.hpp"
#include "engine/render/label_2d.hpp"
#include "engine/render/node_2d.hpp"
#include "engine/render/particles_2d.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/sprite_2d.hpp"
#include "engine/render/tile_map_layer.hpp"
#include "engine/render/viewport.hpp"

#include <benchmark/benchmark.h>
#include <string>

using namespace engine;

namespace {

constexpr int W = 1280, H = 720;

struct World {
    SceneTree tree;
    Node* scene { nullptr };

    World() {
        reset_viewport();
        viewport().set_pixel_size({ float(W), float(H) });
        tree.set_current_scene(std::make_unique<Node>("World"));
        scene = tree.current_scene();

        Image atlas(160, 16);
        for (int i = 0; i < 10; ++i)
            atlas.fill_rect(i * 16, 0, 16, 16, Color(float(i) / 10, 0.5f, 1 - float(i) / 10));
        auto ts = std::make_shared<TileSet>();
        ts->texture = texture_from_image(atlas);
        // A map larger than the screen, so that culling has work to do.
        for (const char* name : { "TileMapGround", "TileMapDeco" }) {
            auto* layer = scene->add<TileMapLayer>(name);
            layer->set_tile_set(ts);
            for (int y = 0; y < 128; ++y)
                for (int x = 0; x < 160; ++x)
                    layer->set_cell({ x, y }, 0, { (x * 7 + y * 3) % 10, 0 });
        }
        scene->find_child_as<CanvasItem>("TileMapDeco")->set_z_index(1);

        auto* cam = scene->add<Camera2D>("Camera");
        cam->set_zoom({ float(H) / 640.0f, float(H) / 640.0f }); // 40 rows of cells, 71 columns
        cam->set_position({ 1280, 1024 });
        const Rect2 view = cam->visible_rect();

        Image sheet(128, 32, Color(0.8f, 0.7f, 0.6f));
        auto sheet_tex = texture_from_image(sheet);
        auto* entities = scene->add<Node2D>("Entities");
        for (int i = 0; i < 500; ++i) {
            auto* ch = entities->add<Node2D>("P" + std::to_string(i));
            ch->set_z_index(2);
            ch->set_position(view.position +
                             Vec2 { float((i * 97) % int(view.size.x)), float((i * 53) % int(view.size.y)) });
            auto* spr = ch->add<Sprite2D>("Sprite");
            spr->set_texture(sheet_tex);
            spr->set_hframes(4);
            spr->set_frame(i % 4);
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

World& world() {
    static World w;
    return w;
}

void report(benchmark::State& state, const Renderer& r) {
    state.counters["items"] = double(r.stats().items);
    state.counters["culled"] = double(r.stats().culled);
    state.counters["batches"] = double(r.stats().batches);
    state.counters["vertices"] = double(r.stats().vertices);
}

} // namespace

static void BM_FrameEngineNullBackend(benchmark::State& state) {
    World& w = world();
    auto r = Renderer::create_null(W, H);
    for (auto _ : state) {
        r->draw_frame(w.tree);
        benchmark::DoNotOptimize(r->stats().vertices);
    }
    report(state, *r);
}
BENCHMARK(BM_FrameEngineNullBackend)->Unit(benchmark::kMillisecond);

// The same plus the frame's simulation (particles, camera, process callbacks).
static void BM_FrameWithSimulationNullBackend(benchmark::State& state) {
    World& w = world();
    auto r = Renderer::create_null(W, H);
    for (auto _ : state) {
        w.tree.step(1.0 / 60.0);
        r->draw_frame(w.tree);
    }
    report(state, *r);
}
BENCHMARK(BM_FrameWithSimulationNullBackend)->Unit(benchmark::kMillisecond);

static void BM_FrameHeadless1280x720(benchmark::State& state) {
    World& w = world();
    auto r = Renderer::create_headless(W, H);
    if (!r) {
        state.SkipWithError("no headless renderer");
        return;
    }
    for (auto _ : state)
        r->draw_frame(w.tree);
    report(state, *r);
}
BENCHMARK(BM_FrameHeadless1280x720)->Unit(benchmark::kMillisecond);
