// End to end: what the character earns outlives the client. A kill quest half done, a level gained
// by a large experience gain and the gold of the quest reach the stand-in server in the
// character's save; a second client, started afresh, gets them back in world_enter and counts on
// from where the first stopped.
#include "client/scenes/entities/player.hpp"
#include "client/scenes/game/game.hpp"
#include "engine/platform/window.hpp"
#include "support/running_app.hpp"

#include <gtest/gtest.h>

using namespace vandor;
using engine::Record;
using engine::Vec2i;
using testkit::RunningApp;
namespace rec = engine::rec;

namespace {

constexpr Vec2i TEMPLE { 280, 251 };

Record rat_quest() {
    return Record { { "id", "ratos_do_porao" }, { "title", "Ratos do porão" }, { "quest_type", "kill" },
                    { "target_type", "rat" },   { "target_name", "Rato" },        { "kills_needed", 5 },
                    { "reward_gold", 40 },      { "reward_xp", 100 } };
}

} // namespace

TEST(EndToEndPlayer, QuestProgressAndLevelsSurviveARestartOfTheClient) {
    testkit::ServerFixture server;
    ASSERT_TRUE(server.start());
    ASSERT_GT(testkit::seed_character_on_the_surface(server.url(), "cacadora", "ratos-no-porao", "Cacadora",
                                                     "knight", TEMPLE),
              0);
    testkit::TempDir user;
    int level = 0;
    {
        RunningApp run;
        ASSERT_TRUE(run.start(server.url(), user.path()));
        run.log_in_and_play("cacadora", "ratos-no-porao");
        Player* p = run.scene<Game>()->_get_player();
        ASSERT_NE(p, nullptr);
        p->_on_quest_offered(rat_quest());
        p->_on_quest_kill("rat");
        p->_on_quest_kill("rat");
        // Levels 2 to 4 at once: each is announced and saved, the last save holds the quest.
        p->gain_xp(500 + 1000 + 1500);
        level = p->player_level;
        ASSERT_EQ(level, 4);
        engine::window::handle_close_request();
        ASSERT_TRUE(run.run_until([&] { return run.tree().quit_requested(); }, 5.0));
    }
    engine::window::reset();

    RunningApp run;
    ASSERT_TRUE(run.start(server.url(), user.path()));
    run.log_in_and_play("cacadora", "ratos-no-porao");
    Player* p = run.scene<Game>()->_get_player();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->player_level, level);
    ASSERT_TRUE(p->_active_quests.contains("ratos_do_porao"));
    EXPECT_EQ(rec::i(rec::obj(p->_active_quests, "ratos_do_porao"), "progress"), 2);
    const int64_t gold = p->player_gold;
    for (int i = 0; i < 3; ++i)
        p->_on_quest_kill("rat");
    EXPECT_FALSE(p->_active_quests.contains("ratos_do_porao")) << "the fifth kill completes it";
    EXPECT_EQ(p->player_gold, gold + 40);
    engine::window::handle_close_request();
    ASSERT_TRUE(run.run_until([&] { return run.tree().quit_requested(); }, 5.0));
    engine::window::reset();
}
