#pragma once
// The interface layer on its own over the shipped content: a headless tree on an 800x600 viewport
// with a GameUI under the root, the global services attached (so the transport is polled each
// frame), a loopback stand-in server that only records what the client sends, a stand-in for the
// local player's key handling below the layer, and the player's hands (keys, clicks, typing).

#include "client/first_scene.hpp"
#include "client/scenes/ui/chat/chat_tabs.hpp"
#include "client/scenes/ui/hud/game_ui.hpp"
#include "client/scenes/ui/window_scene_fixture.hpp"
#include "client/services/game_data.hpp"
#include "client/services/network_manager.hpp"
#include "engine/core/lifetime.hpp"
#include "engine/ui/line_edit.hpp"
#include "support/net_wait.hpp"
#include "support/net_ws_server.hpp"

#include <SDL2/SDL_keycode.h>

namespace game_ui_test {

using engine::InputEvent;
using engine::Record;
namespace rec = engine::rec;

// Counts the key presses that reach it: what the local player's key handling would see.
class KeySink : public engine::Node {
public:
    KeySink()
        : Node("KeySink") {}
    std::vector<int32_t> keys;

protected:
    void unhandled_input(InputEvent& e) override {
        if (e.type == InputEvent::Type::Key && e.pressed) keys.push_back(e.keycode);
    }
};

inline testkit::WsTestServer::Options silent_server() {
    testkit::WsTestServer::Options o;
    o.on_message = [](const std::string&) { return testkit::WsTestServer::Reply {}; };
    return o;
}

class GameUIScene : public settings_ui_test::WindowScene {
protected:
    void SetUp() override {
        WindowScene::SetUp();
        vandor::game_data().load();
        vandor::Services::attach(*tree);
        vandor::register_screens();
        // The player's handling sits below the layer in drawing order, so it hears keys after it.
        sink_node = tree->root().add<KeySink>();
        ui = tree->root().add<vandor::GameUI>();
        frame();
        listen();
        // What the player's loading announces first; the spell book needs a class.
        if (announce_class) vandor::events().player_class_changed.emit("knight", 3);
    }
    void TearDown() override {
        if (vandor::net().is_connected_to_server()) vandor::net().disconnect_from_server();
        sink.reset();
        WindowScene::TearDown();
    }
    // A new layer in place of the old (as a new world makes).
    void rebuild() {
        ui->queue_free();
        frame();
        ui = tree->root().add<vandor::GameUI>();
        frame();
        if (announce_class) vandor::events().player_class_changed.emit("knight", 3);
    }

    void listen() {
        sink = std::make_unique<engine::Lifetime>();
        vandor::Events& ev = vandor::events();
        ev.battle_log_message.connect(*sink, [this](const std::string& l) { log.push_back(l); });
        ev.chat_channel_message.connect(
            *sink, [this](const std::string& k, const std::string& l) { chat.emplace_back(k, l); });
    }

    // --- the chat ---
    engine::LineEdit* input() const { return ui->chat_input(); }
    vandor::ChatTabs* tabs() const { return ui->chat_tabs(); }
    void type_line(const std::string& text) {
        if (!ui->chat_open()) key(SDLK_RETURN);
        input()->set_text(text);
        key(SDLK_RETURN);
        frame();
    }

    // --- the fake server ---
    void connect() {
        vandor::net().connect_to_server(server.url());
        ASSERT_TRUE(testkit::wait_until([&] {
            tree->step(0);
            return vandor::net().is_connected_to_server();
        }));
    }
    std::vector<Record> sent(const std::string& type = "") const {
        std::vector<Record> out;
        for (const std::string& f : server.received())
            if (auto r = engine::parse_record(f); r && rec::s(*r, "type") != "ping")
                if (type.empty() || rec::s(*r, "type") == type) out.push_back(*r);
        return out;
    }
    // Sends a marker and waits for it: everything sent before it has arrived.
    void flush_sent() {
        vandor::net().send(Record { { "type", "zz_marker" } });
        const size_t want = ++_markers;
        ASSERT_TRUE(testkit::wait_until([&] {
            tree->step(0);
            return sent("zz_marker").size() >= want;
        }));
    }
    // Sent messages other than the markers.
    std::vector<Record> sent_game() const {
        std::vector<Record> out;
        for (const Record& r : sent())
            if (rec::s(r, "type") != "zz_marker") out.push_back(r);
        return out;
    }

    bool announce_class { true };
    testkit::WsTestServer server { silent_server() };
    vandor::GameUI* ui { nullptr };
    KeySink* sink_node { nullptr };
    std::unique_ptr<engine::Lifetime> sink;
    std::vector<std::string> log;
    std::vector<std::pair<std::string, std::string>> chat;

private:
    size_t _markers { 0 };
};

} // namespace game_ui_test
