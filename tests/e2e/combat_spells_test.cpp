// End to end: a sorcerer's first spells against the stand-in server. Outside the town, beside a
// rat, the client casts a fire ball at it and then heals itself; the server takes both casts
// (no refusal, no mana correction), the rat is hurt by the server's reckoning, and the mana goes
// down by each spell's cost on the client and in the server's world.
#include "client/scenes/game/game.hpp"
#include "client/scenes/world/entities/player.hpp"
#include "client/services/network_manager.hpp"
#include "engine/platform/window.hpp"
#include "support/fight_on_server.hpp"
#include "support/game_probe.hpp"
#include "support/player_probe.hpp"
#include "support/walk_on_server.hpp"

#include <gtest/gtest.h>

using namespace vandor;
using engine::Record;
using testkit::RunningApp;
namespace rec = engine::rec;

TEST(EndToEndCombat, AnOffensiveSpellAndAHealAreTakenByTheServerAndCostManaOnBothSides) {
    testkit::ServerFixture server;
    ASSERT_TRUE(server.start());
    // Level 3: the heal is learnt at 3.
    const auto at = testkit::seed_character_at_the_town_exit(server, "feiticeira", "chama-e-cura",
                                                             "Feiticeira", "sorcerer", 3);
    const int id = at.id;
    ASSERT_GT(id, 0);
    const auto rat_at = at.beside;

    testkit::TempDir user;
    {
        RunningApp run;
        ASSERT_NO_FATAL_FAILURE(run.enter_game(server, user, "feiticeira", "chama-e-cura"));
        Game* g = run.scene<Game>();
        World* w = g->world();
        Player* p = vandor::GameProbe::get_player(*g);
        ASSERT_EQ(p->player_level, 3);
        std::vector<Record> seen;
        engine::Lifetime life;
        net().message_received.connect(life, [&](const Record& m) { seen.push_back(m); });
        testkit::route_position_answers(life, g);
        auto count = [&](const std::string& type) {
            return std::count_if(seen.begin(), seen.end(),
                                 [&](const Record& m) { return rec::s(m, "type") == type; });
        };
        auto server_mp = [&] {
            return testkit::read_in_world<int64_t>(server, id, [](auto& pl) { return pl.mp; });
        };

        const int64_t rat = worldnet::spawn_monster(server, "rat", rat_at.first, rat_at.second);
        ASSERT_NE(rat, 0);
        ASSERT_TRUE(
            run.run_until_in_real_time([&] { return testkit::shown_enemy(w, rat) != nullptr; }, 10.0));
        PlayerProbe::set_target(*p, testkit::shown_enemy(w, rat));
        struct Cast {
            const char* key;
            int cost;
        };
        for (const Cast c : { Cast { "bola_de_fogo", 12 }, Cast { "cura_energetica", 25 } }) {
            SCOPED_TRACE(c.key);
            const int client_before = p->player_mp;
            const int64_t server_before = server_mp().value_or(-1);
            vandor::PlayerProbe::cast_spell(*p, c.key);
            EXPECT_EQ(p->player_mp, client_before - c.cost) << "the client pays at once";
            ASSERT_TRUE(
                run.run_until_in_real_time([&] { return server_mp().value_or(0) < server_before; }, 5.0))
                << "the server takes the cast and its mana";
            EXPECT_LE(*server_mp(), server_before - c.cost + 2)
                << "the spell's cost, give or take a tick of regeneration";
            // Past both global cooldowns (the client's and the server's clock) before the next cast.
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1300);
            // On a busy machine frames fall behind the wall, so the game's own clock is awaited too.
            run.run_until_in_real_time(
                [&] {
                    return std::chrono::steady_clock::now() >= until && PlayerProbe::global_spell_cd(*p) <= 0;
                },
                5.0);
        }
        EXPECT_EQ(count("mp_correction"), 0) << "no cast was refused";
        const bool rat_hurt = std::any_of(seen.begin(), seen.end(), [&](const Record& m) {
            return (rec::s(m, "type") == "monster_hp" && rec::i(m, "id") == rat && rec::i(m, "dmg") > 0 &&
                    rec::i(m, "attacker") == id) ||
                   (rec::s(m, "type") == "monster_die" && rec::i(m, "id") == rat);
        });
        EXPECT_TRUE(rat_hurt) << "the fire ball hurt the rat";
        EXPECT_LT(p->player_mp, p->player_max_mp);
        ASSERT_TRUE(run.close_window());
    }
    engine::window::reset();
}
