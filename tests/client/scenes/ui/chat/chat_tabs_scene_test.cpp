// The chat tabs on their own: routing of chat and battle lines, whisper tabs and their eviction,
// the line limit per tab, unread counts and the party tab's visibility.
#include "client/scenes/ui/chat/chat_tabs.hpp"
#include "client/services/events.hpp"
#include "client/services/services.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/platform/files.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/rich_text_label.hpp"
#include "support/server_fixture.hpp"

#include <gtest/gtest.h>
#include <memory>

using vandor::ChatTabs;

namespace {

// Runs ChatTabs alone in a scene tree, feeds it through the global event signals and reads back
// its histories, unread counts, titles and buttons. A line reaches its tab during the emit itself,
// so most checks follow without a frame; only the width test steps the tree for layout. The
// fixture resets the services before the node is created and again after the tree is freed, so
// party state and handlers do not pass from one test to the next.
class ChatTabsTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::files::init({ VANDOR_SOURCE_DIR, user.path() }); // the font that measures the titles
        vandor::Services::reset_for_tests();
        tree = std::make_unique<engine::SceneTree>();
        tree->set_current_scene(std::make_unique<engine::Node>("Root"));
        tabs = tree->current_scene()->add<ChatTabs>();
        // Steps the tree once with no time passing, before a test touches the tabs.
        tree->step(0);
    }
    void TearDown() override {
        // The tree goes first, so that its nodes are destroyed while the services they connected
        // to still exist.
        tree.reset();
        vandor::Services::reset_for_tests();
        engine::files::shutdown();
    }
    // The key picks the tab: a fixed name such as "zone", or "whisper:" and the peer's name, which
    // opens a tab for that peer if there is none.
    static void chat(const std::string& key, const std::string& line) {
        vandor::events().chat_channel_message.emit(key, line);
    }
    testkit::TempDir user;
    std::unique_ptr<engine::SceneTree> tree;
    // Borrowed: the node belongs to the tree, so this pointer dangles once the tree is reset.
    ChatTabs* tabs { nullptr };
};

TEST_F(ChatTabsTest, LinesLandInTheirTabsAndCopiesInTheLog) {
    ASSERT_EQ(tabs->history("logs").size(), 3u) << "the welcome lines";
    chat("global", "g");
    chat("zone", "z");
    chat("nonsense", "n");
    vandor::events().battle_log_message.emit("b");
    EXPECT_EQ(tabs->history("global"), std::deque<std::string> { "g" });
    EXPECT_EQ(tabs->history("zone"), std::deque<std::string> { "z" });
    const auto& log = tabs->history("logs");
    // The three welcome lines come first, so only the last four entries are compared. A line with
    // an unknown key still reaches the log, in the order it was sent.
    EXPECT_EQ(std::vector<std::string>(log.end() - 4, log.end()),
              (std::vector<std::string> { "g", "z", "n", "b" }));
    EXPECT_EQ(tabs->unread("global"), 1);
    EXPECT_EQ(tabs->unread("logs"), 0) << "the log tab is selected";
    tabs->select_tab("global");
    EXPECT_EQ(tabs->unread("global"), 0);
    EXPECT_EQ(tabs->text_area()->get_parsed_text(), "g");
    vandor::events().battle_log_message.emit("b2");
    EXPECT_EQ(tabs->unread("logs"), 1);
}

TEST_F(ChatTabsTest, ASeventhWhisperPeerClosesTheOldestTab) {
    for (int i = 1; i <= 6; ++i)
        chat("whisper:p" + std::to_string(i), "oi");
    // Neither reading p1 nor a new line for p3 changes the order of eviction: p1 was opened first,
    // so it is the one closed when p7 arrives, even though it is selected.
    tabs->select_tab("whisper:p1");
    chat("whisper:p3", "de novo");
    EXPECT_EQ(tabs->history("whisper:p3").size(), 2u);
    chat("whisper:p7", "oi");
    EXPECT_FALSE(tabs->has_tab("whisper:p1"));
    EXPECT_TRUE(tabs->has_tab("whisper:p7"));
    EXPECT_EQ(tabs->active_tab(), "logs") << "the tab being read was closed";
    EXPECT_EQ(tabs->unread("whisper:p7"), 1);
    tabs->close_whisper_tab("global");
    EXPECT_TRUE(tabs->has_tab("global")) << "fixed tabs stay";
}

