#pragma once
// The world entities under test: a fixed grass map of the test's own (its objects and NPCs from
// the record each test writes), the local player on it, a loopback server that records what the
// client sends, pointer presses at world points, and a headless renderer for the screenshots
// saved to build/artifacts/. Without a camera a window point is the world point itself.

#include "client/net/transport_messages.hpp"
#include "client/scenes/world/world_fixture.hpp"
#include "client/services/network_manager.hpp"
#include "engine/input/input_event.hpp"
#include "engine/render/camera_2d.hpp"
#include "engine/render/renderer.hpp"
#include "support/net_wait.hpp"
#include "support/net_ws_server.hpp"

namespace entity_test {

using namespace world_test;
using engine::InputEvent;
using engine::MouseButton;
using engine::Vec2;

class EntityFixture : public WorldFixture {
protected:
    static constexpr int LOCAL_ID = 7;

    void SetUp() override {
        WorldFixture::SetUp();
        tree->set_meta(
            "net_world_enter",
            Record { { "your_id", LOCAL_ID }, { "class", "knight" }, { "name", "Ana" }, { "gold", 20 } });
    }
    void TearDown() override {
        vandor::net().disconnect_from_server();
        server.reset();
        renderer.reset();
        WorldFixture::TearDown();
    }

    // A 14 x 10 grass map with the player on `entry`; `record` adds keys to the map's record
    // ("objects", "npcs", ...).
    vandor::World* grass(const std::string& record = "", Vec2i entry = { 2, 2 }) {
        std::string rows;
        for (int y = 0; y < 10; ++y) {
            for (int x = 0; x < 14; ++x)
                rows += x ? " 2" : "2";
            rows += "\n";
        }
        put("data/maps/m.txt", rows);
        put("data/maps/maps.json", "{\"m\": {\"file\": \"maps/m.txt\", \"name\": \"Campo\"" +
                                       (record.empty() ? "" : ", " + record) + "}}");
        reload_tables();
        return build_fixed("m", entry);
    }
    vandor::Player* player() const { return world->player(); }

    // --- the server side ---
    void connect() {
        testkit::WsTestServer::Options o;
        o.on_message = [](const std::string&) { return testkit::WsTestServer::Reply {}; };
        server = std::make_unique<testkit::WsTestServer>(o);
        vandor::net().connect_to_server(server->url());
        ASSERT_TRUE(testkit::wait_until([] {
            vandor::net().update(0.0);
            return vandor::net().is_connected_to_server();
        }));
    }
    // Every message of that type the server has received so far: a marker sent last and seen
    // arriving says everything before it has arrived too.
    std::vector<Record> sent(const std::string& type) {
        const int64_t mark = ++_marks;
        vandor::net().send(vandor::msg::ping(-mark));
        std::vector<Record> out;
        testkit::wait_until([&] {
            vandor::net().update(0.0);
            out.clear();
            bool seen = false;
            for (const std::string& frame : server->received()) {
                Record r = engine::parse_record(frame).value_or(Record::object());
                if (rec::s(r, "type") == "ping" && rec::i(r, "t") == -mark) seen = true;
                if (rec::s(r, "type") == type) out.push_back(r);
            }
            return seen;
        });
        return out;
    }

    // --- the pointer, at world points ---
    InputEvent push(InputEvent e) {
        tree->push_input(e);
        return e;
    }
    bool click(Vec2 at, MouseButton b = MouseButton::Left) {
        const bool taken = push(InputEvent::mouse_button(at, b, true)).handled;
        push(InputEvent::mouse_button(at, b, false));
        return taken;
    }
    bool touch(Vec2 at, bool down, int finger = 0) {
        return push(InputEvent::touch(at, finger, down)).handled;
    }

    // --- what was said ---
    std::vector<std::string> battle_log;
    void listen_to_battle_log() {
        vandor::events().battle_log_message.connect(
            *world, [this](const std::string& l) { battle_log.push_back(l); });
    }

    // --- screenshots ---
    engine::Camera2D* camera_at(Vec2 centre, float zoom = 4.5f) {
        auto* cam = world->add<engine::Camera2D>("Camera");
        cam->set_zoom({ zoom, zoom });
        cam->set_position(centre);
        cam->make_current();
        return cam;
    }
    // Draws a frame of 640 x 360, saves it and checks it holds a picture of many colours.
    void shoot(const std::string& name) {
        if (!renderer) {
            renderer = engine::Renderer::create_headless(640, 360);
            ASSERT_NE(renderer, nullptr);
            engine::viewport().set_pixel_size({ 640, 360 });
        }
        frame();
        renderer->draw_frame(*tree);
        EXPECT_GT(save_screenshot(*renderer, name, 3), 20u) << name << " looks blank";
    }

    std::unique_ptr<testkit::WsTestServer> server;
    std::unique_ptr<engine::Renderer> renderer;

private:
    int64_t _marks { 0 };
};

} // namespace entity_test
