// The login screen and the character list rendered headless and compared with the pictures they
// made before text came from a glyph atlas and drawing was batched. The server's address (its
// port changes from run to run) is shown as a fixed one.
#include "client/scenes/class_select/class_select.hpp"
#include "client/scenes/main_menu/main_menu.hpp"
#include "engine/render/renderer.hpp"
#include "support/screen_compare.hpp"
#include "support/screen_harness.hpp"

#include <gtest/gtest.h>

using namespace vandor;
using screens::ScreenHarness;

namespace {

struct ScreensPixels : ::testing::Test {
    testkit::ServerFixture server;
    std::unique_ptr<ScreenHarness> h;
    std::unique_ptr<engine::Renderer> renderer;

    void SetUp() override {
        ASSERT_TRUE(server.start());
        h = std::make_unique<ScreenHarness>();
        renderer = engine::Renderer::create_headless(1280, 720);
        ASSERT_NE(renderer, nullptr);
    }
    void TearDown() override {
        h.reset();
        renderer.reset();
    }
    void open_connected_menu() {
        h->tree->set_meta("net_server_url", server.url());
        h->open(make_main_menu());
        ASSERT_TRUE(h->run_until([&] {
            auto* f = h->named<engine::Control>("Form");
            return f && f->is_visible_in_tree();
        }));
        if (auto* l = h->label_named("ServerLabel")) l->set_text("ws://127.0.0.1:8080/ws");
    }
    void expect_same(const std::string& name) {
        h->frame();
        renderer->draw_frame(*h->tree);
        renderer->save_png(std::string(VANDOR_ARTIFACTS_DIR) + "/" + name);
        const testkit::ScreenDiff d = testkit::compare_to_reference(renderer->read_pixels(), name);
        EXPECT_TRUE(d.matches) << d.report;
    }
};

} // namespace

TEST_F(ScreensPixels, LoginAndCharacterListLookAsBefore) {
    screens::seed_account(
        server.url(), "heroina", "segredo1",
        { { "Aria Valente", "knight" }, { "Bento", "paladin" }, { "Cecília", "sorcerer" } });
    open_connected_menu();
    h->fill("UsernameEdit", "heroina");
    h->fill("PasswordEdit", "segredo1");
    expect_same("login_filled.png");

    h->click(h->named<engine::Button>("SubmitButton"));
    ASSERT_TRUE(h->run_until([&] { return h->scene_as<ClassSelect>() != nullptr; }));
    h->frame();
    expect_same("character_list.png");
}
