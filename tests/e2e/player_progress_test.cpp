// End to end: what the character earns outlives the client, and only what it really earned. A
// kill quest of the sage's table is taken and half done with real kills on the stand-in server;
// a second client, started afresh, gets the progress back in world_enter, finishes the quest and
// is paid; the server's record holds the same gold, experience and level. Kills the client only
// claims count for nothing.
#include "client/scenes/game/game.hpp"
#include "client/scenes/world/entities/player.hpp"
#include "client/services/game_data.hpp"
#include "client/services/services.hpp"
#include "engine/platform/window.hpp"
#include "support/fight_on_server.hpp"
#include "support/game_probe.hpp"
#include "support/player_probe.hpp"
#include "support/walk_on_server.hpp"

#include <gtest/gtest.h>

using namespace vandor;
using engine::Record;
using testkit::RunningApp;
using namespace std::chrono_literals;
namespace rec = engine::rec;

namespace {

constexpr const char* QUEST = "cacada_ao_dragao"; // five dragons

// The quest as the sage's dialog hands it over: its record in the NPC table.
Record sage_quest() {
    for (const Record& q : rec::list(game_data().npc("velho_sabio"), "quests"))
        if (rec::s(q, "id") == QUEST) return q;
    ADD_FAILURE() << "the sage has no quest " << QUEST;
    return Record::object();
}

// A dragon that falls at the first blow and does not fight back: the fight is not under test.
const vandor::MonsterConfig* weak_dragon() {
    static vandor::MonsterConfig copy = [] {
        vandor::MonsterConfig c = *worldnet::content().monster("dragon");
        c.health = 1;
        c.damage_min = c.damage_max = 0;
        c.ranged = false;
        c.fire_range = 0.0;
        c.loot_table.clear();
        return c;
    }();
    return &copy;
}

int64_t progress(Player& p) { return rec::i(rec::obj(PlayerProbe::active_quests(p), QUEST), "progress", -1); }

// Spawns a dragon beside the player and strikes it until it dies.
void kill_a_dragon(RunningApp& run, testkit::ServerFixture& server, std::pair<int, int> at) {
    Game* g = run.scene<Game>();
    World* w = g->world();
    const int64_t id = testkit::spawn_on_surface(server, weak_dragon(), at.first, at.second);
    ASSERT_NE(id, 0);
    ASSERT_TRUE(run.run_until_in_real_time([&] { return testkit::shown_enemy(w, id) != nullptr; }, 10.0));
    vandor::PlayerProbe::on_enemy_targeted(*vandor::GameProbe::get_player(*g), testkit::shown_enemy(w, id));
    ASSERT_TRUE(run.run_until_in_real_time([&] { return testkit::shown_enemy(w, id) == nullptr; }, 20.0));
}

// A fresh client logged in and playing, its position answers routed; null when it is not.
Player* enter_the_game(RunningApp& run, engine::Lifetime& life, testkit::ServerFixture& server,
                       testkit::TempDir& user) {
    run.enter_game(server, user, "cacadora", "ratos-no-porao");
    if (::testing::Test::HasFatalFailure()) return nullptr;
    Game* g = run.scene<Game>();
    if (!g) return nullptr;
    testkit::route_position_answers(life, g);
    return vandor::GameProbe::get_player(*g);
}

void close(RunningApp& run) { ASSERT_TRUE(run.close_window()); }

} // namespace

TEST(EndToEndPlayer, QuestProgressSurvivesARestartAndOnlyRealKillsArePaid) {
    testkit::ServerFixture server;
    ASSERT_TRUE(server.start());
    const auto at =
        testkit::seed_character_at_the_town_exit(server, "cacadora", "ratos-no-porao", "Cacadora", "knight");
    ASSERT_GT(at.id, 0);
    testkit::TempDir user;
    {
        RunningApp run;
        engine::Lifetime life;
        Player* p = enter_the_game(run, life, server, user);
        ASSERT_NE(p, nullptr);
        PlayerProbe::on_quest_offered(*p, sage_quest());
        PlayerProbe::on_quest_kill(*p, "dragon"); // claimed, never seen by the server
        ASSERT_EQ(progress(*p), 1);
        for (int i = 0; i < 2; ++i)
            kill_a_dragon(run, server, at.beside);
        ASSERT_TRUE(run.run_until_in_real_time([&] { return progress(*p) == 3; }, 5.0)) << progress(*p);
        close(run);
    }
    engine::window::reset();

    int64_t gold = 0, xp = 0, level = 0;
    {
        RunningApp run;
        engine::Lifetime life;
        Player* p = enter_the_game(run, life, server, user);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(progress(*p), 2) << "the server counts the two dragons it saw die";
        const int64_t gold_before = p->player_gold;
        kill_a_dragon(run, server, at.beside);
        kill_a_dragon(run, server, at.beside);
        ASSERT_EQ(progress(*p), 4);
        kill_a_dragon(run, server, at.beside);
        ASSERT_TRUE(
            run.run_until_in_real_time([&] { return !PlayerProbe::active_quests(*p).contains(QUEST); }, 5.0))
            << "the fifth dragon completes it";
        EXPECT_GE(p->player_gold, gold_before + 10000);
        gold = p->player_gold;
        xp = p->player_xp;
        level = p->player_level;
        EXPECT_GT(level, 5) << "fifty thousand points of the quest";
        close(run);
    }
    engine::window::reset();

    testkit::WsTestClient c;
    ASSERT_TRUE(c.connect(server.url()));
    ASSERT_TRUE(testkit::login(c, "cacadora", "ratos-no-porao").ok);
    c.send(Record { { "type", "char_select" }, { "character_id", at.id } });
    auto we = c.recv_type("world_enter", 5s);
    ASSERT_TRUE(we);
    EXPECT_EQ(rec::i(*we, "gold"), gold);
    EXPECT_EQ(rec::i(*we, "xp"), xp);
    EXPECT_EQ(rec::i(*we, "level"), level);
    EXPECT_FALSE(rec::obj(*we, "quests").contains(QUEST));
    c.close();
}
