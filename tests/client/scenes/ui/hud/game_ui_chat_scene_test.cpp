// The chat input of the interface layer: every command and refusal as a table (typed line, then
// the message sent or the line shown), the UTF-8 cut at 200 characters, the channel following the
// selected tab, whisper targets, opening and closing with the focus, and the local echo while the
// server is gone (typed text shown literally).
#include "engine/ui/rich_text_label.hpp"
#include "game_ui_fixture.hpp"
#include "support/hud_probes.hpp"

using namespace game_ui_test;
using vandor::events;

namespace {

// Adds one string helper to the shared scene. The tests go through the fixture's real path:
// type_line opens the chat with Enter if it is closed, sets the field's text, submits with a
// second Enter and runs one frame.
class ChatInput : public GameUIScene {
protected:
    // Repeats whole strings, so a character of several bytes stays intact: "ç" takes two bytes in
    // UTF-8, and 300 copies make 600 bytes but 300 characters. A count of zero or less gives an
    // empty string.
    std::string repeat(const std::string& s, int n) {
        std::string out;
        for (int i = 0; i < n; ++i)
            out += s;
        return out;
    }
};

// One row of the command table. The record is compared whole, so an extra or absent key fails the
// row just as a wrong value does.
struct CommandCase {
    std::string typed;
    Record sent;       // null: nothing sent
    std::string shown; // the log line, empty when none
};

// Runs every row through one connected layer without resetting it, so the whisper targets and the
// casts build up over the whole table. The checks after the loop depend on the order of the rows.
TEST_F(ChatInput, CommandsAndRefusals) {
    // The kick and promote rows find their target_id here by name, ignoring case: "aNA" and "ana"
    // both give 5. Zero is listed but has id 0, and the table expects the same refusal for it as
    // for a name that is not in the party.
    events().party_state =
        Record { { "leader_id", 5 },
                 { "members", Record::array({ Record { { "id", 5 }, { "name", "Ana" } },
                                              Record { { "id", 0 }, { "name", "Zero" } } }) } };
    // The target key is left out when there is none, because a record with an empty target would
    // not equal the message sent to the zone, global or party channel.
    auto chat_msg = [](const std::string& ch, const std::string& text, const std::string& to = "") {
        Record m { { "type", "chat_message" }, { "channel", ch }, { "message", text } };
        if (!to.empty()) m["target"] = to;
        return m;
    };
    const std::string usage_w = "[color=#ff6655]Uso: /w nome mensagem[/color]";
    const std::string help = "[color=#cc77ff]Comandos: /party invite Nome | /party leave | /party kick Nome "
                             "| /party promote Nome[/color]";
    // Outer spaces are trimmed before the command is read, so "/g    " becomes "/g", has no text
    // to send and goes out as plain zone chat. The short commands accept either case. The party
    // rows are pickier: "/PARTY LEAVE agora" and "/partyleave" both leave, while "/Party leave" is
    // ordinary chat. An unknown slash word such as "/templo" is also sent as typed.
    const std::vector<CommandCase> cases {
        { "   ", nullptr, "" },
        { "  olá a todos  ", chat_msg("zone", "olá a todos"), "" },
        { "/w Ana oi tudo bem", chat_msg("whisper", "oi tudo bem", "Ana"), "" },
        { "/W  Bia   psst  ", chat_msg("whisper", "psst", "Bia"), "" },
        { "/w Ana", nullptr, usage_w },
        { "/w Ana    ", nullptr, usage_w },
        { "/g oi geral", chat_msg("global", "oi geral"), "" },
        { "/G oi", chat_msg("global", "oi"), "" },
        { "/g", chat_msg("zone", "/g"), "" },
        { "/g    ", chat_msg("zone", "/g"), "" },
        { "/p vamos", chat_msg("party", "vamos"), "" },
        { "/P vamos", chat_msg("party", "vamos"), "" },
        { "/templo", chat_msg("zone", "/templo"), "" },
        { "/bug a porta some", chat_msg("zone", "/bug a porta some"), "" },
        { "/party invite Ana Maria", Record { { "type", "party_invite" }, { "target_name", "Ana Maria" } },
          "" },
        { "/party invite", nullptr, "[color=#ff6655]Uso: /party invite Nome[/color]" },
        { "/partyleave", Record { { "type", "party_leave" } }, "" },
        { "/PARTY LEAVE agora", Record { { "type", "party_leave" } }, "" },
        { "/Party leave", chat_msg("zone", "/Party leave"), "" },
        { "/party kick aNA", Record { { "type", "party_kick" }, { "target_id", 5 } }, "" },
        { "/party promote ana", Record { { "type", "party_promote" }, { "target_id", 5 } }, "" },
        { "/party kick", nullptr, "[color=#ff6655]Uso: /party kick Nome[/color]" },
        { "/party promote", nullptr, "[color=#ff6655]Uso: /party promote Nome[/color]" },
        { "/party kick Zero", nullptr, "[color=#ff6655]Zero nao esta na sua party.[/color]" },
        { "/party kick [b]Zé", nullptr, "[color=#ff6655][lb]b[rb]Zé nao esta na sua party.[/color]" },
        { "/party", nullptr, help },
        { "/party dance", nullptr, help },
        { "Golpe_Giratorio", nullptr, "" },
        { "bola_de_fogo", nullptr, "Sua classe não conhece 'bola_de_fogo'." },
    };
    // The spell rows send nothing to the server from here; a recognised spell name shows up only
    // as this signal, so it is collected separately.
    std::vector<std::string> casts;
    events().spell_cast_by_name.connect(*sink, [&](const std::string& k) { casts.push_back(k); });
    connect();
    for (const CommandCase& c : cases) {
        // The log is emptied for each row, so the comparison below sees only what this line
        // produced.
        log.clear();
        // Markers are left out of this count. Each flush sends one, and counting them would make
        // every row look as if it had sent something.
        const size_t before = sent_game().size();
        type_line(c.typed);
        // Waits until the server has everything sent so far. Without it, a row that expects
        // nothing would pass while its message was still on the way.
        flush_sent();
        const auto after = sent_game();
        if (c.sent.is_null()) {
            EXPECT_EQ(after.size(), before) << c.typed;
        } else {
            // Stops the test on a wrong count, since the last message would then belong to an
            // earlier row and the comparison below would mislead.
            ASSERT_EQ(after.size(), before + 1) << c.typed;
            EXPECT_EQ(after.back(), c.sent) << c.typed;
        }
        // Compares the entire log, so a second line fails the row as surely as a wrong one, and a
        // row with no expected line must leave the log empty.
        EXPECT_EQ(log, c.shown.empty() ? std::vector<std::string> {} : std::vector<std::string> { c.shown })
            << c.typed;
        EXPECT_FALSE(input()->has_focus()) << c.typed << ": submitting closes the chat";
        EXPECT_EQ(ui->chat_channel(), "zone") << c.typed << ": commands leave the channel as it was";
    }
    // One cast for the whole table: the name arrives in lower case, and the spell that the class
    // does not know was refused without the signal.
    EXPECT_EQ(casts, std::vector<std::string> { "golpe_giratorio" });
    // Newest first. Ana was whispered to before Bia, and the two usage rows for Ana come after
    // Bia, so recording a target on a refused line would have put Ana in front.
    EXPECT_EQ(ui->whisper_targets(), (std::vector<std::string> { "Bia", "Ana" }))
        << "the usage lines left the targets as they were";
}

TEST_F(ChatInput, LinesAreCutAtTwoHundredCharactersNotBytes) {
    connect();
    // 300 characters are 600 bytes. A cut at 200 bytes would leave only 100 characters, and an odd
    // byte limit would split one in half.
    type_line(repeat("ç", 300));
    // The prefix "/g " takes three of the 200 characters, which leaves 197 for the message
    // although 250 were typed.
    type_line("/g " + repeat("é", 250));
    flush_sent();
    const auto msgs = sent("chat_message");
    ASSERT_EQ(msgs.size(), 2u);
    EXPECT_EQ(rec::s(msgs[0], "message"), repeat("ç", 200));
    EXPECT_EQ(rec::s(msgs[1], "message"), repeat("é", 197)) << "the command counts in the 200";
}

TEST_F(ChatInput, TheChannelFollowsTheSelectedTab) {
    connect();
    EXPECT_EQ(ui->chat_channel(), "zone");
    tabs()->select_tab("global");
    EXPECT_EQ(ui->chat_channel(), "global");
    // The logs tab cannot be written to, so selecting it falls back to the zone channel instead of
    // keeping global.
    tabs()->select_tab("logs");
    EXPECT_EQ(ui->chat_channel(), "zone");
    // Without a whisper target the whisper channel refuses.
    events().chat_channel_message.emit("whisper:Ana", "x");
    // The message emitted above created this tab under its channel key. Selecting it sets the
    // channel and also makes the name after the colon the current target.
    tabs()->select_tab("whisper:Ana");
    EXPECT_EQ(ui->chat_channel(), "whisper");
    EXPECT_EQ(ui->whisper_targets().front(), "Ana");
    key(SDLK_RETURN);
    EXPECT_EQ(input()->placeholder(), "Mensagem em Whisper→Ana... (Tab = trocar aba)");
    // A whisper heard while writing to Ana makes the sender the target; the prompt names him.
    events().chat_whisper_received.emit("Caio");
    // The field is already open here, so the prompt has to change on the signal itself and not
    // only when the chat opens.
    EXPECT_EQ(input()->placeholder(), "Mensagem em Whisper→Caio... (Tab = trocar aba)");
    input()->set_text("oi");
    key(SDLK_RETURN);
    frame();
    flush_sent();
    ASSERT_EQ(sent("chat_message").size(), 1u);
    EXPECT_EQ(rec::s(sent("chat_message")[0], "target"), "Caio");
    // Tab cycles the writable tabs; the field keeps the focus.
    tabs()->select_tab("logs");
    key(SDLK_RETURN);
    std::vector<std::string> seen;
    // Three tabs are writable and logs is skipped, so the fourth press shows the wrap from the
    // whisper tab back to global.
    for (int i = 0; i < 4; ++i) {
        key(SDLK_TAB);
        seen.push_back(tabs()->active_tab() + "/" + ui->chat_channel());
        EXPECT_TRUE(input()->has_focus());
    }
    EXPECT_EQ(seen, (std::vector<std::string> { "global/global", "zone/zone", "whisper:Ana/whisper",
                                                "global/global" }));
}

TEST_F(ChatInput, WhisperTargetsKeepTenWithoutRepeats) {
    // Eleven different names go into a list that holds ten, so p1 drops out and p11 is in front.
    for (int i = 1; i <= 11; ++i)
        vandor::GameUIProbe::add_whisper_target(*ui, "p" + std::to_string(i));
    // A known name moves to the front instead of being added again: p11 becomes second and the
    // size stays at ten. The empty name after it changes nothing.
    vandor::GameUIProbe::add_whisper_target(*ui, "p5");
    vandor::GameUIProbe::add_whisper_target(*ui, "");
    const auto& t = ui->whisper_targets();
    ASSERT_EQ(t.size(), 10u);
    EXPECT_EQ(t.front(), "p5");
    EXPECT_EQ(t[1], "p11");
    EXPECT_EQ(std::count(t.begin(), t.end(), "p5"), 1);
    EXPECT_EQ(std::find(t.begin(), t.end(), "p1"), t.end()) << "the oldest fell off";
}

TEST_F(ChatInput, ANameClickWhispersToExactlyThatName) {
    connect();
    // Square brackets are markup in a rich text label, so these names would be damaged if they
    // were escaped or parsed on the way from the click to the message.
    for (const std::string name : { "Ana", "[b]x[/b]", "a]b[", "[url=x]y" }) {
        key(SDLK_RETURN);
        input()->set_text("texto pela metade");
        tabs()->name_clicked.emit(name);
        EXPECT_TRUE(ui->chat_open());
        EXPECT_EQ(input()->text(), "") << "typed text is discarded";
        // The message is a whisper although logs is still the active tab, so the channel here
        // comes from the click and not from the tab.
        EXPECT_EQ(tabs()->active_tab(), "logs") << "the tab stays";
        input()->set_text("oi");
        key(SDLK_RETURN);
        frame();
    }
    flush_sent();
    const auto msgs = sent("chat_message");
    ASSERT_EQ(msgs.size(), 4u);
    EXPECT_EQ(rec::s(msgs[1], "target"), "[b]x[/b]");
    EXPECT_EQ(rec::s(msgs[2], "target"), "a]b[");
    EXPECT_EQ(rec::s(msgs[3], "target"), "[url=x]y");
    // The battle log's links and the bus's whisper entry do the same.
    ui->get_node_as<engine::RichTextLabel>("BattleLog")->meta_clicked.emit(std::string("Bia"));
    EXPECT_EQ(ui->whisper_targets().front(), "Bia");
    events().chat_whisper_target_set.emit("Caio");
    EXPECT_EQ(ui->whisper_targets().front(), "Caio");
    EXPECT_EQ(ui->chat_channel(), "whisper");
}

TEST_F(ChatInput, OpenAndCloseFollowTheFocusOneFrameLate) {
    int opened = 0, closed = 0;
    events().chat_opened.connect(*sink, [&] { ++opened; });
    events().chat_closed.connect(*sink, [&] { ++closed; });
    key(SDLK_RETURN);
    EXPECT_TRUE(ui->chat_open());
    EXPECT_EQ(opened, 1);
    // Focus away and straight back within the frame closes nothing.
    input()->release_focus();
    input()->grab_focus();
    // Two frames give a delayed close time to happen, so an unchanged count shows that regaining
    // the focus cancelled it.
    frame(2);
    EXPECT_TRUE(ui->chat_open());
    EXPECT_EQ(closed, 0);
    EXPECT_EQ(opened, 1);
    // A loss of focus that is not a close keeps the typed text.
    input()->set_text("meio");
    input()->release_focus();
    frame(2);
    EXPECT_FALSE(ui->chat_open());
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(input()->text(), "meio");
    // Escape in the field closes it and discards the text; the Escape goes no further.
    key(SDLK_RETURN);
    input()->set_text("x");
    key(SDLK_ESCAPE);
    frame();
    EXPECT_FALSE(ui->chat_open());
    EXPECT_EQ(input()->text(), "");
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(closed, 2);
    EXPECT_TRUE(sink_node->keys.empty());
    // The Enter that submits does not open the chat again.
    key(SDLK_RETURN);
    // The first Enter opens and this one submits an empty line. The count of three openings covers
    // one for each round of the test; a reopening would make it four.
    key(SDLK_RETURN);
    frame();
    EXPECT_FALSE(ui->chat_open());
    EXPECT_EQ(opened, 3);
}

TEST_F(ChatInput, OpeningExpandsAMinimisedChat) {
    tabs()->set_minimized(true);
    key(SDLK_RETURN);
    EXPECT_FALSE(tabs()->is_minimized());
    EXPECT_TRUE(input()->is_visible_in_tree());
}

TEST_F(ChatInput, OfflineEchoShowsTypedTextLiterally) {
    const std::string evil = "[color=#ff0000]x[/color] [url=Eu]y[/url]";
    // The expected lines use the label's own escape function, so the comparison with the parsed
    // text at the end matters: it checks the result against the raw typed text.
    const std::string safe = engine::RichTextLabel::escape(evil);
    vandor::GameUIProbe::add_whisper_target(*ui, "[b]Ana");
    const std::vector<std::tuple<std::string, std::string, std::string>> cases {
        { evil, "zone", "[color=#aaddff][Zona][/color] [color=#ffffff]Você[/color]: " + safe },
        { "/g " + evil, "global", "[color=#ffcc00][Global][/color] [color=#ffffff]Você[/color]: " + safe },
        { "/p " + evil, "party", "[color=#66ddaa][Party][/color] [color=#ffffff]Você[/color]: " + safe },
        { "/w [b]Ana " + evil, "whisper:[b]Ana",
          "[color=#cc77ff][Whisper] Para " + engine::RichTextLabel::escape("[b]Ana") + "[/color]: " + safe },
    };
    // The tab key carries the whisper name raw, while the shown line carries it escaped. Escaping
    // the key as well would file the echo under a different tab.
    for (const auto& [typed, key_, line] : cases) {
        chat.clear();
        type_line(typed);
        ASSERT_EQ(chat.size(), 1u) << typed;
        EXPECT_EQ(chat[0].first, key_);
        EXPECT_EQ(chat[0].second, line);
    }
    tabs()->select_tab("whisper:[b]Ana");
    frame();
    // Parsing drops the layer's colour tags and turns the escaped brackets back into characters,
    // so the typed tags must appear in full.
    EXPECT_EQ(tabs()->text_area()->get_parsed_text(), "[Whisper] Para [b]Ana: " + evil);
    EXPECT_TRUE(sent().empty());
}

} // namespace
