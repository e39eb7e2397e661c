// End to end: the client application, headless, against the stand-in server on a real socket,
// from the login screen into the streamed world and out again. The character stands at the
// temple of the surface; the player logs in, selects it, stands among the chunks around it on
// floor 0 and the floor below (the frame is kept as a picture), closes the window, and on the
// next entry finds what was saved.
#include "client/net/game_messages.hpp"
#include "client/scenes/class_select/class_select.hpp"
#include "client/scenes/game/game.hpp"
#include "client/scenes/world/entities/player.hpp"
#include "common/chunk_codec.hpp"
#include "engine/platform/window.hpp"
#include "engine/render/renderer.hpp"
#include "support/game_probe.hpp"
#include "support/running_app.hpp"
#include "support/world_probe.hpp"
#include "support/world_view.hpp"

#include <gtest/gtest.h>

using namespace vandor;
using engine::Record;
using testkit::RunningApp;
using namespace std::chrono_literals;

namespace {

constexpr engine::Vec2i TEMPLE { 280, 251 };

int seed_character_at_the_temple(testkit::ServerFixture& server) {
    return testkit::seed_character_on_the_surface(server, "peregrina", "caminho-longo", "Peregrina",
                                                  "knight");
}

TEST(EndToEndGame, StandAtTheTempleAmongItsChunksQuitAndFindTheSaveOnTheNextEntry) {
    testkit::ServerFixture server;
    ASSERT_TRUE(server.start());
    const int id = seed_character_at_the_temple(server);
    ASSERT_GT(id, 0);
    testkit::TempDir user;
    {
        RunningApp run;
        ASSERT_NO_FATAL_FAILURE(run.enter_game(server, user, "peregrina", "caminho-longo"));
        Game* g = run.scene<Game>();
        ASSERT_TRUE(WorldProbe(g->world())._chunk_mode);
        EXPECT_EQ(WorldProbe(g->world())._current_world_floor(), 0);
        EXPECT_EQ(vandor::GameProbe::get_player(*g)->grid_pos, TEMPLE);
        // The server pushes the 50 chunks of both floors on arrival.
        ASSERT_TRUE(run.run_until_view_drawn());
        run.app->frame(1.0 / 60.0);
        screens::shoot_frame(*run.app->renderer(), run.tree(), "e2e_temple_floor0.png");

        // Gold and experience the server did not give are not kept.
        vandor::GameProbe::get_player(*g)->player_gold = 2468;
        vandor::GameProbe::get_player(*g)->player_xp = 135;
        ASSERT_TRUE(run.close_window());
        EXPECT_FALSE(net().is_connected_to_server());
    }
    engine::window::reset();
    {
        RunningApp run;
        ASSERT_NO_FATAL_FAILURE(run.enter_game(server, user, "peregrina", "caminho-longo"));
        Player* p = vandor::GameProbe::get_player(*run.scene<Game>());
        EXPECT_EQ(p->player_gold, 100);
        EXPECT_EQ(p->player_xp, 0);
        EXPECT_EQ(p->grid_pos, TEMPLE);
        EXPECT_EQ(run.scene<Game>()->world()->map_id, "world_floor0");
    }
    engine::window::reset();
}

} // namespace
