// The game screen at every interface scale the settings allow, on a 1280 x 720 window: the scale
// slider's knob dragged from 100% to 150% rescales the game on each step while the settings window
// stays whole, the hotkey bar keeps F1 to F12 on the screen, and pictures at 80% and 150% of the
// game, its settings, the inventory, attributes and spell book and the character switch
// (build/artifacts/) for people to look at, each whole on the screen. Also the character-switch
// card's strip, read from the drawn pixels.
#include "client/scenes/ui/chat/chat_tabs.hpp"
#include "client/scenes/ui/hud/game_ui.hpp"
#include "client/scenes/ui/hud/hotkey_bar.hpp"
#include "client/scenes/ui/panels/side_panel.hpp"
#include "client/scenes/ui/windows/settings_window.hpp"
#include "client/services/game_data.hpp"
#include "client/services/game_settings.hpp"
#include "client/services/named_values.hpp"
#include "common/content_records.hpp"
#include "engine/platform/window.hpp"
#include "engine/render/viewport.hpp"
#include "engine/ui/panel.hpp"
#include "engine/ui/panel_container.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/tab_container.hpp"
#include "interface_screens_fixture.hpp"
#include "support/hud_probes.hpp"

#include <algorithm>
#include <fmt/printf.h>
#include <functional>
#include <utility>

namespace game_test {
namespace {

class InterfaceScale : public InterfaceScreenshots {
protected:
    void shoot(const std::string& name) {
        frame();
        InterfaceScreenshots::shoot(name);
    }
    void send(engine::InputEvent e) { engine::deliver(*tree, e); }

    vandor::SettingsWindow* open_settings_on_interface_tab() {
        vandor::GameUIProbe::open_settings(*ui);
        frames(2);
        auto* w = dynamic_cast<vandor::SettingsWindow*>(ui->live_child("SettingsWindow"));
        if (!w) return nullptr;
        w->find_child_as<engine::TabContainer>("Tabs", true)->set_current_tab(3);
        frames(2);
        return w;
    }

