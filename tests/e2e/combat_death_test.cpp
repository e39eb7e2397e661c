// End to end: dying to monsters and coming back. A badly hurt knight stands outside the town
// beside two rats; their bites, reckoned by the server, kill it; the death screen shows, and its
// button brings the character back alive at the temple, on the client and in the server's world.
#include "client/scenes/game/game.hpp"
#include "client/scenes/ui/hud/death_screen.hpp"
#include "client/scenes/world/entities/player.hpp"
#include "engine/platform/window.hpp"
#include "support/fight_on_server.hpp"
#include "support/game_probe.hpp"
#include "support/walk_on_server.hpp"

#include <gtest/gtest.h>

using namespace vandor;
using testkit::RunningApp;

TEST(EndToEndCombat, KilledByMonstersThePlayerRespawnsAliveAtTheTemple) {
    testkit::ServerFixture server;
    ASSERT_TRUE(server.start());
    const auto at =
        testkit::seed_character_at_the_town_exit(server, "azarada", "mordida-de-rato", "Azarada", "knight");
    const int id = at.id;
    ASSERT_GT(id, 0);
    const testkit::TownExit exit = at.exit;
    const auto rat_at = at.beside;
    const auto other_rat_at = testkit::free_outside_next_to(exit.outside, rat_at);

    testkit::TempDir user;
    {
        RunningApp run;
        ASSERT_NO_FATAL_FAILURE(run.enter_game(server, user, "azarada", "mordida-de-rato"));
        engine::Lifetime life;
        testkit::route_position_answers(life, run.scene<Game>());
        auto player = [&] {
            return run.scene<Game>() ? vandor::GameProbe::get_player(*run.scene<Game>()) : nullptr;
        };
        auto death_screen = [&] { return run.named<DeathScreen>("DeathScreen"); };

        // A few hit points left: the first bites are fatal.
        ASSERT_TRUE(testkit::read_in_world<bool>(server, id, [](auto& pl) {
            pl.hp = 4;
            return true;
        }));
        ASSERT_NE(worldnet::spawn_monster(server, "rat", rat_at.first, rat_at.second), 0);
        ASSERT_NE(worldnet::spawn_monster(server, "rat", other_rat_at.first, other_rat_at.second), 0);
        ASSERT_TRUE(run.run_until_in_real_time([&] { return death_screen() != nullptr; }, 15.0))
            << "the rats kill the player and the death screen shows";
        ASSERT_NE(player(), nullptr);
        EXPECT_TRUE(player()->is_dead);
        EXPECT_EQ(player()->player_hp, 0);
        EXPECT_TRUE(
            testkit::read_in_world<bool>(server, id, [](auto& pl) { return pl.dead; }).value_or(false));
        run.app->frame(1.0 / 60.0);
        screens::shoot_frame(*run.app->renderer(), run.tree(), "e2e_death_screen.png");

        auto* respawn = run.named<engine::Button>("RespawnButton");
        ASSERT_NE(respawn, nullptr);
        EXPECT_EQ(respawn->text(), "Renascer no Templo");
        run.click(respawn);
        using ServerSide = std::tuple<bool, int64_t, int, int>;
        auto server_side = [&] {
            return testkit::read_in_world<ServerSide>(server, id, [](auto& pl) {
                return ServerSide { pl.dead, pl.hp, pl.x, pl.y };
            });
        };
        // The client shows the temple at once; the server moves the character when the request
        // reaches its world.
        ASSERT_TRUE(run.run_until_in_real_time(
            [&] {
                Player* p = player();
                return p && !p->is_dead &&
                       p->grid_pos == engine::Vec2i(testkit::TEMPLE_X, testkit::TEMPLE_Y) &&
                       death_screen() == nullptr && server_side() && !std::get<0>(*server_side());
            },
            10.0))
            << "back at the temple, the death screen gone";
        Player* p = player();
        EXPECT_GT(p->player_hp, 0);
        EXPECT_EQ(p->player_hp, p->player_max_hp);
        EXPECT_EQ(server_side(),
                  ServerSide(false, int64_t(p->player_max_hp), testkit::TEMPLE_X, testkit::TEMPLE_Y));
        // A moment later the two still agree (no correction moves the player off the temple).
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(800);
        run.run_until_in_real_time([&] { return std::chrono::steady_clock::now() >= until; }, 2.0);
        EXPECT_EQ(player()->grid_pos, engine::Vec2i(testkit::TEMPLE_X, testkit::TEMPLE_Y));
        EXPECT_FALSE(player()->is_dead);
        screens::shoot_frame(*run.app->renderer(), run.tree(), "e2e_respawned_at_temple.png");
        ASSERT_TRUE(run.close_window());
    }
    engine::window::reset();
}
