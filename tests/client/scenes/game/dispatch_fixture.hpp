#pragma once
// A game controller under test that has entered a streamed world floor: the world fixture's
// content and clock, a "Game" scene made from a world_enter record, and what the dispatch says
// back through the event bus (battle-log lines, chat lines, signals) recorded for assertions.
// Messages go in through the controller's one entry point.

#include "client/scenes/game/game.hpp"
#include "client/scenes/ui/hud/game_ui.hpp"
#include "client/scenes/world/entities/enemy.hpp"
#include "client/scenes/world/entities/player.hpp"
#include "client/scenes/world/entities/remote_player.hpp"
#include "client/scenes/world/world_fixture.hpp"
#include "client/services/named_values.hpp"
#include "support/game_probe.hpp"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace dispatch_test {

using engine::Record;
using engine::Vec2i;
namespace rec = engine::rec;

inline constexpr int OWN_ID = 7;
inline constexpr Vec2i ENTRY { 40, 40 };

class DispatchFixture : public world_test::WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        enter();
    }
    void TearDown() override { WorldFixture::TearDown(); }

    // The record the controller enters with; tests may change it before restart().
    Record world_enter = Record {
        { "your_id", OWN_ID }, { "name", "Eu" },       { "class", "knight" },          { "level", 3 },
        { "gold", 100 },       { "world_x", ENTRY.x }, { "world_y", ENTRY.y },         { "floor", 0 },
        { "max_hp", 200 },     { "max_mp", 80 },       { "backpack", Record::array() }
    };

    // `before_first_frame` plays the server between the controller's start and its first frame,
    // while no world exists yet.
    void enter(const std::function<void()>& before_first_frame = {}) {
        vandor::NamedValues(*tree).set(vandor::named::net_world_enter, world_enter);
        tree->set_current_scene(vandor::make_game_scene());
        game = dynamic_cast<vandor::Game*>(tree->current_scene());
        ASSERT_NE(game, nullptr);
        if (before_first_frame) before_first_frame();
        // The entry waits for the minimap's preload, at most its deadline.
        for (int i = 0;
             i < 2000 && !(vandor::GameProbe::world_ready(*game) && !vandor::GameProbe::loading_shown(*game));
             ++i)
            frame();
        ASSERT_TRUE(vandor::GameProbe::world_ready(*game));
        ASSERT_NE(player(), nullptr);
        listen();
    }
    // A new controller on a new world (for a test that must leave or rebuild the screen).
    void restart(const std::function<void()>& before_first_frame = {}) {
        sink = std::make_unique<engine::Lifetime>();
        tree->set_current_scene(std::make_unique<engine::Node>("Empty"));
        frame();
        enter(before_first_frame);
    }

    void listen() {
        sink = std::make_unique<engine::Lifetime>();
        lines.clear();
        chat.clear();
        floats.clear();
        vandor::Events& ev = events();
        ev.battle_log_message.connect(*sink, [this](const std::string& l) { lines.push_back(l); });
        ev.chat_channel_message.connect(
            *sink, [this](const std::string& k, const std::string& l) { chat.emplace_back(k, l); });
        ev.damage_float_spawned.connect(*sink,
                                        [this](engine::Vec2 at, const std::string& text, engine::Color c) {
                                            floats.push_back({ at, text, c });
                                        });
    }

    static vandor::Events& events() { return vandor::events(); }

    void send(const Record& msg) { vandor::GameProbe::on_net_message(*game, msg); }
    void send(const std::string& type, Record fields = Record::object()) {
        fields["type"] = type;
        send(fields);
    }

    vandor::World* w() const { return game->world(); }
    vandor::Player* player() const { return vandor::GameProbe::get_player(*game); }
    vandor::RemotePlayer* remote(int id) const { return w() ? w()->get_remote_player(id) : nullptr; }
    vandor::Enemy* monster(int id) const { return w() ? w()->get_server_monster(id) : nullptr; }

    void spawn_remote(int id, const std::string& name = "Outro", Vec2i at = { 42, 40 }) {
        send("player_spawn", { { "id", id },
                               { "name", name },
                               { "class", "paladin" },
                               { "x", at.x },
                               { "y", at.y },
                               { "hp", 90 },
                               { "max_hp", 100 } });
    }
    void spawn_monster(int id, const std::string& type = "rat", Vec2i at = { 44, 40 }) {
        send("monster_spawn", { { "id", id },
                                { "mtype", type },
                                { "x", at.x },
                                { "y", at.y },
                                { "hp", 30 },
                                { "max_hp", 30 } });
    }

    // Chunk (1, 1) of the floor, one passable tile id throughout: the tiles 32..63 around the entry.
    void load_entry_chunk() {
        send(chunk(1, 1, 0).to_record());
        frame();
    }

    std::string last_line() const { return lines.empty() ? std::string() : lines.back(); }
    bool logged(const std::string& line) const {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    struct Float {
        engine::Vec2 at;
        std::string text;
        engine::Color color;
    };

    vandor::Game* game { nullptr };
    // What the recorders are bound to; a new one drops every earlier recorder.
    std::unique_ptr<engine::Lifetime> sink = std::make_unique<engine::Lifetime>();
    engine::log::Capture log_capture;
    std::vector<std::string> lines;
    std::vector<std::pair<std::string, std::string>> chat;
    std::vector<Float> floats;
};

} // namespace dispatch_test