TEST_F(ChatTabsTest, EachTabKeepsItsLastTwoHundredLines) {
    tabs->select_tab("zone");
    // Five lines over the limit of 200: l0 to l4 are dropped and l5 to l204 stay. The zone tab is
    // selected, so the text area has to be trimmed along with the history.
    for (int i = 0; i < 205; ++i)
        chat("zone", "l" + std::to_string(i));
    EXPECT_EQ(tabs->history("zone").size(), ChatTabs::MAX_LINES_PER_TAB);
    EXPECT_EQ(tabs->history("zone").front(), "l5");
    EXPECT_EQ(tabs->text_area()->line_count(), int(ChatTabs::MAX_LINES_PER_TAB));
}

TEST_F(ChatTabsTest, ThePartyTabShowsOnlyInAParty) {
    EXPECT_FALSE(tabs->tab_shown("party"));
    // A hidden tab still takes its line and counts it as unread.
    chat("party", "p");
    EXPECT_EQ(tabs->unread("party"), 1);
    // The state is stored before the signal goes out, so a handler that reads party_state sees the
    // new party.
    vandor::events().party_state =
        engine::Record { { "members", engine::Record::array({ { { "id", 1 } } }) } };
    vandor::events().party_updated.emit(vandor::events().party_state);
    EXPECT_TRUE(tabs->tab_shown("party"));
    tabs->select_tab("party");
    // The party tab is selected when it disappears, so the selection has to fall back to the log.
    vandor::events().party_state = engine::Record::object();
    vandor::events().party_disbanded.emit();
    EXPECT_FALSE(tabs->tab_shown("party"));
    EXPECT_EQ(tabs->active_tab(), "logs");
}

TEST_F(ChatTabsTest, TheShownTabDropsItsFirstLineWithTheHistory) {
    tabs->select_tab("global");
    // One line over the limit, so exactly one, l0, has to leave the visible text too.
    for (int i = 0; i < 201; ++i)
        chat("global", "l" + std::to_string(i));
    const std::string shown = tabs->text_area()->get_parsed_text();
    // The newline in the compared text tells l1 from l10 or l100, which begin the same way.
    EXPECT_EQ(shown.substr(0, 3), "l1\n");
    EXPECT_EQ(shown.substr(shown.size() - 4), "l200");
}

TEST_F(ChatTabsTest, SelectingSignalsOnlyAChangeAndAWhisperTabAlways) {
    std::vector<std::string> changed, activated;
    tabs->tab_changed.connect(*tabs, [&](const std::string& k) { changed.push_back(k); });
    tabs->whisper_tab_activated.connect(*tabs, [&](const std::string& n) { activated.push_back(n); });
    chat("whisper:Ana", "oi");
    // Neither call counts as a change: the log is already selected, and a key without a tab is
    // ignored.
    tabs->select_tab("logs");
    tabs->select_tab("nowhere");
    // The second click finds the tab already selected, so tab_changed fires once but
    // whisper_tab_activated twice, with the peer's name stripped of its prefix.
    tabs->tab_button("whisper:Ana")->pressed.emit();
    tabs->tab_button("whisper:Ana")->pressed.emit();
    EXPECT_EQ(changed, std::vector<std::string> { "whisper:Ana" });
    EXPECT_EQ(activated, (std::vector<std::string> { "Ana", "Ana" }));
    // Its close button closes the selected whisper tab and goes back to the log.
    tabs->close_button("whisper:Ana")->pressed.emit();
    EXPECT_FALSE(tabs->has_tab("whisper:Ana"));
    EXPECT_EQ(tabs->active_tab(), "logs");
    EXPECT_EQ(changed.back(), "logs");
    EXPECT_EQ(tabs->close_button("global"), nullptr) << "fixed tabs have none";
}

TEST_F(ChatTabsTest, CyclingRunsOverTheWritableTabs) {
    auto cycle = [&](int n) {
        std::vector<std::string> seen;
        for (int i = 0; i < n; ++i) {
            tabs->cycle_to_next_sendable_tab();
            seen.push_back(tabs->active_tab());
        }
        return seen;
    };
    // Starts from the log, which takes no messages and is never stopped at. The party tab is still
    // hidden, so the third step wraps from zone to global.
    EXPECT_EQ(cycle(3), (std::vector<std::string> { "global", "zone", "global" }));
    chat("whisper:B", "x");
    chat("whisper:A", "x");
    vandor::events().party_state =
        engine::Record { { "members", engine::Record::array({ { { "id", 1 } } }) } };
    vandor::events().party_updated.emit(vandor::events().party_state);
    // Goes on from global, where the first run ended. The party tab now takes part, and whisper
    // tabs follow in the order they were opened, B before A, not by name.
    EXPECT_EQ(cycle(5), (std::vector<std::string> { "zone", "party", "whisper:B", "whisper:A", "global" }));
}

