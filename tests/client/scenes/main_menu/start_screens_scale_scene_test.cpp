// The start screens at the interface scales the settings allow, on a 1280 x 720 window: laid out
// against the scaled screen, they are drawn and hit at that scale, whole on the window, and their
// buttons still answer clicks where they are drawn. Pictures at 80% and 150% of the login screen,
// its settings window, the character list and the creation form (build/artifacts/).
#include "client/scenes/class_select/class_select.hpp"
#include "client/scenes/main_menu/main_menu.hpp"
#include "client/services/game_settings.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/viewport.hpp"
#include "engine/ui/scroll_container.hpp"
#include "engine/ui/window.hpp"
#include "support/screen_harness.hpp"

#include <fmt/printf.h>
#include <gtest/gtest.h>

using namespace vandor;
using screens::Screenshots;

namespace {

// A control's rectangle in window pixels, as it is drawn.
engine::Rect2 on_window(const engine::Control* c) {
    const engine::Transform2D t = c->screen_transform();
    const engine::Vec2 a = t.xform({}), b = t.xform(c->size());
    return { a, b - a };
}

// The part of a control outside the 1280 x 720 window, in pixels (0 when whole on it).
float outside_window(const engine::Control* c) {
    const engine::Rect2 r = on_window(c);
    return std::max({ 0.0f, -r.position.x, -r.position.y, r.end().x - 1280, r.end().y - 720 });
}

std::string percent(double scale) { return fmt::sprintf("%03d", int(scale * 100 + 0.5)); }

} // namespace

TEST_F(Screenshots, StartScreensAreDrawnWholeAtEveryInterfaceScale) {
    screens::seed_account(server.url(), "escala", "segredo1",
                          { { "Aria Valente", "knight" }, { "Bento", "paladin" } });
    open_connected_menu();
    for (double scale : { 0.8, 1.0, 1.25, 1.5 }) {
        settings().set_ui_scale(scale);
        h->frames(2);
        const std::string at = percent(scale);
        ASSERT_FLOAT_EQ(engine::viewport().content_scale(), float(scale));
        // Centred on the window as it is drawn (not on the top-left part the scaled layout spans).
        const engine::Rect2 panel = on_window(h->named<engine::Control>("CenterPanel"));
        EXPECT_NEAR(panel.position.x + panel.size.x / 2, 640, 1.5f) << at;
        EXPECT_NEAR(panel.size.x, h->named<engine::Control>("CenterPanel")->size().x * float(scale), 0.5f)
            << at;
        for (const char* name :
             { "CenterPanel", "SubmitButton", "SettingsButton", "MuteButton", "NetButton" })
            EXPECT_LE(outside_window(h->named<engine::Control>(name)), 0.5f) << name << " at " << at;
        if (scale == 0.8 || scale == 1.5) {
            h->fill("UsernameEdit", "escala");
            h->fill("PasswordEdit", "segredo1");
            shoot("start_scale_" + at + "_login.png");
            h->click(h->named<engine::Button>("SettingsButton"));
            h->frames(2);
            engine::Window* w = h->visible_dialog("Configuracoes");
            ASSERT_NE(w, nullptr) << "the gear opens the settings where it is drawn, at " << at;
            EXPECT_LE(outside_window(w), 0.5f) << at;
            shoot("start_scale_" + at + "_settings.png");
            w->queue_free();
            h->frames(2);
        }
    }
    // At 150%, in: the click on the submit button lands where the button is drawn.
    h->click(h->named<engine::Button>("SubmitButton"));
    ASSERT_TRUE(h->run_until([&] { return h->scene_as<ClassSelect>() != nullptr; }));
    for (double scale : { 1.5, 0.8 }) {
        settings().set_ui_scale(scale);
        h->frames(2);
        const std::string at = percent(scale);
        for (const char* name : { "ListView", "QuitButton", "NewCharacterButton" })
            EXPECT_LE(outside_window(h->named<engine::Control>(name)), 0.5f) << name << " at " << at;
        for (auto* b : h->buttons(" Jogar"))
            EXPECT_LE(outside_window(b), 0.5f) << "a play button at " << at;
        shoot("start_scale_" + at + "_characters.png");
        h->click(h->named<engine::Button>("NewCharacterButton"));
        h->frames(2);
        // The creation form is taller than a 720 px window at 150%: it scrolls, and each of its
        // parts can be brought whole into view.
        auto* holder = h->named<engine::ScrollContainer>("CreateCenterScroll");
        ASSERT_NE(holder, nullptr);
        EXPECT_EQ(holder->max_scroll().y > 0, scale > 1.0) << at;
        shoot("start_scale_" + at + "_create.png");
        for (const char* name : { "NameEdit", "ClassCards", "BackButton", "CreateButton" }) {
            holder->ensure_control_visible(h->named<engine::Control>(name));
            h->frames(1);
            EXPECT_LE(outside_window(h->named<engine::Control>(name)), 0.5f) << name << " at " << at;
        }
        if (scale > 1.0) shoot("start_scale_" + at + "_create_scrolled.png");
        h->click(h->named<engine::Button>("BackButton"));
        h->frames(2);
    }
}
