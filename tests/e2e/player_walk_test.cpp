// End to end: the client application, headless, against the stand-in server on a real socket.
// A character at the temple of the surface walks out with key presses injected into the
// application, then along a click; each step is acknowledged, the camera stays on the player, a
// picture of the player with its nameplate and a chat bubble is kept, and after the window's
// close the server's stored position is where the walk ended. Frames are paced in real time,
// since the server paces steps by its own clock.
#include "client/net/account_messages.hpp"
#include "client/scenes/game/game.hpp"
#include "client/scenes/world/entities/nameplate.hpp"
#include "client/scenes/world/entities/player.hpp"
#include "engine/platform/window.hpp"
#include "engine/render/camera_2d.hpp"
#include "engine/render/renderer.hpp"
#include "support/game_probe.hpp"
#include "support/player_probe.hpp"
#include "support/running_app.hpp"
#include "support/walk_on_server.hpp"
#include "support/world_view.hpp"

#include <SDL2/SDL_keycode.h>
#include <gtest/gtest.h>

using namespace vandor;
using engine::Record;
using engine::Vec2i;
using testkit::paced;
using testkit::RunningApp;
using namespace std::chrono_literals;

namespace {

constexpr Vec2i TEMPLE { 280, 251 };

void key(RunningApp& run, int32_t code, bool down) {
    auto e = engine::InputEvent::key(code, down);
    engine::deliver(run.tree(), e);
}

} // namespace

TEST(EndToEndPlayer, WalksOutOfTheTempleWithTheCameraAndTheServerFollowing) {
    testkit::ServerFixture server;
    ASSERT_TRUE(server.start());
    const int id =
        testkit::seed_character_on_the_surface(server, "andarilha", "passos-firmes", "Andarilha", "paladin");
    ASSERT_GT(id, 0);
    testkit::TempDir user;
    Vec2i end;
    {
        RunningApp run;
        ASSERT_NO_FATAL_FAILURE(run.enter_game(server, user, "andarilha", "passos-firmes"));
        Game* g = run.scene<Game>();
        Player* p = vandor::GameProbe::get_player(*g);
        ASSERT_EQ(p->grid_pos, TEMPLE);
        ASSERT_TRUE(run.run_until_view_drawn());
        engine::Lifetime router;
        testkit::route_position_answers(router, g);
        engine::Camera2D* cam = engine::Camera2D::current(&run.tree());
        ASSERT_NE(cam, nullptr);
        ASSERT_EQ(cam->parent(), p) << "the controller hands the camera to the player";

        // A way out by key: the first of east, west, south, north with five free tiles ahead.
        struct Way {
            Vec2i step;
            int32_t key;
        };
        const Way ways[] = {
            { { 1, 0 }, SDLK_d }, { { -1, 0 }, SDLK_a }, { { 0, 1 }, SDLK_s }, { { 0, -1 }, SDLK_w }
        };
        const Way* way = nullptr;
        for (const Way& w : ways) {
            bool free = true;
            for (int i = 1; i <= 5; ++i)
                free = free && g->world()->is_passable(TEMPLE.x + w.step.x * i, TEMPLE.y + w.step.y * i);
            if (free) {
                way = &w;
                break;
            }
        }
        ASSERT_NE(way, nullptr) << "the temple has a way out";
        key(run, way->key, true);
        paced(run, 45); // 0.75 s: four or five steps of 0.18 s
        key(run, way->key, false);
        paced(run, 30);
        const int steps = PlayerProbe::move_seq(*p);
        ASSERT_GE(steps, 4);
        EXPECT_EQ(p->grid_pos, (Vec2i { TEMPLE.x + way->step.x * steps, TEMPLE.y + way->step.y * steps }));
        EXPECT_EQ(PlayerProbe::last_ack_seq(*p), steps) << "every step acknowledged";
        EXPECT_EQ(cam->global_position(), p->global_position()) << "the camera follows";

        // Then a click a few tiles farther on.
        const Vec2i from = p->grid_pos;
        Vec2i target = from;
        for (int i = 4; i >= 2 && target == from; --i) {
            const Vec2i t { from.x + way->step.x * i + way->step.y, from.y + way->step.y * i + way->step.x };
            if (g->world()->is_passable(t.x, t.y)) target = t;
        }
        ASSERT_NE(target, from);
        const engine::Vec2 at = p->canvas_transform().xform(cell_center(target));
        auto down = engine::InputEvent::mouse_button(at, engine::MouseButton::Left, true);
        engine::deliver(run.tree(), down);
        auto up = engine::InputEvent::mouse_button(at, engine::MouseButton::Left, false);
        engine::deliver(run.tree(), up);
        for (int i = 0; i < 240 && p->grid_pos != target; ++i)
            paced(run, 1);
        ASSERT_EQ(p->grid_pos, target);
        paced(run, 30);
        EXPECT_EQ(PlayerProbe::last_ack_seq(*p), PlayerProbe::move_seq(*p));
        EXPECT_EQ(cam->global_position(), p->global_position());

        p->show_chat_bubble("Saindo do templo, alguém vem junto?", { 1.0f, 0.8f, 0.0f });
        paced(run, 2);
        ASSERT_NE(p->nameplate(), nullptr);
        screens::shoot_frame(*run.app->renderer(), run.tree(), "e2e_player_walk.png");
        end = p->grid_pos;

        ASSERT_TRUE(run.close_window());
    }
    engine::window::reset();

    // The server kept where the walk ended.
    testkit::WsTestClient c;
    ASSERT_TRUE(c.connect(server.url()));
    ASSERT_TRUE(testkit::login(c, "andarilha", "passos-firmes").ok);
    c.send(msg::char_select(id));
    const auto we = c.recv_type("world_enter", 5s);
    ASSERT_TRUE(we);
    EXPECT_EQ(engine::rec::s(*we, "map_id"), "world_floor0");
    EXPECT_EQ(engine::rec::i(*we, "world_x"), end.x);
    EXPECT_EQ(engine::rec::i(*we, "world_y"), end.y);
}
