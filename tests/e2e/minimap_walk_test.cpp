// End to end: the client application, headless, against the stand-in server on a real socket.
// A character at the temple of the surface zooms the minimap in with the wheel, lets it follow
// the player and clicks a tile some steps away on it, as a player would; the player walks there
// with every step acknowledged, and after the window's close the server's stored position is
// that tile. Frames are paced in real time, since the server paces steps by its own clock.
#include "client/net/account_messages.hpp"
#include "client/scenes/game/game.hpp"
#include "client/scenes/ui/hud/game_ui.hpp"
#include "client/scenes/ui/maps/mini_map.hpp"
#include "client/scenes/world/entities/player.hpp"
#include "client/scenes/world/world.hpp"
#include "engine/platform/window.hpp"
#include "engine/ui/button.hpp"
#include "support/game_probe.hpp"
#include "support/maps_probes.hpp"
#include "support/player_probe.hpp"
#include "support/running_app.hpp"
#include "support/walk_on_server.hpp"
#include "support/world_probe.hpp"
#include "support/world_view.hpp"

#include <gtest/gtest.h>

using namespace vandor;
using engine::Record;
using engine::Vec2i;
using testkit::paced;
using testkit::RunningApp;
using namespace std::chrono_literals;

namespace {

constexpr Vec2i TEMPLE { 280, 251 };

void deliver(RunningApp& run, engine::InputEvent e) { engine::deliver(run.tree(), e); }

} // namespace

TEST(EndToEndMinimap, AClickOnTheMinimapWalksThePlayerAndTheServerKeepsWhereItEnded) {
    testkit::ServerFixture server;
    ASSERT_TRUE(server.start());
    const int id =
        testkit::seed_character_on_the_surface(server, "cartografa", "mapa-na-mao", "Cartografa", "paladin");
    ASSERT_GT(id, 0);
    testkit::TempDir user;
    Vec2i target;
    {
        RunningApp run;
        ASSERT_NO_FATAL_FAILURE(run.enter_game(server, user, "cartografa", "mapa-na-mao"));
        Game* g = run.scene<Game>();
        Player* p = vandor::GameProbe::get_player(*g);
        ASSERT_EQ(p->grid_pos, TEMPLE);
        ASSERT_TRUE(run.run_until_view_drawn());
        engine::Lifetime router;
        testkit::route_position_answers(router, g);

        MiniMap* mm = vandor::WorldProbe(g->world()).game_ui()->minimap();
        ASSERT_NE(mm, nullptr);
        ASSERT_TRUE(run.run_until([&] { return mm->is_visible_in_tree() && mm->size().y >= 120.0f; }, 10.0));
        // The wheel zooms in until a tile is some pixels wide.
        const engine::Vec2 middle = mm->screen_transform().xform(mm->size() * 0.5f);
        for (int i = 0; i < 200 && MiniMapProbe::calc_params(*mm).cell < 4.0f; ++i)
            deliver(run, engine::InputEvent::mouse_wheel(middle, { 0, 1 }));
        ASSERT_GE(MiniMapProbe::calc_params(*mm).cell, 4.0f);
        // The follow button centres it on the player.
        engine::Button* follow = mm->follow_button();
        const engine::Vec2 on_follow = follow->screen_transform().xform(follow->size() * 0.5f);
        deliver(run, engine::InputEvent::mouse_button(on_follow, engine::MouseButton::Left, true));
        deliver(run, engine::InputEvent::mouse_button(on_follow, engine::MouseButton::Left, false));
        ASSERT_TRUE(vandor::MiniMapProbe::follow_player(*mm));

        // A free tile a few steps from the temple's centre that the minimap shows.
        target = TEMPLE;
        for (const Vec2i d :
             { Vec2i { 4, 2 }, Vec2i { -4, 2 }, Vec2i { 3, -2 }, Vec2i { -3, -2 }, Vec2i { 2, 3 } }) {
            const Vec2i t { TEMPLE.x + d.x, TEMPLE.y + d.y };
            const engine::Vec2 local = MiniMapProbe::calc_params(*mm).tile_centre(t);
            const bool shown = local.x > 0 && local.y > 0 && local.x < mm->size().x && local.y < mm->size().y;
            if (shown && g->world()->is_passable(t.x, t.y)) {
                target = t;
                break;
            }
        }
        ASSERT_NE(target, TEMPLE) << "a free tile near the temple on the minimap";
        const engine::Vec2 at =
            mm->screen_transform().xform(MiniMapProbe::calc_params(*mm).tile_centre(target));
        deliver(run, engine::InputEvent::mouse_button(at, engine::MouseButton::Left, true));
        deliver(run, engine::InputEvent::mouse_button(at, engine::MouseButton::Left, false));
        for (int i = 0; i < 600 && p->grid_pos != target; ++i)
            paced(run, 1);
        ASSERT_EQ(p->grid_pos, target) << "the walk along the minimap's click ends on its tile";
        paced(run, 30);
        EXPECT_GE(PlayerProbe::move_seq(*p), 3);
        EXPECT_EQ(PlayerProbe::last_ack_seq(*p), PlayerProbe::move_seq(*p)) << "every step acknowledged";

        ASSERT_TRUE(run.close_window());
    }
    engine::window::reset();

    // The server kept where the walk ended.
    testkit::WsTestClient c;
    ASSERT_TRUE(c.connect(server.url()));
    ASSERT_TRUE(testkit::login(c, "cartografa", "mapa-na-mao").ok);
    c.send(msg::char_select(id));
    const auto we = c.recv_type("world_enter", 5s);
    ASSERT_TRUE(we);
    EXPECT_EQ(engine::rec::s(*we, "map_id"), "world_floor0");
    EXPECT_EQ(engine::rec::i(*we, "world_x"), target.x);
    EXPECT_EQ(engine::rec::i(*we, "world_y"), target.y);
}
