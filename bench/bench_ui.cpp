// Interface hot paths: a frame of a large window when nothing changes, a frame after a resize,
// and a chat log taking lines with a line limit.
#include "engine/core/scene_tree.hpp"
#include "engine/input/input_event.hpp"
#include "engine/render/canvas_layer.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/viewport.hpp"
#include "engine/ui/box_container.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/check_box.hpp"
#include "engine/ui/grid_container.hpp"
#include "engine/ui/gui_root.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/line_edit.hpp"
#include "engine/ui/progress_bar.hpp"
#include "engine/ui/rich_text_label.hpp"
#include "engine/ui/scroll_container.hpp"
#include "engine/ui/texture_rect.hpp"
#include "engine/ui/window.hpp"

#include <benchmark/benchmark.h>

#include <string>

using namespace engine;

namespace {

// A window holding 500 controls: rows of label, button, bar, check box and field in a grid.
Window* build_window(SceneTree& tree) {
    auto* layer = tree.root().add<CanvasLayer>("Ui");
    layer->set_layer(10);
    auto* w = layer->add<Window>("Inventário");
    auto* scroll = w->add<ScrollContainer>();
    auto* grid = scroll->add<GridContainer>();
    grid->set_columns(5);
    grid->set_h_size_flags(SizeFlags::EXPAND_FILL);
    for (int i = 0; i < 99; ++i) {
        grid->add<Label>("Item " + std::to_string(i));
        grid->add<Button>("Usar");
        grid->add<ProgressBar>()->set_value(i);
        grid->add<CheckBox>("x");
        grid->add<LineEdit>("qtd");
    }
    w->popup({ { 20, 20 }, { 900, 650 } });
    return w;
}

} // namespace

// 500 small controls all on screen at once (a grid of slots and labels).
static void BM_Window500VisibleControlsFrameUnchanged(benchmark::State& state) {
    reset_viewport();
    viewport().set_size({ 1280, 720 });
    SceneTree tree;
    auto* layer = tree.root().add<CanvasLayer>("Ui");
    auto* w = layer->add<Window>("Mochila");
    auto* grid = w->add<GridContainer>();
    grid->set_columns(20);
    for (int i = 0; i < 500; ++i) {
        if (i % 2) grid->add<Button>(std::to_string(i))->set_custom_minimum_size({ 54, 22 });
        else grid->add<Label>(std::to_string(i))->set_custom_minimum_size({ 54, 22 });
    }
    w->popup({ { 10, 10 }, { 1260, 700 } });
    auto renderer = Renderer::create_null(1280, 720);
    tree.step(1.0 / 60.0);
    renderer->draw_frame(tree);
    for (auto _ : state) {
        tree.step(1.0 / 60.0);
        renderer->draw_frame(tree);
    }
    state.counters["items"] = double(renderer->stats().items);
}
BENCHMARK(BM_Window500VisibleControlsFrameUnchanged)->Unit(benchmark::kMicrosecond);

// Target: under 1 ms per frame when nothing changes.
static void BM_Window500ControlsFrameUnchanged(benchmark::State& state) {
    reset_viewport();
    viewport().set_size({ 1280, 720 });
    SceneTree tree;
    build_window(tree);
    auto renderer = Renderer::create_null(1280, 720);
    tree.step(1.0 / 60.0);
    renderer->draw_frame(tree);
    for (auto _ : state) {
        tree.step(1.0 / 60.0);
        renderer->draw_frame(tree);
    }
    state.counters["items"] = double(renderer->stats().items);
}
BENCHMARK(BM_Window500ControlsFrameUnchanged)->Unit(benchmark::kMicrosecond);

// The same window laid out again every frame (a resize each frame).
static void BM_Window500ControlsRelayout(benchmark::State& state) {
    reset_viewport();
    viewport().set_size({ 1280, 720 });
    SceneTree tree;
    Window* w = build_window(tree);
    tree.step(1.0 / 60.0);
    float wd = 900;
    for (auto _ : state) {
        wd = wd == 900 ? 901 : 900;
        w->set_size({ wd, 650 });
        GuiRoot::of(tree).update_layout();
    }
}
BENCHMARK(BM_Window500ControlsRelayout)->Unit(benchmark::kMicrosecond);

// Hit-testing one pointer motion over the window.
static void BM_Window500ControlsPointerMotion(benchmark::State& state) {
    reset_viewport();
    viewport().set_size({ 1280, 720 });
    SceneTree tree;
    build_window(tree);
    tree.step(1.0 / 60.0);
    float x = 100;
    for (auto _ : state) {
        x = x > 800 ? 100 : x + 7;
        InputEvent e = InputEvent::mouse_motion({ x, 300 });
        tree.push_input(e);
    }
}
BENCHMARK(BM_Window500ControlsPointerMotion)->Unit(benchmark::kMicrosecond);

// 1,000 lines into a chat log that keeps 200, then one frame of it.
static void BM_RichTextAppend1000Lines200Limit(benchmark::State& state) {
    reset_viewport();
    viewport().set_size({ 1280, 720 });
    SceneTree tree;
    auto* layer = tree.root().add<CanvasLayer>("Ui");
    auto* log = layer->add<RichTextLabel>();
    log->set_size({ 420, 180 });
    log->set_max_lines(200);
    log->set_scroll_following(true);
    auto renderer = Renderer::create_null(1280, 720);
    tree.step(1.0 / 60.0);
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i)
            log->add_line("[color=#ffd54f][b]Jogador" + std::to_string(i % 7) + ":[/b][/color] " +
                          RichTextLabel::escape("olá a todos, alguém vende [poção]?") + " [url=p" + std::to_string(i) + "]ver[/url]");
        renderer->draw_frame(tree);
        benchmark::DoNotOptimize(log->line_count());
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_RichTextAppend1000Lines200Limit)->Unit(benchmark::kMillisecond);
