// Headless pictures of the login and character screens, kept as build artefacts for people to
// look at; each must at least not be blank.
#include "client/scenes/class_select/class_select.hpp"
#include "client/scenes/main_menu/main_menu.hpp"
#include "engine/render/renderer.hpp"
#include "engine/ui/scroll_container.hpp"
#include "screen_harness.hpp"

#include <filesystem>
#include <gtest/gtest.h>
#include <set>

using namespace vandor;
using screens::ScreenHarness;

namespace {

// Each test has its own server, harness and renderer. The server is declared first, so it is
// destroyed last, after TearDown has already dropped the other two.
struct Screenshots : ::testing::Test {
    testkit::ServerFixture server;
    std::unique_ptr<ScreenHarness> h;
    std::unique_ptr<engine::Renderer> renderer;

    void SetUp() override {
        // A fatal assertion here skips the test body but TearDown still runs, where resetting a
        // pointer that was never filled does nothing.
        ASSERT_TRUE(server.start());
        h = std::make_unique<ScreenHarness>();
        renderer = engine::Renderer::create_headless(1280, 720);
        ASSERT_NE(renderer, nullptr);
        std::filesystem::create_directories(VANDOR_ARTIFACTS_DIR);
    }
    void TearDown() override {
        h.reset();
        renderer.reset();
    }

    // Draws the current frame, saves it and checks that it holds a picture.
    void shoot(const std::string& name) {
        // One more frame runs first, so input sent just before the call has been through the tree
        // when it is drawn.
        h->frame();
        renderer->draw_frame(*h->tree);
        const std::string path = std::string(VANDOR_ARTIFACTS_DIR) + "/" + name;
        // A fatal assertion in this helper ends only the helper; the calling test goes on to its
        // next step.
        ASSERT_TRUE(renderer->save_png(path)) << path;
        engine::Image img = renderer->read_pixels();
        ASSERT_EQ(img.width(), 1280);
        std::set<uint32_t> colours;
        // Every seventh pixel both ways is enough: 183 columns by 103 rows, or 18849 samples,
        // instead of 921600 reads.
        for (int y = 0; y < img.height(); y += 7)
            for (int x = 0; x < img.width(); x += 7) {
                engine::Color c = img.get_pixel(x, y);
                // Packs the three channels into one number so the set can count distinct colours;
                // pure red becomes 0xFF0000. Alpha is left out.
                colours.insert(uint32_t(c.r * 255) << 16 | uint32_t(c.g * 255) << 8 | uint32_t(c.b * 255));
            }
        // A flat fill gives one colour, and at least 41 are needed to pass.
        EXPECT_GT(colours.size(), 40u) << name << " looks blank";
    }
    void open_connected_menu() {
        // Set before the menu is opened, so the address is already on the tree when the scene
        // starts.
        h->tree->set_meta("net_server_url", server.url());
        h->open(make_main_menu());
        ASSERT_TRUE(h->run_until([&] {
            // The form may not exist yet on the first polls, hence the null check before asking
            // whether it shows.
            auto* f = h->named<engine::Control>("Form");
            return f && f->is_visible_in_tree();
        }));
    }
};

TEST_F(Screenshots, LoginScreenInBothModesAndTheNetworkPanel) {
    open_connected_menu();
    h->fill("UsernameEdit", "joão_aventureiro");
    h->fill("PasswordEdit", "segredo");
    shoot("login_mode.png");

    h->click(h->named<engine::Button>("TabRegister"));
    // Clears the name typed for the login picture, so that submitting brings up the error label
    // the next picture needs.
    h->fill("UsernameEdit", "");
    h->fill("EmailEdit", "ana@exemplo.com");
    h->click(h->named<engine::Button>("SubmitButton"));
    ASSERT_TRUE(h->label_named("ErrorLabel")->is_visible_in_tree());
    shoot("login_register_mode.png");

    h->click_button("Rede");
    shoot("login_network_panel.png");
}

TEST_F(Screenshots, LoginRetryDialog) {
    open_connected_menu();
    // Stopped only once the form is showing, so the dialog comes from losing a server that had
    // been reachable.
    server.stop();
    ASSERT_TRUE(h->run_until([&] { return h->visible_dialog("Servidor indisponível") != nullptr; }));
    shoot("login_retry_dialog.png");
}

TEST_F(Screenshots, CharacterSelectionWithThreeCharactersAndTheCreateView) {
    screens::seed_account(
        server.url(), "heroina", "segredo1",
        { { "Aria Valente", "knight" }, { "Bento", "paladin" }, { "Cecília", "sorcerer" } });
    open_connected_menu();
    h->fill("UsernameEdit", "heroina");
    h->fill("PasswordEdit", "segredo1");
    h->click(h->named<engine::Button>("SubmitButton"));
    ASSERT_TRUE(h->run_until([&] { return h->scene_as<ClassSelect>() != nullptr; }));
    h->frame();
    shoot("character_list.png");

    h->click_button("＋  Novo Personagem");
    h->fill("NameEdit", "");
    h->click_button(" Jogar como Mago");
    h->fill("NameEdit", "Íris");
    shoot("character_create.png");
}

TEST_F(Screenshots, LongCharacterListScrolls) {
    // The list goes straight onto the tree, with no login. Classes repeat every three, so i = 3
    // gives id 4, a knight at level 31.
    engine::Record list = engine::Record::array();
    const char* classes[] = { "knight", "paladin", "sorcerer" };
    for (int i = 0; i < 7; ++i)
        list.push_back({ { "id", i + 1 },
                         { "name", "Personagem número " + std::to_string(i + 1) },
                         { "class", classes[i % 3] },
                         { "level", 10 * i + 1 } });
    h->tree->set_meta("net_char_list", list);
    h->open(make_class_select());
    auto* scroll = h->named<engine::ScrollContainer>("CharScroll");
    ASSERT_NE(scroll, nullptr);
    h->frame();
    // Without content taller than the view, the wheel below would have nothing to move.
    EXPECT_GT(scroll->max_scroll().y, 0.0f);
    EXPECT_EQ(scroll->scroll_vertical(), 0.0f);
    // Input events take screen positions, so the container's own centre is converted first.
    engine::Vec2 at = scroll->screen_transform().xform({ scroll->size().x * 0.5f, scroll->size().y * 0.5f });
    h->send(engine::InputEvent::mouse_motion(at));
    h->send(engine::InputEvent::mouse_wheel(at, { 0, -3 }));
    h->frame();
    EXPECT_GT(scroll->scroll_vertical(), 0.0f);
    shoot("character_list_scrolled.png");
}

} // namespace
