// End to end: the chat between the client application (headless, through its interface layer's
// chat input) and a second player on a raw socket, against the stand-in server. Lines on zone,
// global and whisper come back to the sender and reach the other; a whisper lands in its own
// tab, and a click on the sender's name answers him; once the server is gone a line is shown to
// the player alone.
#include "client/net/game_messages.hpp"
#include "client/scenes/game/game.hpp"
#include "client/scenes/ui/chat/chat_tabs.hpp"
#include "client/scenes/ui/hud/game_ui.hpp"
#include "engine/platform/window.hpp"
#include "engine/ui/line_edit.hpp"
#include "support/game_chat.hpp"
#include "support/hud_probes.hpp"
#include "support/running_app.hpp"

#include <SDL2/SDL_keycode.h>
#include <gtest/gtest.h>

using namespace vandor;
using engine::Record;
using testkit::RunningApp;
using namespace std::chrono_literals;
namespace rec = engine::rec;

namespace {

constexpr engine::Vec2i TEMPLE { 280, 251 };

// The other player: in the world at the temple, reading what reaches it.
struct OtherPlayer {
    testkit::WsTestClient ws;
    // Only the dead respawn: the character dies in the world first, and the respawn brings it to
    // the temple.
    bool enter(testkit::ServerFixture& server) {
        if (!ws.connect(server.url()) ||
            testkit::enter_at_the_temple(ws, server, "bento", "senha-do-bento", "Bento", "paladin",
                                         { TEMPLE.x + 1, TEMPLE.y }) <= 0)
            return false;
        ws.send(msg::client_ready());
        return true;
    }
    // The next chat line of that channel from that sender.
    std::optional<Record> chat(const std::string& channel, const std::string& sender) {
        for (int i = 0; i < 20; ++i) {
            auto m = ws.recv_type("chat_message", 5s);
            if (!m) return std::nullopt;
            if (rec::s(*m, "channel") == channel && rec::s(*m, "sender") == sender) return m;
        }
        return std::nullopt;
    }
};

struct ChatClient {
    RunningApp& run;
    GameUI* ui() { return testkit::game_ui(run); }
    ChatTabs* tabs() { return ui()->chat_tabs(); }
    void say(const std::string& text) { testkit::say_in_chat(run, text); }
    bool tab_holds(const std::string& key, const std::string& part) {
        return testkit::tab_holds(*tabs(), key, part);
    }
};

TEST(EndToEndChat, TwoPlayersTalkOnZoneGlobalAndWhisper) {
    testkit::ServerFixture server;
    ASSERT_TRUE(server.start());
    ASSERT_GT(
        testkit::seed_character_on_the_surface(server, "peregrina", "caminho-longo", "Peregrina", "knight"),
        0);
    testkit::TempDir user;
    {
        RunningApp run;
        ASSERT_NO_FATAL_FAILURE(run.enter_game(server, user, "peregrina", "caminho-longo"));
        OtherPlayer bento;
        ASSERT_TRUE(bento.enter(server));
        ChatClient me { run };
        run.run_until([] { return false; }, 0.5);

        // Global: back to the sender, and to the other.
        me.say("/g olá a todos");
        ASSERT_TRUE(run.run_until([&] { return me.tab_holds("global", "olá a todos"); }, 5.0));
        auto heard = bento.chat("global", "Peregrina");
        ASSERT_TRUE(heard);
        EXPECT_EQ(rec::s(*heard, "message"), "olá a todos");

        // Zone: the other stands beside the sender.
        me.say("aqui no templo");
        ASSERT_TRUE(run.run_until([&] { return me.tab_holds("zone", "aqui no templo"); }, 5.0));
        heard = bento.chat("zone", "Peregrina");
        ASSERT_TRUE(heard);
        EXPECT_EQ(rec::s(*heard, "message"), "aqui no templo");

        // A whisper from the other lands in its own tab, unread.
        bento.ws.send(Record { { "type", "chat_message" },
                               { "channel", "whisper" },
                               { "target", "Peregrina" },
                               { "message", "psst, aqui" } });
        ASSERT_TRUE(run.run_until([&] { return me.tabs()->has_tab("whisper:Bento"); }, 5.0));
        EXPECT_TRUE(me.tab_holds("whisper:Bento", "psst, aqui"));
        EXPECT_GT(me.tabs()->unread("whisper:Bento"), 0);
        EXPECT_EQ(me.ui()->whisper_targets().front(), "Bento");

        // A click on the sender's name answers him.
        me.tabs()->name_clicked.emit("Bento");
        run.app->frame(1.0 / 60.0);
        EXPECT_EQ(me.ui()->chat_channel(), "whisper");
        me.ui()->chat_input()->set_text("oi Bento");
        GameUIProbe::on_chat_submitted(*me.ui(), "oi Bento");
        heard = bento.chat("whisper", "Peregrina");
        ASSERT_TRUE(heard);
        EXPECT_EQ(rec::s(*heard, "message"), "oi Bento");
        EXPECT_EQ(rec::s(*heard, "target"), "Bento");
        ASSERT_TRUE(run.run_until([&] { return me.tab_holds("whisper:Bento", "oi Bento"); }, 5.0))
            << "the sender's own whisper comes back into the tab";

        // With the server gone the line is shown to the player alone.
        server.stop();
        ASSERT_TRUE(run.run_until([&] { return !net().is_connected_to_server(); }, 10.0));
        if (run.scene<Game>()) {
            me.say("/g alguém aí?");
            EXPECT_TRUE(me.tab_holds("global", "[color=#ffffff]Você[/color]: alguém aí?"));
        }
    }
    engine::window::reset();
}

} // namespace
