// The hand-over from character selection to the game screen: what the server sends right behind
// world_enter, in the same poll, is the game's and must reach it.
#include "client/net/account_messages.hpp"
#include "client/scenes/class_select/class_select.hpp"
#include "client/scenes/game/game.hpp"
#include "client/services/events.hpp"
#include "support/net_ws_server.hpp"
#include "support/screen_harness.hpp"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

using namespace vandor;
using engine::Record;
using testkit::WsTestServer;

namespace {

const Record WORLD_ENTER { { "type", "world_enter" },   { "your_id", 7 },
                           { "name", "Aria" },          { "class", "knight" },
                           { "map_id", "mapa_vandor" }, { "pos", { { "x", 15 }, { "y", 18 } } },
                           { "inventory_weight", 5 },   { "capacity", 100 } };
const Record WEIGHT { { "type", "inventory_weight" }, { "current", 37 }, { "max", 450 } };
const Record EQUIP_STATS { { "type", "equip_stats_update" }, { "armor", 12 }, { "weapon_dmg", 9 } };

// A server that answers char_select with world_enter and, in the same write, what follows it.
WsTestServer::Options answers_char_select(std::vector<Record> after) {
    WsTestServer::Options o;
    o.frames_in_one_write = true;
    o.on_message = [after](const std::string& frame) {
        if (frame.find("\"char_select\"") == std::string::npos) return WsTestServer::Reply {};
        std::vector<std::string> out { engine::to_json(WORLD_ENTER) };
        for (const Record& r : after)
            out.push_back(engine::to_json(r));
        return WsTestServer::Reply::send(out);
    };
    return o;
}

struct Handover : ::testing::Test {
    std::unique_ptr<screens::ScreenHarness> h = std::make_unique<screens::ScreenHarness>();

    // Selects the character; the answer waits in the transport, to be handed on in one poll.
    void select_with_answer_waiting(const WsTestServer& server, int frames_waiting) {
        h->open(make_class_select());
        net().connect_to_server(server.url());
        ASSERT_TRUE(h->run_until([] { return net().is_connected_to_server(); }));
        net().send(msg::char_select(7));
        // Polled without a frame, so nothing is handed on yet.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (net().waiting_frames() < frames_waiting && std::chrono::steady_clock::now() < deadline) {
            net().flush();
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        ASSERT_EQ(net().waiting_frames(), frames_waiting);
    }
};

} // namespace

TEST_F(Handover, MessagesInThePollOfWorldEnterReachTheGameScreen) {
    WsTestServer server(answers_char_select({ WEIGHT, EQUIP_STATS }));
    select_with_answer_waiting(server, 3);
    h->frame(); // the one poll: world_enter, then the two behind it
    ASSERT_NE(h->scene_as<Game>(), nullptr);
    h->frames(2);
    // The record's weight was read on entry; the later message has the last word.
    EXPECT_EQ(events().inventory_weight, 37);
    EXPECT_EQ(events().inventory_capacity, 450);
    EXPECT_EQ(engine::rec::i(events().equip_stats, "armor", -1), 12);
    EXPECT_EQ(engine::rec::i(events().equip_stats, "weapon_dmg", -1), 9);
}
