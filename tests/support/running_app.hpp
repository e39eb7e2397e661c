#pragma once
// The client application run in-process for end-to-end tests: App with its own services,
// headless renderer and scene tree, started as the executable starts (the update screen hands
// over to the login screen), with a player's hands to click and type into it.

#include "client/app.hpp"
#include "client/scenes/bootstrap/bootstrap_scene.hpp"
#include "client/scenes/class_select/class_select.hpp"
#include "client/scenes/game/game.hpp"
#include "client/scenes/main_menu/main_menu.hpp"
#include "client/scenes/world/entities/player.hpp"
#include "engine/platform/window.hpp"
#include "support/game_probe.hpp"
#include "support/screen_harness.hpp"
#include "support/seed.hpp"
#include "support/server_fixture.hpp"
#include "support/world_view.hpp"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace testkit {

struct RunningApp {
    std::unique_ptr<vandor::App> app;

    bool start(const std::string& server_url, const std::string& user_dir) {
        vandor::AppOptions o;
        o.headless = true;
        o.fixed_step = true;
        o.server_url = server_url;
        o.user_dir = user_dir;
        o.content_dir = VANDOR_SOURCE_DIR;
        app = std::make_unique<vandor::App>(o);
        return app->init();
    }
    ~RunningApp() {
        app.reset();
        vandor::Services::reset_for_tests();
        vandor::reset_web_input_bridge();
    }
    engine::SceneTree& tree() { return app->tree(); }
    template <class T> T* scene() { return dynamic_cast<T*>(tree().current_scene()); }

    // Runs frames of 1/60 s until the condition holds, within `seconds` of wall time.
    bool run_until(const std::function<bool()>& done, double seconds = 20.0) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() >= deadline) return false;
            app->frame(1.0 / 60.0);
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        return true;
    }
    // The same with frames that never run ahead of the wall clock (see screens::run_in_real_time).
    bool run_until_in_real_time(const std::function<bool()>& done, double seconds = 20.0) {
        return screens::run_in_real_time([this](double dt) { app->frame(dt); }, done, seconds);
    }
    // Closes the window as a player does; true once the client has saved and quit, on its real
    // clock, within `seconds`.
    bool close_window(double seconds = 5.0) {
        engine::window::handle_close_request();
        return run_until_in_real_time([this] { return tree().quit_requested(); }, seconds);
    }
    template <class T, class F> T* find(const F& want) { return testkit::first<T>(&tree().root(), want); }
    engine::Button* button(const std::string& text) {
        return find<engine::Button>(
            [&](engine::Button* b) { return b->text() == text && b->is_visible_in_tree(); });
    }
    template <class T> T* named(const std::string& name) {
        return find<T>([&](T* t) { return t->name() == name && t->is_visible_in_tree(); });
    }
    void click(engine::Control* c) { screens::click_control(tree(), c); }
    void type_into(const std::string& field, const std::string& text) {
        auto* f = named<engine::LineEdit>(field);
        ASSERT_NE(f, nullptr) << field;
        click(f);
        auto e = engine::InputEvent::text_input(text);
        engine::deliver(tree(), e);
    }
    bool form_ready() {
        auto* f = named<engine::Control>("Form");
        auto* s = named<engine::Label>("StatusLabel");
        return f && s && s->text() == "Conectado";
    }
    // Started against the server with the user folder, then logged in and playing as below: the
    // set-up every end-to-end test begins with (wrap it in ASSERT_NO_FATAL_FAILURE).
    void enter_game(const ServerFixture& server, const TempDir& user, const std::string& account,
                    const std::string& password) {
        ASSERT_TRUE(start(server.url(), user.path()));
        log_in_and_play(account, password);
    }
    // Runs frames until the world shows the chunks around the local player (see view_drawn).
    bool run_until_view_drawn(double seconds = 30.0) {
        return run_until(
            [&] {
                auto* g = scene<vandor::Game>();
                auto* p = g ? vandor::GameProbe::get_player(*g) : nullptr;
                return p && view_drawn(g->world(), p->grid_pos);
            },
            seconds);
    }
    // Through the login screen and character selection into the game, until the controller has
    // told the server it is ready and the player stands in the world.
    void log_in_and_play(const std::string& user, const std::string& password) {
        ASSERT_TRUE(run_until([&] { return scene<vandor::MainMenu>() && form_ready(); }));
        type_into("UsernameEdit", user);
        type_into("PasswordEdit", password);
        click(named<engine::Button>("SubmitButton"));
        ASSERT_TRUE(run_until([&] { return scene<vandor::ClassSelect>() && button(" Jogar"); }));
        click(button(" Jogar"));
        ASSERT_TRUE(run_until([&] {
            auto* g = scene<vandor::Game>();
            return g && vandor::GameProbe::client_ready_sent(*g) && vandor::GameProbe::get_player(*g);
        }));
    }
};

} // namespace testkit
