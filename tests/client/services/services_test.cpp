/*
 * Exercises the global services together: settings read at creation, services made on first use,
 * and a node in the scene tree whose steps drive the network and the music. The fixture resets the
 * globals around each test, so a settings file has to be written before the first service is
 * touched. A time scale of zero separates what follows game time, the pings, from what keeps
 * running, the music fades.
 */
#include "client/services/events.hpp"
#include "client/services/game_data.hpp"
#include "client/services/game_settings.hpp"
#include "client/services/network_manager.hpp"
#include "client/services/services.hpp"
#include "client/services/sound_manager.hpp"
#include "engine/audio/music_player.hpp"
#include "engine/core/lifetime.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/input/keys.hpp"
#include "engine/platform/window.hpp"
#include "services_fixture.hpp"
#include "support/net_wait.hpp"
#include "support/net_ws_server.hpp"

#include <gtest/gtest.h>

namespace vandor {
namespace {

using engine::Record;

class ServicesTest : public ServicesFixture {};

TEST_F(ServicesTest, CreateReadsAndAppliesTheSettingsAndResetGivesFreshServices) {
    put(user() / "settings.json", R"({"ui":{"ui_scale":1.25},"keys":{"attrs":1}})");
    Services::create();
    EXPECT_FLOAT_EQ(engine::window::content_scale(), 1.25f);
    EXPECT_EQ(settings().key("attrs"), 1);

    // The settings raise their signals on the global bus.
    engine::Lifetime owner;
    double got = 0;
    events().hotbar_scale_changed.connect(owner, [&](double v) { got = v; });
    // The signal carries the limited value, not the argument: 0.5 goes in and 0.8 comes out.
    settings().set_hotbar_scale(0.5);
    EXPECT_EQ(got, 0.8);

    // Moved off its starting value of 1 so that the reset below is visible.
    events().attack_mode = 3;
    Services::reset_for_tests();
    EXPECT_EQ(events().attack_mode, 1);
    EXPECT_EQ(net().state(), NetworkManager::State::Closed);
    EXPECT_EQ(&net(), &net());
}

TEST_F(ServicesTest, AccessorsWorkWithoutCreate) {
    // Made on the spot, at its defaults (the user folder holds no settings file), and kept.
    GameSettings& made = settings();
    EXPECT_EQ(made.key("attack"), engine::keys::SPACE);
    EXPECT_EQ(&settings(), &made);
    EXPECT_EQ(sound().next_sfx_index(), 0);
    EXPECT_TRUE(game_data().monsters.is_object());
}

TEST_F(ServicesTest, TheServicesNodeRunsTheTransportOnGameTime) {
    testkit::WsTestServer server;
    engine::SceneTree tree;
    tree.set_current_scene(std::make_unique<engine::Node>("Screen"));
    Services::attach(tree);
    Services::attach(tree); // once only
    ASSERT_EQ(tree.root().child(0)->name(), "Services");
    // The screen and one services node; the second attach added nothing.
    EXPECT_EQ(tree.root().child_count(), 2u);

    engine::Lifetime owner;
    int opened = 0;
    net().connected.connect(owner, [&] { ++opened; });
    net().connect_to_server(server.url());
    ASSERT_TRUE(testkit::wait_until([&] {
        // A zero step still lets the transport work but adds no game time, so waiting cannot bring
        // a ping nearer.
        tree.step(0.0);
        return opened == 1;
    }));

    auto pings = [&] {
        int n = 0;
        for (const std::string& f : server.received())
            n += f.find("\"ping\"") != std::string::npos;
        return n;
    };
    tree.set_time_scale(0.0); // the death screen: time stands, no ping leaves
    // 30 steps of 0.5 make 15 seconds unscaled, but 0 seconds of game time.
    for (int i = 0; i < 30; ++i)
        tree.step(0.5);
    // Messages arrive in the order sent, so once the marker is there, a ping sent before it would
    // be there too. Without it, a count of 0 could just mean that nothing had arrived yet.
    net().send(Record { { "type", "marker" } });
    ASSERT_TRUE(testkit::wait_until([&] {
        tree.step(0.0);
        return !server.received().empty();
    }));
    EXPECT_EQ(pings(), 0);

    tree.set_time_scale(1.0);
    // 4 steps of 0.5 at scale 1 give 2 seconds of game time, enough for exactly one ping.
    for (int i = 0; i < 4; ++i)
        tree.step(0.5);
    ASSERT_TRUE(testkit::wait_until([&] {
        tree.step(0.0);
        return pings() == 1;
    }));
}

TEST_F(ServicesTest, MusicFadesGoOnWhileGameTimeStands) {
    put(content() / "assets/audio/music/theme.ogg", ogg());
    engine::SceneTree tree;
    Services::attach(tree);
    sound().play_music("theme", 1.0);
    ASSERT_TRUE(sound().music_player().playing());
    tree.set_time_scale(0.0);
    tree.step(0.5);
    // Half of a 1 second fade from -40 dB to 0 dB, although the time scale is 0.
    EXPECT_NEAR(sound().music_player().volume_db(), -20.0f, 1e-3);
}

} // namespace
} // namespace vandor
