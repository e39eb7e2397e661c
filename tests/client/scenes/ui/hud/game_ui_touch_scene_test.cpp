// The interface layer on a device with a touch screen: the chat tabs show only while the chat is
// open, the touch chat bar previews the newest line as plain text and opens the chat on a press,
// and the touch joystick and attack button hide while the chat is open.
#include "client/scenes/ui/hud/mobile_controls.hpp"
#include "game_ui_fixture.hpp"
#include "support/fake_touch_screen.hpp"

using namespace game_ui_test;
using vandor::events;

namespace {

class TouchLayer : public GameUIScene {
protected:
    void SetUp() override {
        touch = std::make_unique<testkit::FakeTouchScreen>(engine::Vec2 { 800, 600 });
        GameUIScene::SetUp();
    }
    void TearDown() override {
        GameUIScene::TearDown();
        touch.reset();
    }
    engine::Control* bar() const { return ui->find_child_as<engine::Control>("MobileChatBar"); }
    std::unique_ptr<testkit::FakeTouchScreen> touch;
};

TEST_F(TouchLayer, TheChatShowsOnlyWhileOpenAndTheBarPreviewsTheNewestLine) {
    ASSERT_NE(bar(), nullptr);
    EXPECT_FALSE(tabs()->visible());
    EXPECT_FALSE(ui->find_child_as<engine::Control>("BattleLog")->visible());
    EXPECT_EQ(ui->mobile_chat_label()->text(), "Tocar pra abrir chat...");
    events().chat_channel_message.emit("global", "[color=#ffcc00][Global][/color] [url=Ana]Ana[/url]: " +
                                                     std::string(100, 'a') + " [b][/b]");
    EXPECT_EQ(ui->mobile_chat_label()->text(), "Ana: " + std::string(75, 'a') + "…");
    events().battle_log_message.emit("[color=#ff0000][/color]   ");
    EXPECT_EQ(ui->mobile_chat_label()->text(), "Ana: " + std::string(75, 'a') + "…")
        << "an empty result keeps it";
    events().battle_log_message.emit("[] sem [x] tags");
    EXPECT_EQ(ui->mobile_chat_label()->text(), "[] sem  tags");

    // A press on the bar opens the chat: the tabs show, the touch controls and the bar hide.
    click(bar());
    ASSERT_TRUE(ui->chat_open());
    EXPECT_TRUE(tabs()->visible());
    EXPECT_FALSE(bar()->visible());
    EXPECT_EQ(input()->placeholder(), "Mensagem em Zona...");
    for (const char* name : { "Joystick", "ActionBar" })
        if (auto* c = dynamic_cast<engine::CanvasItem*>(ui->mobile_controls()->find_child(name, true))) {
            EXPECT_FALSE(c->visible()) << name;
        }
    key(SDLK_ESCAPE);
    frame();
    EXPECT_FALSE(ui->chat_open());
    EXPECT_FALSE(tabs()->visible());
    EXPECT_TRUE(bar()->visible());
}

} // namespace
