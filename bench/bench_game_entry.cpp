// World entry against the stand-in server on loopback: from the moment the client receives
// world_enter to the first drawn frame in which the 5 x 5 chunks around the player on floor 0
// and floor -1 are all on the tile layers (target: under 1 s).
//
// Each iteration is one whole entry as the player makes it: the client logs in, selects a
// character standing at the temple, and the game screen enters the world, asks for its chunks
// (8 requests every 1.5 s, as the controller does) and draws them. Frames run on the real clock
// at about 60 a second, with a null renderer drawing each one. Counter: chunks, the chunk_load
// messages the entry took.
// Run: build/bench/bench_game_entry
#include "client/net/account_messages.hpp"
#include "client/net/game_messages.hpp"
#include "client/scenes/class_select/class_select.hpp"
#include "client/scenes/game/game.hpp"
#include "client/scenes/world/entities/player.hpp"
#include "client/services/network_manager.hpp"
#include "client/services/services.hpp"
#include "common/chunk_codec.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/platform/files.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/viewport.hpp"
#include "support/game_probe.hpp"
#include "support/server_fixture.hpp"
#include "support/world_view.hpp"
#include "support/ws_test_client.hpp"

#include <benchmark/benchmark.h>
#include <chrono>
#include <filesystem>
#include <thread>
#include <unistd.h>

using namespace vandor;
using engine::Record;
using namespace std::chrono_literals;

namespace {

struct Setup {
    testkit::ServerFixture server;
    int char_id { -1 };
    std::string user_dir;
};

// One server for the run, with an account whose character stands at the temple of floor 0.
Setup& setup() {
    static std::unique_ptr<Setup> s = [] {
        auto st = std::make_unique<Setup>();
        if (!st->server.start()) std::abort();
        st->user_dir =
            (std::filesystem::temp_directory_path() / ("vandor_bench_entry_" + std::to_string(getpid())))
                .string();
        std::filesystem::create_directories(st->user_dir);
        testkit::WsTestClient c;
        if (!c.connect(st->server.url())) std::abort();
        if (!testkit::register_account(c, "bancada", "senha-bancada").ok) std::abort();
        auto we = testkit::create_character(c, "Bancada", "knight");
        if (!we) std::abort();
        st->char_id = int(engine::rec::i(*we, "your_id", -1));
        // The respawn puts the character at the temple; leaving keeps it there.
        c.send(msg::map_change("world_floor0", 280, 251, true));
        c.recv_type("zone_enter", 5s);
        c.send(msg::char_deselect());
        c.recv_type("char_list", 5s);
        c.close();
        return st;
    }();
    return *s;
}

void BM_WorldEnterToView5x5TwoFloors(benchmark::State& state) {
    Setup& s = setup();
    engine::log::set_sink([](engine::log::Level, std::string_view) {});
    engine::files::init({ VANDOR_SOURCE_DIR, s.user_dir });
    engine::viewport().set_pixel_size({ 1280, 720 });
    int chunks = 0;
    for (auto _ : state) {
        Services::reset_for_tests();
        auto renderer = engine::Renderer::create_null(1280, 720);
        auto tree = std::make_unique<engine::SceneTree>();
        Services::attach(*tree);
        tree->set_current_scene(make_class_select());
        net().connect_to_server(s.server.url());
        bool selected = false;
        chunks = 0;
        std::chrono::steady_clock::time_point entered {};
        engine::Lifetime watch;
        net().connected.connect(watch, [] { net().send(msg::auth_login("bancada", "senha-bancada")); });
        net().message_received.connect(watch, [&](const Record& m) {
            const std::string type = engine::rec::s(m, "type");
            if (type == "char_list" && !selected) {
                selected = true;
                net().send(msg::char_select(s.char_id));
            } else if (type == "world_enter") {
                entered = std::chrono::steady_clock::now();
            } else if (type == "chunk_load") {
                ++chunks;
            }
        });
        const auto give_up = std::chrono::steady_clock::now() + 60s;
        auto last = std::chrono::steady_clock::now();
        bool done = false;
        while (!done && std::chrono::steady_clock::now() < give_up) {
            const auto now = std::chrono::steady_clock::now();
            tree->step(std::min(0.25, std::chrono::duration<double>(now - last).count()));
            last = now;
            renderer->draw_frame(*tree);
            if (auto* g = dynamic_cast<Game*>(tree->current_scene()); g && vandor::GameProbe::get_player(*g))
                done = testkit::view_drawn(g->world(), vandor::GameProbe::get_player(*g)->grid_pos);
            if (!done) std::this_thread::sleep_until(now + 16667us);
        }
        if (!done) {
            state.SkipWithError("the 5 x 5 chunks of both floors never arrived");
            break;
        }
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - entered).count());
        net().disconnect_from_server();
        net().flush();
        tree.reset();
    }
    state.counters["chunks"] = chunks;
    Services::reset_for_tests();
}
BENCHMARK(BM_WorldEnterToView5x5TwoFloors)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
