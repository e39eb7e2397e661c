// End to end: the player's first fight. A character stands just outside the town on the way out
// of the temple, a rat beside it; the client targets it and strikes until the server reports it
// dead. Its experience and gold reach the client, its tail lies where it died, and what the
// client counts is what the server hands back at the next world_enter.
#include "client/scenes/game/game.hpp"
#include "client/scenes/world/entities/enemy.hpp"
#include "client/scenes/world/entities/ground_item.hpp"
#include "client/scenes/world/entities/player.hpp"
#include "client/services/network_manager.hpp"
#include "engine/platform/window.hpp"
#include "support/fight_on_server.hpp"
#include "support/game_probe.hpp"
#include "support/player_probe.hpp"
#include "support/tree_query.hpp"
#include "support/walk_on_server.hpp"
#include "support/world_probe.hpp"

#include <gtest/gtest.h>

using namespace vandor;
using engine::Record;
using testkit::RunningApp;
using namespace std::chrono_literals;
namespace rec = engine::rec;

namespace {

// A rat whose loot always falls (the dice of the real one would make the loot a matter of luck).
const vandor::MonsterConfig* sure_loot_rat(const vandor::MonsterConfig& rat) {
    static vandor::MonsterConfig copy = [&] {
        vandor::MonsterConfig c = rat;
        for (auto& l : c.loot_table)
            l.chance = l.item["name"] == "Cauda de Rato" ? 1.0 : 0.0;
        return c;
    }();
    return &copy;
}

int64_t spawn_rat(testkit::ServerFixture& fx, int x, int y) {
    const auto* rat = worldnet::content().monster("rat");
    return rat ? testkit::spawn_on_surface(fx, sure_loot_rat(*rat), x, y) : 0;
}

GroundItem* item_on_ground(World* w, const std::string& name) {
    return testkit::first_child<GroundItem>(WorldProbe(w).ground_items_node(), [&](GroundItem* g) {
        return rec::s(g->item_data, "name") == name;
    });
}

} // namespace

TEST(EndToEndCombat, APlayerKillsAMonsterAtTheTownExitAndKeepsItsSpoils) {
    testkit::ServerFixture server;
    ASSERT_TRUE(server.start());
    const auto at =
        testkit::seed_character_at_the_town_exit(server, "lutadora", "primeira-luta", "Lutadora", "knight");
    const int id = at.id;
    ASSERT_GT(id, 0);
    const testkit::TownExit exit = at.exit;
    const auto rat_at = at.beside;

    testkit::TempDir user;
    int64_t xp = 0, gold = 0;
    {
        RunningApp run;
        ASSERT_NO_FATAL_FAILURE(run.enter_game(server, user, "lutadora", "primeira-luta"));
        Game* g = run.scene<Game>();
        World* w = g->world();
        Player* p = vandor::GameProbe::get_player(*g);
        ASSERT_EQ(p->grid_pos, engine::Vec2i(exit.outside.first, exit.outside.second));
        std::vector<std::string> seen;
        engine::Lifetime life;
        net().message_received.connect(life, [&](const Record& m) { seen.push_back(rec::s(m, "type")); });
        testkit::route_position_answers(life, g);
        const int64_t xp_before = p->player_xp, gold_before = p->player_gold;

        const int64_t rat = spawn_rat(server, rat_at.first, rat_at.second);
        ASSERT_NE(rat, 0);
        ASSERT_TRUE(run.run_until_in_real_time([&] { return testkit::shown_enemy(w, rat) != nullptr; }, 10.0))
            << "the rat is shown";
        PlayerProbe::on_enemy_targeted(*p, testkit::shown_enemy(w, rat));
        ASSERT_TRUE(run.run_until_in_real_time([&] { return testkit::shown_enemy(w, rat) == nullptr; }, 20.0))
            << "the player strikes until the rat dies";
        EXPECT_NE(std::find(seen.begin(), seen.end(), "monster_die"), seen.end());
        ASSERT_TRUE(run.run_until_in_real_time([&] { return p->player_xp > xp_before; }, 5.0))
            << "experience comes";
        EXPECT_EQ(p->player_xp - xp_before, 34) << "a rat's worth";
        EXPECT_GE(p->player_gold - gold_before, 1);
        EXPECT_LE(p->player_gold - gold_before, 7);
        ASSERT_TRUE(
            run.run_until_in_real_time([&] { return item_on_ground(w, "Cauda de Rato") != nullptr; }, 5.0))
            << "the rat's tail lies on the ground";
        EXPECT_LE(std::max(std::abs(item_on_ground(w, "Cauda de Rato")->grid_pos().x - p->grid_pos.x),
                           std::abs(item_on_ground(w, "Cauda de Rato")->grid_pos().y - p->grid_pos.y)),
                  2);
        xp = p->player_xp;
        gold = p->player_gold;
        ASSERT_TRUE(run.close_window());
    }
    engine::window::reset();

    testkit::WsTestClient c;
    ASSERT_TRUE(c.connect(server.url()));
    ASSERT_TRUE(testkit::login(c, "lutadora", "primeira-luta").ok);
    c.send(Record { { "type", "char_select" }, { "character_id", id } });
    auto we = c.recv_type("world_enter", 5s);
    ASSERT_TRUE(we);
    EXPECT_EQ(rec::i(*we, "xp"), xp);
    EXPECT_EQ(rec::i(*we, "gold"), gold);
    c.close();
}
