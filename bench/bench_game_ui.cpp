// The in-game interface's hot paths, on the shipped content and a 1280 x 720 null renderer:
//   build/bench/bench_game_ui --benchmark_min_time=0.5s   (from the repository root)
// Targets: 1,000 chat lines routed to a shown whisper tab and the log, scrolled and one frame
// drawn under 10 ms; selecting a tab of 200 lines under 1 ms; the hotbar's frame with 12
// countdowns running under 20 us; opening the attributes window or the spell book, first frame
// included, under 3 ms each.
#include "client/scenes/ui/chat/chat_tabs.hpp"
#include "client/scenes/ui/hud/game_ui.hpp"
#include "client/scenes/ui/hud/hotkey_bar.hpp"
#include "client/services/events.hpp"
#include "client/services/game_data.hpp"
#include "client/services/services.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/platform/files.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/viewport.hpp"
#include "engine/ui/rich_text_label.hpp"
#include "support/hud_probes.hpp"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <string>
#include <unistd.h>

using namespace vandor;

namespace {

void start_content() {
    static bool started = false;
    if (started) return;
    started = true;
    const std::string user =
        (std::filesystem::temp_directory_path() / ("vandor_bench_game_ui_" + std::to_string(getpid())))
            .string();
    std::filesystem::create_directories(user);
    engine::files::init({ VANDOR_SOURCE_DIR, user });
    engine::log::set_sink([](engine::log::Level, std::string_view) {});
    game_data().load();
}

// A tree with an interface layer, drawn once so that its layout and glyphs exist.
struct Screen {
    engine::SceneTree tree;
    std::unique_ptr<engine::Renderer> renderer = engine::Renderer::create_null(1280, 720);
    GameUI* ui { nullptr };
    Screen() {
        start_content();
        engine::viewport().set_pixel_size({ 1280, 720 });
        ui = tree.root().add<GameUI>();
        events().player_class_changed.emit("knight", 30);
        step();
    }
    void step() {
        tree.step(1.0 / 60.0);
        renderer->draw_frame(tree);
    }
};

std::string chat_line(int i) {
    return "[color=#cc77ff][Whisper] De [url=Ana]Ana[/url][/color]: mensagem número " + std::to_string(i) +
           " com algumas palavras a mais";
}

void BM_ChatThousandLinesToAShownWhisperTab(benchmark::State& state) {
    Screen s;
    ChatTabs* tabs = s.ui->chat_tabs();
    events().chat_channel_message.emit("whisper:Ana", "oi");
    tabs->select_tab("whisper:Ana");
    s.step();
    int n = 0;
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i)
            events().chat_channel_message.emit("whisper:Ana", chat_line(n++));
        tabs->text_area()->scroll_to_line(100);
        s.step();
    }
}
BENCHMARK(BM_ChatThousandLinesToAShownWhisperTab)->Unit(benchmark::kMillisecond);

void BM_SelectATabOfTwoHundredLines(benchmark::State& state) {
    Screen s;
    ChatTabs* tabs = s.ui->chat_tabs();
    for (int i = 0; i < 200; ++i) {
        events().chat_channel_message.emit("global", chat_line(i));
        events().chat_channel_message.emit("zone", chat_line(i));
    }
    s.step();
    bool global = true;
    for (auto _ : state) {
        tabs->select_tab(global ? "global" : "zone");
        global = !global;
    }
}
BENCHMARK(BM_SelectATabOfTwoHundredLines)->Unit(benchmark::kMicrosecond);

// The hotbar's frame: a tree that holds only the bar, its twelve countdowns running.
void BM_HotbarCountdownStep(benchmark::State& state) {
    start_content();
    engine::SceneTree tree;
    auto* bar = tree.root().add<HotkeyBar>();
    tree.step(0);
    bar->restore_cooldowns(std::vector<double>(12, 1e9));
    for (auto _ : state)
        tree.step(1.0 / 60.0);
}
BENCHMARK(BM_HotbarCountdownStep)->Unit(benchmark::kMicrosecond);

void BM_OpenAttributesWindow(benchmark::State& state) {
    Screen s;
    events().equip_stats = Record { { "armor", 14 },
                                    { "block_base", 10 },
                                    { "weapon_dmg", 7 },
                                    { "hp_bonus", 40 },
                                    { "resists", Record { { "fire", 10 }, { "ice", 5 }, { "water", 5 } } } };
    for (auto _ : state) {
        GameUIProbe::open_attrs(*s.ui);
        s.step();
        state.PauseTiming();
        GameUIProbe::open_attrs(*s.ui); // closes it
        s.tree.step(0);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenAttributesWindow)->Unit(benchmark::kMillisecond);

void BM_OpenSpellBook(benchmark::State& state) {
    Screen s;
    for (auto _ : state) {
        GameUIProbe::open_spell_book(*s.ui);
        s.step();
        state.PauseTiming();
        GameUIProbe::open_spell_book(*s.ui);
        s.tree.step(0);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenSpellBook)->Unit(benchmark::kMillisecond);

} // namespace
