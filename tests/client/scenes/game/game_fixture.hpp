#pragma once
// The game screen under test over a fake transport: a headless scene tree with the services
// attached and the repository's content, a loopback WebSocket server that answers nothing and
// records every frame the client sends, and clocks the test moves with the frames. The test
// plays the server's part by feeding frames to the transport (net().handle_frame) and reads what
// the client sent with sent().

#include "client/first_scene.hpp"
#include "client/net/message_table.hpp"
#include "client/scenes/class_select/class_select.hpp"
#include "client/scenes/game/game.hpp"
#include "client/scenes/world/entities/player.hpp"
#include "client/scenes/world/world.hpp"
#include "client/services/events.hpp"
#include "client/services/network_manager.hpp"
#include "client/services/services.hpp"
#include "client/services/web_input_bridge.hpp"
#include "common/chunk_codec.hpp"
#include "common/floor_files.hpp"
#include "common/map_files.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/input/input_event.hpp"
#include "engine/input/input_state.hpp"
#include "engine/platform/files.hpp"
#include "engine/platform/os.hpp"
#include "engine/platform/web_bridge.hpp"
#include "engine/platform/window.hpp"
#include "engine/render/texture.hpp"
#include "engine/render/viewport.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/label.hpp"
#include "support/clock_steps.hpp"
#include "support/game_probe.hpp"
#include "support/net_ws_server.hpp"
#include "support/screen_harness.hpp"
#include "support/server_fixture.hpp"
#include "support/tree_query.hpp"

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace game_test {

using engine::Record;
using engine::Vec2i;
namespace rec = engine::rec;

// A world_enter record of a knight on the fixed village map.
inline Record fixed_entry(int your_id = 7) {
    return Record { { "type", "world_enter" },
                    { "your_id", your_id },
                    { "name", "Aria" },
                    { "class", "knight" },
                    { "level", 3 },
                    { "map_id", "mapa_vandor" },
                    { "pos", { { "x", 15 }, { "y", 18 } } } };
}
// The same knight in the streamed world, at the temple of floor 0 unless told otherwise.
inline Record world_entry(int wx = 280, int wy = 251, int floor = 0, int your_id = 7) {
    Record r = fixed_entry(your_id);
    r.erase("map_id");
    r.erase("pos");
    r["world_x"] = wx;
    r["world_y"] = wy;
    r["floor"] = floor;
    return r;
}
// A chunk_load of one tile id all over (0 is grass: passable).
inline Record chunk_msg(int cx, int cy, int floor, int tile = 0) {
    vandor::ChunkData c;
    c.cx = cx;
    c.cy = cy;
    c.floor = floor;
    c.ox = cx * vandor::CHUNK_SIZE;
    c.oy = cy * vandor::CHUNK_SIZE;
    c.tiles_rle = { tile, vandor::CHUNK_CELLS };
    return c.to_record();
}

// The world floors of the repository's content, read once (tiles and decorations), for a fake
// server that answers chunk requests as the real one cuts them.
struct FloorCuts {
    struct Floor {
        vandor::TileGrid tiles;
        vandor::TileGrid deco;
    };
    std::map<int, Floor> floors;

    static const FloorCuts& get() {
        static const FloorCuts cuts = [] {
            FloorCuts c;
            auto load = [](const std::string& name) -> std::optional<std::string> {
                std::ifstream in(std::string(VANDOR_SOURCE_DIR) + "/data/maps/" + name, std::ios::binary);
                if (!in) return std::nullopt;
                std::stringstream ss;
                ss << in.rdbuf();
                return ss.str();
            };
            for (int f = -2; f <= 2; ++f) {
                Floor fl { vandor::read_floor(f, load), {} };
                if (auto text = load(vandor::floor_map_file(f))) fl.deco = vandor::parse_deco_json(*text);
                c.floors.emplace(f, std::move(fl));
            }
            return c;
        }();
        return cuts;
    }
    // The chunk_load of a chunk; void where the floor has no tiles.
    std::string chunk_load(int cx, int cy, int floor) const {
        static const vandor::TileGrid none;
        auto it = floors.find(floor);
        const Floor* fl = it == floors.end() ? nullptr : &it->second;
        const vandor::ChunkData c = vandor::encode_chunk(fl ? fl->tiles : none, cx, cy, floor,
                                                         fl && !fl->deco.empty() ? &fl->deco : nullptr);
        return engine::to_json(c.to_record());
    }
};

class GameFixture : public ::testing::Test {
protected:
    void SetUp() override {
        testkit::WsTestServer::Options o;
        // The fake server answers nothing: the test speaks for it. A frame of type "test_cut"
        // makes it cut the connection, as a server that goes away. With serve_chunks on it
        // answers chunk requests with the content's floors.
        o.on_message = [this](const std::string& frame) {
            if (frame.find("\"test_cut\"") != std::string::npos) return testkit::WsTestServer::Reply::cut();
            if (_serve_chunks && frame.find("\"chunk_request\"") != std::string::npos) {
                auto r = engine::parse_record(frame);
                if (r)
                    return testkit::WsTestServer::Reply::send({ FloorCuts::get().chunk_load(
                        int(rec::i(*r, "cx")), int(rec::i(*r, "cy")), int(rec::i(*r, "floor"))) });
            }
            return testkit::WsTestServer::Reply {};
        };
        server = std::make_unique<testkit::WsTestServer>(o);
        ASSERT_TRUE(engine::files::init({ VANDOR_SOURCE_DIR, user.path() }));
        engine::clear_texture_cache();
        engine::reset_viewport();
        engine::viewport().set_size({ 1280, 720 });
        engine::window::reset();
        vandor::Services::reset_for_tests();
        vandor::reset_web_input_bridge();
        tree = std::make_unique<engine::SceneTree>();
        // The clocks start well past zero, as a running program's do.
        testkit::let_real_time_pass(*tree, 100.0);
        vandor::Services::attach(*tree);
        vandor::register_screens();
        connect();
    }
    void TearDown() override {
        tree.reset();
        vandor::Services::reset_for_tests();
        vandor::reset_web_input_bridge();
        engine::set_web_bridge(nullptr);
        engine::os::set_os_name_override(std::nullopt);
        engine::window::reset();
        engine::files::shutdown();
        server.reset();
    }

    // From now on the fake server answers chunk requests from the content's floors.
    void serve_chunks() {
        FloorCuts::get();
        _serve_chunks = true;
    }

    // Opens the transport to the fake server.
    void connect() {
        vandor::net().connect_to_server(server->url());
        ASSERT_TRUE(wall_wait([] {
            vandor::net().update(0);
            return vandor::net().is_connected_to_server();
        }));
    }
    static bool wall_wait(const std::function<bool()>& done, double seconds = 5.0) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() >= deadline) return false;
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        return true;
    }

    // The game screen as character selection hands over to it (no frame has run yet).
    vandor::Game* enter(const Record& world_enter) {
        tree->set_meta("net_world_enter", world_enter);
        tree->set_current_scene(vandor::make_game_scene());
        return game();
    }
    // Entered, with the entry's load and overlay behind it.
    vandor::Game* enter_and_settle(const Record& world_enter) {
        vandor::Game* g = enter(world_enter);
        run_until([&] { return vandor::GameProbe::client_ready_sent(*g); }, 1200);
        return g;
    }
    vandor::Game* game() const { return dynamic_cast<vandor::Game*>(tree->current_scene()); }
    vandor::World* world() const { return game() ? game()->world() : nullptr; }
    vandor::Player* player() const { return game() ? vandor::GameProbe::get_player(*game()) : nullptr; }

    // One frame of 1/60 s; the tree's clocks move with it.
    void frame(double dt = 1.0 / 60.0) { tree->step(dt); }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            frame();
    }
    void run_seconds(double s) { frames(int(s * 60.0 + 0.5)); }
    // Frames until the condition holds; false after max_frames.
    bool run_until(const std::function<bool()>& done, int max_frames = 600) {
        for (int i = 0; i < max_frames && !done(); ++i)
            frame();
        return done();
    }

    // The server's part: a frame as the transport receives it.
    void feed(const Record& msg) { vandor::net().handle_frame(engine::to_json(msg)); }
    void feed(const char* json) { vandor::net().handle_frame(json); }

    // Every frame the client has sent (pings left out), in order. A marker round trip makes
    // sure everything sent so far has arrived.
    std::vector<Record> sent() {
        const int n = ++_marker;
        vandor::net().send(Record { { "type", "test_marker" }, { "n", n } });
        const std::string marker = "{\"type\":\"test_marker\",\"n\":" + std::to_string(n) + "}";
        EXPECT_TRUE(wall_wait([&] {
            vandor::net().flush();
            for (const std::string& f : server->received())
                if (f == marker) return true;
            return false;
        })) << "the fake server never got the marker";
        std::vector<Record> out;
        for (const std::string& f : server->received()) {
            auto r = engine::parse_record(f);
            if (!r || rec::s(*r, "type") == "ping" || rec::s(*r, "type") == "test_marker") continue;
            out.push_back(*r);
        }
        out.erase(out.begin(), out.begin() + std::min(out.size(), _forgotten));
        return out;
    }
    std::vector<Record> sent(const std::string& type) {
        std::vector<Record> out;
        for (Record& r : sent())
            if (rec::s(r, "type") == type) out.push_back(std::move(r));
        return out;
    }
    int sent_count(const std::string& type) { return int(sent(type).size()); }
    // What was sent so far no longer counts for sent().
    void forget_sent() {
        _forgotten = 0;
        _forgotten = sent().size();
    }

    // The player's hands.
    void key(int32_t keycode, uint16_t mods = 0) {
        auto down = engine::InputEvent::key(keycode, true, mods);
        engine::deliver(*tree, down);
        auto up = engine::InputEvent::key(keycode, false, mods);
        engine::deliver(*tree, up);
    }
    engine::Button* button(const std::string& text) const {
        return testkit::first<engine::Button>(
            &tree->root(), [&](engine::Button* b) { return b->text() == text && b->is_visible_in_tree(); });
    }
    bool shows_label(const std::string& text) const {
        return testkit::first<engine::Label>(&tree->root(), [&](engine::Label* l) {
                   return l->text() == text && l->is_visible_in_tree();
               }) != nullptr;
    }
    void click(const std::string& text) {
        engine::Button* b = button(text);
        ASSERT_NE(b, nullptr) << "no visible button \"" << text << "\"";
        screens::click_control(*tree, b);
    }

    testkit::TempDir user;
    std::unique_ptr<testkit::WsTestServer> server;
    std::unique_ptr<engine::SceneTree> tree;

private:
    std::atomic<bool> _serve_chunks { false };
    int _marker { 0 };
    size_t _forgotten { 0 };
};

} // namespace game_test
