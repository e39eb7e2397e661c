// Interface hot paths: a frame of a large window when nothing changes, a frame after a resize,
// a chat log taking lines with a line limit, and the game's interface: thousands of controls of
// which only a hundred or so are shown, with controls entering and leaving every frame.
//   build/bench/bench_ui --benchmark_min_time=0.5s   (from the repository root)
// Targets: 4,000 controls with 108 visible, an unchanged frame under 150 us and a pointer motion
// under 20 us.
#include "engine/core/scene_tree.hpp"
#include "engine/input/input_event.hpp"
#include "engine/render/canvas_layer.hpp"
#include "engine/render/font.hpp"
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

// The game's interface: one window shown (108 controls: window, scroll, grid and 105 slots and
// labels) and hidden windows and panels holding the rest, 4,000 controls in all.
struct GameInterface {
    SceneTree tree;
    std::unique_ptr<Renderer> renderer = Renderer::create_null(1280, 720);
    int controls = 0;
    int visible = 0;

    GameInterface() {
        reset_viewport();
        viewport().set_size({ 1280, 720 });
        auto* layer = tree.root().add<CanvasLayer>("Ui");
        layer->set_layer(10);
        auto* hud = layer->add<Control>("Hud");
        hud->set_full_rect();
        hud->set_mouse_filter(MouseFilter::Ignore);
        auto* shown = hud->add<Window>("Mochila");
        auto* scroll = shown->add<ScrollContainer>();
        auto* grid = scroll->add<GridContainer>();
        grid->set_columns(7);
        for (int i = 0; i < 105; ++i) {
            if (i % 3)
                grid->add<Button>(std::to_string(i))->set_custom_minimum_size({ 54, 22 });
            else
                grid->add<Label>("Item " + std::to_string(i));
        }
        shown->popup({ { 20, 20 }, { 520, 560 } });
        controls = 1 + 108;
        int n = 0;
        while (controls < 4000) {
            auto* w = hud->add<Window>("Janela " + std::to_string(n++));
            auto* box = w->add<VBoxContainer>();
            controls += 2;
            for (int i = 0; i < 60 && controls < 4000; ++i, ++controls) {
                if (i % 4 == 0)
                    box->add<Label>("Linha " + std::to_string(i));
                else if (i % 4 == 1)
                    box->add<Button>("Comprar");
                else if (i % 4 == 2)
                    box->add<ProgressBar>()->set_value(i);
                else
                    box->add<CheckBox>("x");
            }
            w->popup({ { 600, 40 }, { 400, 600 } });
            w->hide();
        }
        tree.step(1.0 / 60.0);
        renderer->draw_frame(tree);
        visible = int(renderer->stats().items);
    }
};

// Without its fonts a frame has no text to lay out or draw: a figure taken then would flatter
// the interface (run from the repository root).
bool fonts_missing(benchmark::State& state) {
    if (Font::get(14).valid()) return false;
    state.SkipWithError("fonts did not load (run from the repository root)");
    return true;
}

} // namespace

// Target: under 150 us.
static void BM_GameInterface4000Controls108VisibleFrameUnchanged(benchmark::State& state) {
    if (fonts_missing(state)) return;
    GameInterface ui;
    for (auto _ : state) {
        ui.tree.step(1.0 / 60.0);
        ui.renderer->draw_frame(ui.tree);
    }
    state.counters["controls"] = ui.controls;
    state.counters["items"] = double(ui.renderer->stats().items);
    state.counters["batches"] = double(ui.renderer->stats().batches);
}
BENCHMARK(BM_GameInterface4000Controls108VisibleFrameUnchanged)->Unit(benchmark::kMicrosecond);

// Target: under 20 us.
static void BM_GameInterface4000Controls108VisiblePointerMotion(benchmark::State& state) {
    if (fonts_missing(state)) return;
    GameInterface ui;
    float x = 30;
    for (auto _ : state) {
        x = x > 500 ? 30 : x + 7;
        InputEvent e = InputEvent::mouse_motion({ x, 300 });
        ui.tree.push_input(e);
    }
    state.counters["controls"] = ui.controls;
}
BENCHMARK(BM_GameInterface4000Controls108VisiblePointerMotion)->Unit(benchmark::kMicrosecond);

// A frame of the same interface in which 200 controls enter (damage numbers, tooltips, list rows
// made afresh) and the 200 of the frame before leave.
static void BM_GameInterface200ControlsEnterAndLeaveFrame(benchmark::State& state) {
    if (fonts_missing(state)) return;
    GameInterface ui;
    Node* hud = ui.tree.root().get_node("Ui/Hud");
    std::vector<NodeRef<Control>> made;
    for (auto _ : state) {
        for (auto& ref : made)
            if (Control* c = ref.get()) c->queue_free();
        made.clear();
        for (int i = 0; i < 200; ++i) {
            auto* l = hud->add<Label>(std::to_string(i * 7));
            l->set_position({ float(600 + (i % 20) * 30), float(100 + (i / 20) * 40) });
            made.emplace_back(l);
        }
        ui.tree.step(1.0 / 60.0);
        ui.renderer->draw_frame(ui.tree);
    }
    state.counters["items"] = double(ui.renderer->stats().items);
    state.counters["batches"] = double(ui.renderer->stats().batches);
}
BENCHMARK(BM_GameInterface200ControlsEnterAndLeaveFrame)->Unit(benchmark::kMicrosecond);

// 500 small controls all on screen at once (a grid of slots and labels).
static void BM_Window500VisibleControlsFrameUnchanged(benchmark::State& state) {
    if (fonts_missing(state)) return;
    reset_viewport();
    viewport().set_size({ 1280, 720 });
    SceneTree tree;
    auto* layer = tree.root().add<CanvasLayer>("Ui");
    auto* w = layer->add<Window>("Mochila");
    auto* grid = w->add<GridContainer>();
    grid->set_columns(20);
    for (int i = 0; i < 500; ++i) {
        if (i % 2)
            grid->add<Button>(std::to_string(i))->set_custom_minimum_size({ 54, 22 });
        else
            grid->add<Label>(std::to_string(i))->set_custom_minimum_size({ 54, 22 });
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
    if (fonts_missing(state)) return;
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
    if (fonts_missing(state)) return;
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
    if (fonts_missing(state)) return;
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
    if (fonts_missing(state)) return;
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
                          RichTextLabel::escape("olá a todos, alguém vende [poção]?") + " [url=p" +
                          std::to_string(i) + "]ver[/url]");
        renderer->draw_frame(tree);
        benchmark::DoNotOptimize(log->line_count());
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_RichTextAppend1000Lines200Limit)->Unit(benchmark::kMillisecond);
