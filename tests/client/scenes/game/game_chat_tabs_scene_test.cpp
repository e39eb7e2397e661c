// The chat tabs of the interface as the dispatch fills them: each line in its channel's tab and in
// the log, outside names and messages shown literally, and a name link reported as the name.
#include "client/scenes/ui/chat/chat_tabs.hpp"
#include "dispatch_fixture.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/viewport.hpp"
#include "engine/ui/rich_text_label.hpp"
#include "support/screen_harness.hpp"
#include "support/world_probe.hpp"

using namespace dispatch_test;

namespace {

// Messages enter through the controller and are read back from the chat tabs of the world's own
// interface, so the whole path from dispatch to displayed text is covered. Tabs keep a history and
// an unread count even while they are not selected or not shown. Only the selected tab fills the
// text area, so a test must select a tab before it reads rendered text.
class GameChatTabs : public DispatchFixture {
protected:
    void chat_from(const std::string& channel, const std::string& sender, int sender_id,
                   const std::string& message) {
        send("chat_message", { { "channel", channel },
                               { "sender", sender },
                               { "sender_id", sender_id },
                               { "message", message } });
    }
};

// The name holds a colour tag and a stray closing bracket, and the message a link and an unclosed
// tag. Read as markup, these would vanish from the parsed text or create a link.
TEST_F(GameChatTabs, HostileNamesAndMessagesShowLiterallyAndLinkToTheName) {
    vandor::ChatTabs* tabs = vandor::WorldProbe(w()).game_ui()->chat_tabs();
    const std::string name = "[color=#ff0000]x]";
    const std::string text = "[url=evil]clique[/url] [b]";
    chat_from("global", name, 21, text);
    tabs->select_tab("global");
    // A step of zero time lets the tree update the text area without advancing the clock.
    tree->step(0);
    engine::RichTextLabel* area = tabs->text_area();
    EXPECT_EQ(area->get_parsed_text(), "[Global] " + name + ": " + text);
    // A zero width means that no link with the target "evil" was laid out.
    EXPECT_EQ(area->meta_rect("evil").size.x, 0);
    std::vector<std::string> clicked;
    tabs->name_clicked.connect(*sink, [&](const std::string& n) { clicked.push_back(n); });
    // Emitting by hand tests the handler alone: it must pass on the raw name, without any
    // escaping. The rectangle check below covers the link itself.
    area->meta_clicked.emit(std::string(name)); // what a click on the link reports
    EXPECT_GT(area->meta_rect(name).size.x, 0) << "the sender's name is the link, its target the name";
    EXPECT_EQ(clicked, std::vector<std::string> { name });
}

TEST_F(GameChatTabs, ChatLinesLandInTheirTabsAndInTheLog) {
    vandor::ChatTabs* tabs = vandor::WorldProbe(w()).game_ui()->chat_tabs();
    chat_from("whisper", "Ana", 21, "psst");
    chat_from("party", "Ana", 21, "vamos");
    events().battle_log_message.emit("[color=#ff0000]dano[/color]");
    // The whisper tab is created by its first message, under the sender's name.
    ASSERT_TRUE(tabs->has_tab("whisper:Ana"));
    EXPECT_EQ(tabs->history("whisper:Ana").size(), 1u);
    EXPECT_EQ(tabs->history("party").size(), 1u) << "a hidden party tab still keeps its lines";
    EXPECT_FALSE(tabs->tab_shown("party"));
    EXPECT_EQ(tabs->history("logs").back(), "[color=#ff0000]dano[/color]");
    EXPECT_EQ(tabs->history("logs").size(), 3u + 3u)
        << "three welcome lines, two chat copies, one battle line";
    EXPECT_EQ(tabs->unread("whisper:Ana"), 1);
    // A party with a member makes the tab visible, and the line that arrived while it was hidden
    // still counts as unread.
    send("party_update", { { "leader_id", 21 }, { "members", Record::array({ Record { { "id", 21 } } }) } });
    EXPECT_TRUE(tabs->tab_shown("party"));
    EXPECT_EQ(tabs->unread("party"), 1);
}

TEST_F(GameChatTabs, PictureOfTheLogAndAWhisper) {
    // The viewport and the renderer share one size, so the layout fills the picture exactly.
    engine::viewport().set_size({ 1280, 720 });
    auto renderer = engine::Renderer::create_headless(1280, 720);
    ASSERT_NE(renderer, nullptr);
    load_entry_chunk();
    spawn_remote(21, "Ana");
    spawn_monster(31);
    // The numbers agree with the fixture: 200 hp less 12 leaves 188, and below the rat's 30 less
    // 20 leaves 10.
    send("monster_attack",
         { { "monster_id", 31 }, { "target_id", OWN_ID }, { "damage", 12 }, { "hp", 188 } });
    send("monster_hp",
         { { "id", 31 }, { "hp", 10 }, { "max_hp", 30 }, { "dmg", 20 }, { "attacker", OWN_ID } });
    send("xp_gained", { { "amount", 40 }, { "gold", 7 } });
    chat_from("zone", "Ana", 21, "alguém para a caverna? [b]tags[/b] ficam como texto");
    chat_from("whisper", "Ana", 21, "psst");
    send("notification_push", { { "message", "Sua oferta de Poção de Vida foi vendida." } });
    // Gives the interface a few frames to take in the new lines before the picture.
    frames(3);
    screens::shoot_frame(*renderer, *tree, "game_chat_log.png", 10);
    // Selecting the whisper tab swaps the displayed history, so the second picture shows that
    // conversation instead.
    vandor::WorldProbe(w()).game_ui()->chat_tabs()->select_tab("whisper:Ana");
    frames(2);
    screens::shoot_frame(*renderer, *tree, "game_chat_whisper.png", 10);
}

} // namespace