    // The part of a control outside the screen, in interface units (0 when it lies whole on it).
    static float outside(const engine::Control* c) {
        const engine::Rect2 r = c->global_rect();
        const engine::Vec2 s = engine::viewport().size();
        return std::max({ 0.0f, -r.position.x, -r.position.y, r.end().x - s.x, r.end().y - s.y });
    }
    // Everything a player needs of the game screen lies on it.
    void expect_hud_whole(const std::string& at) {
        vandor::HotkeyBar* bar = ui->hotkey_bar();
        EXPECT_LE(outside(bar->slot_panel(0)), 0.5f) << "F1 at " << at;
        EXPECT_LE(outside(bar->slot_panel(11)), 0.5f) << "F12 at " << at;
        EXPECT_LE(outside(ui->side_panel()), 0.5f) << "side panel at " << at;
        EXPECT_LE(outside(ui->chat_tabs()), 0.5f) << "chat at " << at;
        EXPECT_LE(outside(ui->get_node_as<engine::Control>("TopButtonBar")), 0.5f) << "top buttons at " << at;
        // The chat starts right of the bar as it is drawn and ends left of the side panel.
        EXPECT_GE(ui->chat_tabs()->global_rect().position.x, bar->global_rect().end().x) << at;
        EXPECT_LE(ui->chat_tabs()->global_rect().end().x, ui->side_panel()->global_rect().position.x + 0.5f)
            << at;
    }
};

TEST_F(InterfaceScale, DraggingTheScaleKnobRescalesAtEachStepAndTheSettingsStayWhole) {
    vandor::SettingsWindow* w = open_settings_on_interface_tab();
    ASSERT_NE(w, nullptr);
    auto* slider = w->find_child_as<engine::HSlider>("UiScale", true);
    ASSERT_NE(slider, nullptr);
    ASSERT_DOUBLE_EQ(slider->value(), 1.0);
    const float g = float(slider->theme_constant("grabber_size"));
    const float track = slider->size().x - g;
    // The knob, where the player sees it, in window pixels.
    const engine::Vec2 knob =
        slider->screen_transform().xform({ g / 2 + track * float(0.2 / 0.7), slider->size().y / 2 });
    send(engine::InputEvent::mouse_motion(knob));
    send(engine::InputEvent::mouse_button(knob, engine::MouseButton::Left, true));
    std::vector<float> scales;
    for (int px = 15; px <= 330; px += 15) {
        send(engine::InputEvent::mouse_motion(knob + engine::Vec2 { float(px), 0 }, {}, 1));
        frame();
        scales.push_back(engine::viewport().content_scale());
        EXPECT_LE(outside(w), 0.5f) << "the settings window at " << scales.back();
        expect_hud_whole(fmt::sprintf("%.2f", scales.back()));
    }
    send(engine::InputEvent::mouse_button(knob + engine::Vec2 { 330, 0 }, engine::MouseButton::Left, false));
    frame();
    EXPECT_TRUE(std::is_sorted(scales.begin(), scales.end()))
        << "the scale never falls back while the knob goes on";
    EXPECT_FLOAT_EQ(engine::viewport().content_scale(), 1.5f) << "dragged to the end of the track";
    EXPECT_NEAR(engine::rec::f(vandor::settings().ui, "ui_scale"), 1.5, 1e-9);
    EXPECT_GT(std::count_if(scales.begin(), scales.end(), [](float s) { return s > 1.0f && s < 1.5f; }), 4)
        << "the steps between are taken on the way";
}

TEST_F(InterfaceScale, PicturesOfTheGameAndItsSettingsAtTheSmallestAndLargestScale) {
    for (double scale : { 0.8, 1.5 }) {
        vandor::settings().set_ui_scale(scale);
        frames(3);
        const std::string at = fmt::sprintf("%03d", int(scale * 100 + 0.5));
        ASSERT_FLOAT_EQ(engine::viewport().content_scale(), float(scale));
        expect_hud_whole(at);
        shoot("ui_scale_" + at + "_game.png");
        vandor::SettingsWindow* w = open_settings_on_interface_tab();
        ASSERT_NE(w, nullptr);
        EXPECT_LE(outside(w), 0.5f) << at;
        shoot("ui_scale_" + at + "_settings.png");
        w->queue_free();
        frames(2);
        // The other windows a player opens most, each whole on the screen.
        const std::pair<const char*, std::function<void()>> others[] = {
            { "InventoryUI", [] { vandor::events().bag_toggled.emit(true); } },
            { "AttrsWindow", [this] { vandor::GameUIProbe::open_attrs(*ui); } },
            { "SpellBookWindow", [this] { vandor::GameUIProbe::open_spell_book(*ui); } },
        };
        for (const auto& [name, open] : others) {
            open();
            frames(3);
            auto* window = dynamic_cast<engine::Control*>(ui->live_child(name));
            ASSERT_NE(window, nullptr) << name;
            EXPECT_LE(outside(window), 0.5f) << name << " at " << at;
            shoot("ui_scale_" + at + "_" + name + ".png");
            window->queue_free();
            frames(2);
        }
        vandor::NamedValues(*tree).set(
            vandor::named::net_char_list,
            Record::array({ Record { { "id", 1 }, { "name", "Aria" }, { "class", "knight" } },
                            Record { { "id", 2 }, { "name", "Bento" }, { "class", "sorcerer" } } }));
        vandor::GameUIProbe::open_char_select(*ui);
        frames(2);
        auto* panel = ui->find_child_as<engine::Control>("CharSelectPanel", true);
        ASSERT_NE(panel, nullptr);
        EXPECT_LE(outside(panel), 0.5f) << at;
        shoot("ui_scale_" + at + "_char_switch.png");
        vandor::GameUIProbe::open_char_select(*ui); // closes it
        frames(2);
    }
}

// The card's strip is the class colour itself; its one-pixel border is that colour dimmed.
TEST_F(InterfaceScale, CharacterSwitchCardStripIsTheClassColour) {
    vandor::NamedValues(*tree).set(
        vandor::named::net_char_list,
        Record::array({ Record { { "id", 1 }, { "name", "Aria" }, { "class", "knight" }, { "level", 3 } } }));
    const auto colour = vandor::game_data().class_config("knight").color;
    ASSERT_TRUE(colour.has_value());
    vandor::GameUIProbe::open_char_select(*ui);
    frames(2);
    auto* card = ui->find_child_as<engine::PanelContainer>("CharEntry", true);
    ASSERT_NE(card, nullptr);
    renderer->draw_frame(*tree);
    const engine::Image img = renderer->read_pixels();
    const engine::Rect2 r = card->global_rect();
    const auto pixel = [&](float x, float y) {
        const uint32_t p = img.get_pixel_rgba8(int(x), int(y));
        return engine::Color(float(p >> 24) / 255.0f, float((p >> 16) & 0xFF) / 255.0f,
                             float((p >> 8) & 0xFF) / 255.0f);
    };
    const auto near = [](engine::Color a, engine::Color b) {
        return std::abs(a.r - b.r) < 0.04f && std::abs(a.g - b.g) < 0.04f && std::abs(a.b - b.b) < 0.04f;
    };
    const engine::Color strip = pixel(r.position.x + 2, r.position.y + r.size.y / 2);
    EXPECT_TRUE(near(strip, *colour)) << "strip " << strip.r << "," << strip.g << "," << strip.b;
    const engine::Color dim { colour->r * 0.7f, colour->g * 0.7f, colour->b * 0.7f };
    const engine::Color border = pixel(r.position.x + r.size.x / 2, r.position.y);
    EXPECT_TRUE(near(border, dim)) << "border " << border.r << "," << border.g << "," << border.b;
}

} // namespace
} // namespace game_test
