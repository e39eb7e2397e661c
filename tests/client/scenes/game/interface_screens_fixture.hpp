#pragma once
// The game screen over the temple with its interface drawn by a headless renderer: the world
// entered and drawn, the interface layer at hand, pictures saved to build/artifacts/. The
// renderer also carries the interface scale setting to the viewport, as the window's does.

#include "client/scenes/ui/hud/game_ui.hpp"
#include "engine/render/renderer.hpp"
#include "game_fixture.hpp"
#include "support/game_probe.hpp"
#include "support/world_probe.hpp"
#include "support/world_view.hpp"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace game_test {

class InterfaceScreenshots : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        renderer = engine::Renderer::create_headless(1280, 720);
        ASSERT_NE(renderer, nullptr);
        serve_chunks();
        game_ = enter(world_entry());
        ASSERT_TRUE(run_paced(
            [&] {
                return vandor::GameProbe::client_ready_sent(*game_) &&
                       testkit::view_drawn(world(), { 280, 251 });
            },
            1500));
        frames(2);
        ui = vandor::WorldProbe(world()).game_ui();
    }
    void TearDown() override {
        renderer.reset();
        GameFixture::TearDown();
    }
    bool run_paced(const std::function<bool()>& done, int max_frames) {
        for (int i = 0; i < max_frames && !done(); ++i) {
            frame();
            std::this_thread::sleep_for(std::chrono::microseconds(400));
        }
        return done();
    }
    void shoot(const std::string& name) { screens::shoot_frame(*renderer, *tree, name, 40); }
    void close_windows() {
        for (const char* n : { "QuestDialog", "AttrsWindow", "SpellBookWindow" })
            if (engine::Node* w = ui->live_child(n)) w->queue_free();
        if (engine::Node* c = ui->hotkey_bar()->find_child("SlotChooser")) c->queue_free();
        frame();
    }
    static vandor::Events& ev() { return vandor::events(); }

    vandor::Game* game_ { nullptr };
    vandor::GameUI* ui { nullptr };
    std::unique_ptr<engine::Renderer> renderer;
};

} // namespace game_test
