#pragma once
// The local player on a small fixed map drawn as text, with a loopback stand-in for the game
// server that only records what the client sends (the transport is the real one), held keys and
// pointer presses as the player makes them, and frames of 1/60 s that move the world's clock.
//
//   '.' grass   '#' deep water (blocked)   'T' teleport entry   'D' a door (closed)

#include "client/scenes/world/entities/enemy.hpp"
#include "client/scenes/world/entities/player.hpp"
#include "client/scenes/world/world_fixture.hpp"
#include "client/services/network_manager.hpp"
#include "common/chunk_codec.hpp"
#include "common/floor_files.hpp"
#include "common/map_files.hpp"
#include "engine/input/input_event.hpp"
#include "engine/input/input_state.hpp"
#include "engine/platform/files.hpp"
#include "support/net_wait.hpp"
#include "support/net_ws_server.hpp"
#include "support/world_probe.hpp"

#include <SDL2/SDL_keycode.h>
#include <functional>
#include <string>
#include <vector>

namespace player_test {

using namespace world_test;
using engine::InputEvent;
using engine::MouseButton;
using Path = std::vector<Vec2i>;

inline testkit::WsTestServer::Options silent_server() {
    testkit::WsTestServer::Options o;
    o.on_message = [](const std::string&) { return testkit::WsTestServer::Reply {}; };
    return o;
}

class PlayerFixture : public WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        engine::input_state().release_all();
        vandor::Services::attach(*tree);
    }
    void TearDown() override {
        engine::input_state().release_all();
        WorldFixture::TearDown();
    }

    // A fixed map from rows of characters (see the legend above), the player on `entry`.
    vandor::World* map(const std::vector<std::string>& rows, Vec2i entry, const std::string& extra = "") {
        std::string text, objects;
        for (size_t y = 0; y < rows.size(); ++y) {
            for (size_t x = 0; x < rows[y].size(); ++x) {
                const char c = rows[y][x];
                text += c == '#' ? "26 " : c == 'T' ? "8 " : "2 ";
                if (c == 'D')
                    objects += (objects.empty() ? "" : ",") + std::string("{\"type\": \"door\", \"x\": ") +
                               std::to_string(x) + ", \"y\": " + std::to_string(y) + "}";
            }
            text += "\n";
        }
        put("data/maps/m.txt", text);
        put("data/maps/maps.json", "{\"m\": {\"file\": \"maps/m.txt\", \"objects\": [" + objects + "]" +
                                       (extra.empty() ? "" : ", " + extra) + "}}");
        reload_tables();
        vandor::World* w = build_fixed("m", entry);
        player = w->player();
        return w;
    }
    // The surface of the repository's own world (real_content) around a tile, its 3 x 3 chunks
    // loaded, the player on the tile.
    vandor::World* surface_around(Vec2i at) {
        vandor::World* w = build_chunked(0, at);
        auto load = [](const std::string& name) {
            return engine::files::read_text("res://data/maps/" + name);
        };
        const vandor::TileGrid floor = vandor::read_floor(0, load);
        vandor::TileGrid deco;
        if (auto text = load(vandor::floor_map_file(0))) deco = vandor::parse_deco_json(*text);
        for (int cy = vandor::chunk_of_tile(at.y) - 1; cy <= vandor::chunk_of_tile(at.y) + 1; ++cy)
            for (int cx = vandor::chunk_of_tile(at.x) - 1; cx <= vandor::chunk_of_tile(at.x) + 1; ++cx)
                vandor::WorldProbe(w)._apply_chunk_sync(
                    vandor::encode_chunk(floor, cx, cy, 0, deco.empty() ? nullptr : &deco));
        player = w->player();
        return w;
    }
    static std::vector<std::string> open_rows(int w, int h) {
        return std::vector<std::string>(size_t(h), std::string(size_t(w), '.'));
    }

    // --- the fake server ---
    void connect() {
        vandor::net().connect_to_server(server.url());
        ASSERT_TRUE(testkit::wait_until([&] {
            tree->step(0);
            return vandor::net().is_connected_to_server();
        }));
    }
    // What the client sent (pings left out), in order.
    std::vector<Record> sent() const {
        std::vector<Record> out;
        for (const std::string& f : server.received())
            if (auto r = engine::parse_record(f); r && rec::s(*r, "type") != "ping") out.push_back(*r);
        return out;
    }
    std::vector<Record> sent(const std::string& type) const {
        std::vector<Record> out;
        for (const Record& r : sent())
            if (rec::s(r, "type") == type) out.push_back(r);
        return out;
    }
    // Lets the socket carry what was sent until `n` messages of the type arrived.
    bool wait_sent(const std::string& type, size_t n) {
        return testkit::wait_until([&] {
            tree->step(0);
            return sent(type).size() >= n;
        });
    }
    // Sends a marker and waits for it: everything sent before it has arrived.
    void flush_sent() {
        vandor::net().send(Record { { "type", "zz_marker" } });
        ASSERT_TRUE(wait_sent("zz_marker", ++_markers));
    }

    // --- the player's hands ---
    void hold(int32_t key, uint16_t mods = 0) {
        auto e = InputEvent::key(key, true, mods);
        engine::deliver(*tree, e);
    }
    void release(int32_t key) {
        auto e = InputEvent::key(key, false);
        engine::deliver(*tree, e);
    }
    void press_key(int32_t key) {
        hold(key);
        release(key);
    }
    // Window pixels of a tile's centre (the world is drawn without a camera unless a test adds one).
    engine::Vec2 screen_of(Vec2i tile) const {
        return player->canvas_transform().xform(vandor::cell_center(tile));
    }
    void mouse(Vec2i tile, MouseButton b, bool down) {
        auto e = InputEvent::mouse_button(screen_of(tile), b, down);
        engine::deliver(*tree, e);
    }
    void click(Vec2i tile, MouseButton b = MouseButton::Left) {
        mouse(tile, b, true);
        mouse(tile, b, false);
    }

    // Steps whole frames (the tree's clocks move with them).
    void step_frames(int n) {
        for (int i = 0; i < n; ++i)
            frame();
    }
    // Steps frames until the condition holds; false after `max` frames.
    bool frames_until(const std::function<bool()>& done, int max = 600) {
        for (int i = 0; i < max; ++i) {
            if (done()) return true;
            step_frames(1);
        }
        return done();
    }

    vandor::Enemy* add_monster(Vec2i at) {
        auto* e = static_cast<vandor::Enemy*>(
            vandor::WorldProbe(world).enemies_node()->add_child(std::make_unique<vandor::Enemy>()));
        e->world_ref.reset(world);
        e->setup("rat", vandor::game_data().monster_config("rat"), at);
        return e;
    }

    testkit::WsTestServer server { silent_server() };
    vandor::Player* player { nullptr };

private:
    size_t _markers { 0 };
};

} // namespace player_test