TEST_F(ChatTabsTest, MinimisingLeavesTheTabRow) {
    ASSERT_EQ(tabs->minimize_button()->text(), "_");
    tabs->minimize_button()->pressed.emit();
    EXPECT_TRUE(tabs->is_minimized());
    EXPECT_FALSE(tabs->text_area()->visible());
    EXPECT_FLOAT_EQ(tabs->offset(engine::Side::Top), -28);
    EXPECT_EQ(tabs->minimize_button()->text(), "+");
    EXPECT_EQ(tabs->minimize_button()->tooltip_text(), "Expandir chat");
    chat("zone", "z");
    EXPECT_EQ(tabs->unread("zone"), 1) << "tabs still mark unread lines";
    tabs->set_minimized(false);
    EXPECT_FLOAT_EQ(tabs->offset(engine::Side::Top), -200);
    EXPECT_TRUE(tabs->text_area()->visible());
    // Restoring the chat does not read a tab that is not selected, so the marker for the line
    // received while minimised is still there.
    EXPECT_EQ(tabs->tab_button("zone")->text(), "Zona  •");
}

} // namespace

// A whisper tab keeps its width: a long peer name is cut, not let widen the tab row (and the
// chat) past the side panel. The unread marker stays after the cut, and the title and marker end
// clear of the tab's "×".
TEST_F(ChatTabsTest, LongWhisperNamesAreCutAndTheRowKeepsItsWidth) {
    // Taken before any whisper tab exists; every round below must leave it unchanged.
    const float chat_width = tabs->size().x;
    const struct {
        std::string peer;
        bool cut;
    } cases[] = { { "Ana", false },
                  { "Maximiliano_Aventureiro_da_Silva_Sauro", true },
                  { std::string(120, 'W'), true } };
    for (const auto& c : cases) {
        chat("whisper:" + c.peer, "oi");
        tree->step(0);
        engine::Button* b = tabs->tab_button("whisper:" + c.peer);
        ASSERT_NE(b, nullptr);
        EXPECT_FLOAT_EQ(b->size().x, ChatTabs::tab_width(true)) << c.peer;
        const std::string text = b->text();
        // The title ends in blanks that keep room for the close button. Without them, what remains
        // is the text a player sees, ending in the marker.
        std::string shown = text;
        while (!shown.empty() && shown.back() == ' ')
            shown.pop_back();
        EXPECT_TRUE(shown.ends_with("  •")) << "the marker after the title of " << c.peer << ": " << text;
        EXPECT_EQ(text.find("…") != std::string::npos, c.cut) << text;
        if (!c.cut) {
            EXPECT_EQ(text, "→" + c.peer + "  •    ") << "a short name keeps its four blanks";
        }
        // Measured in the button's own font against two limits: the whole text, blanks included,
        // must fit between the margins, and the visible part must also end before the close
        // button's clearance.
        const engine::Font& font = b->theme_font();
        EXPECT_LE(font.measure(text).x, ChatTabs::tab_width(true) - 2 * ChatTabs::TAB_MARGIN_X)
            << "fits: " << text;
        EXPECT_LE(font.measure(shown).x,
                  ChatTabs::tab_width(true) - ChatTabs::TAB_MARGIN_X - ChatTabs::CLOSE_CLEARANCE)
            << "clear of the ×: " << text;
        EXPECT_FLOAT_EQ(tabs->size().x, chat_width) << "the chat keeps its width";
    }
    tabs->select_tab("whisper:Maximiliano_Aventureiro_da_Silva_Sauro");
    const std::string read = tabs->tab_button("whisper:Maximiliano_Aventureiro_da_Silva_Sauro")->text();
    // Selecting the tab takes the marker away, while the cut title still begins with the peer's
    // name.
    EXPECT_EQ(read.find("•"), std::string::npos) << "no marker once read";
    EXPECT_TRUE(read.starts_with("→Max")) << read;
}
