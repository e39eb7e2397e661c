// Pictures of the game screen for people to look at (build/artifacts/): the loading overlay, the
// player at the temple of the surface with the 5 x 5 chunks around drawn from the content's
// floors, the death screen and the character-switch overlay. Each must at least not be blank.
#include "client/scenes/ui/hud/game_ui.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/tile_map_layer.hpp"
#include "game_fixture.hpp"
#include "support/game_probe.hpp"
#include "support/world_probe.hpp"
#include "support/world_view.hpp"

namespace game_test {
namespace {

class GameScreenshots : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        renderer = engine::Renderer::create_headless(1280, 720);
        ASSERT_NE(renderer, nullptr);
    }
    void TearDown() override {
        renderer.reset();
        GameFixture::TearDown();
    }
    // Frames with a short real pause each, so the fake server's answers arrive, until the
    // condition holds or `seconds` of wall time pass: the answers come from another thread, as
    // late as a busy machine makes them, so a count of frames is no bound for them.
    bool run_paced(const std::function<bool()>& done, double seconds) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            frame();
            std::this_thread::sleep_for(std::chrono::microseconds(400));
        }
        return done();
    }
    void shoot(const std::string& name, size_t min_colours = 40) {
        screens::shoot_frame(*renderer, *tree, name, min_colours);
    }
    bool all_around_loaded() const { return testkit::view_drawn(world(), { 280, 251 }); }
    std::unique_ptr<engine::Renderer> renderer;
};

TEST_F(GameScreenshots, TheTempleTheDeathScreenAndTheSwitchOverlay) {
    serve_chunks();
    tree->set_meta("net_char_list", Record::parse(R"([{"id":7,"name":"Aria","class":"knight","level":3},
        {"id":8,"name":"Bento","class":"paladin","level":12},{"id":9,"name":"Cida","class":"sorcerer","level":1}])"));
    vandor::Game* g = enter(world_entry());
    frame();
    ASSERT_TRUE(vandor::GameProbe::loading_shown(*g));
    shoot("game_loading.png", 2);

    ASSERT_TRUE(
        run_paced([&] { return vandor::GameProbe::client_ready_sent(*g) && all_around_loaded(); }, 30.0));
    frames(2); // the last queued chunks drawn
    shoot("game_temple_floor0.png");
    EXPECT_GT(vandor::WorldProbe(world()).ground_layer()->last_drawn_cells(), 0);

    player()->apply_pvp_hit(0);
    frames(60);
    ASSERT_TRUE(shows_label("Fim de Jogo"));
    shoot("game_death_screen.png");
    click("Renascer no Templo");
    frames(70);

    vandor::WorldProbe(world()).game_ui()->toggle_char_select_overlay();
    frame();
    ASSERT_TRUE(shows_label("Trocar Personagem"));
    shoot("game_char_switch.png");
}

} // namespace
} // namespace game_test
