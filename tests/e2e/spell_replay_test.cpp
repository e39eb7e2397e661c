// End to end: another player's spell on this player's screen. The client application, headless,
// plays a new character against the stand-in server on a real socket; a second new character,
// played by a protocol client where new characters start, casts a heal and sends its zone_effect
// as the game's client does. The server relays it, and the application draws the heal once, at
// the centre of the tile where it shows the caster, and lets it go again.
#include "client/scenes/game/game.hpp"
#include "client/scenes/world/entities/remote_player.hpp"
#include "common/tile_rules.hpp"
#include "engine/platform/window.hpp"
#include "support/running_app.hpp"
#include "support/tree_query.hpp"

#include <gtest/gtest.h>

using namespace vandor;
using engine::Record;
using engine::Vec2i;
using testkit::RunningApp;
using namespace std::chrono_literals;

namespace {

// The effect nodes of that name anywhere under the world's Entities.
std::vector<engine::Node2D*> named(World* w, const std::string& name) {
    return testkit::all_named<engine::Node2D>(w ? w->entities() : nullptr, name);
}

TEST(EndToEndSpells, AnotherPlayersHealIsDrawnOnceAtTheCastersTile) {
    testkit::ServerFixture server;
    ASSERT_TRUE(server.start());
    ASSERT_GT(testkit::seed_character(server.url(), "vigia", "olhos-abertos", "Vigia", "knight"), 0);
    const int caster_id =
        testkit::seed_character(server.url(), "curandeira", "maos-de-luz", "Curandeira", "paladin");
    ASSERT_GT(caster_id, 0);
    testkit::TempDir user;
    {
        RunningApp run;
        ASSERT_NO_FATAL_FAILURE(run.enter_game(server, user, "vigia", "olhos-abertos"));
        Game* g = run.scene<Game>();
        World* w = g->world();

        testkit::WsTestClient caster;
        ASSERT_TRUE(caster.connect(server.url()));
        ASSERT_TRUE(testkit::login(caster, "curandeira", "maos-de-luz").ok);
        caster.send(Record { { "type", "char_select" }, { "character_id", caster_id } });
        ASSERT_TRUE(caster.recv_type("world_enter"));
        caster.send(Record { { "type", "client_ready" } });
        ASSERT_TRUE(run.run_until([&] { return w->get_remote_player(caster_id) != nullptr; }, 10.0))
            << "the caster appears beside the player";
        ASSERT_TRUE(named(w, "DivineHeal").empty());
        const Vec2i at = w->get_remote_player(caster_id)->grid_pos;

        caster.send(Record { { "type", "zone_effect" },
                             { "kind", "divine_heal" },
                             { "x", at.x },
                             { "y", at.y },
                             { "tier", "basic" } });
        ASSERT_TRUE(run.run_until([&] { return !named(w, "DivineHeal").empty(); }, 10.0))
            << "the relayed heal arrives";
        const auto seen = named(w, "DivineHeal");
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen.front()->position(), cell_center(at));
        // Drawn once: it frees itself, and in the seconds after no copy comes again.
        size_t most = 0;
        int arrivals = 1;
        bool shown = true;
        // Four seconds on both clocks: the effect ends in game time, a copy would come in wall time.
        const auto until = std::chrono::steady_clock::now() + 4s;
        int frames = 0;
        run.run_until(
            [&] {
                const size_t n = named(w, "DivineHeal").size();
                most = std::max(most, n);
                arrivals += !shown && n > 0;
                shown = n > 0;
                return ++frames > 4 * 60 && std::chrono::steady_clock::now() >= until;
            },
            20.0);
        EXPECT_EQ(most, 1u);
        EXPECT_EQ(arrivals, 1);
        EXPECT_FALSE(shown) << "the heal has gone";
        caster.close();
    }
    engine::window::reset();
}

} // namespace
