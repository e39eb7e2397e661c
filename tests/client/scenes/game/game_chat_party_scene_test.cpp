// Chat lines in their five forms with their keys and bubbles, and the party state as the
// server's reports merge into it.
#include "dispatch_fixture.hpp"
#include "engine/render/label_2d.hpp"

using namespace dispatch_test;

namespace {

// Server messages are pushed through the controller, and the results are read in three places: the
// recorded chat lines, the bubble nodes under the figures, and the shared party state on the event
// bus. The chat test runs a table of cases over one local and one remote figure, clearing both
// between cases. The party test is a single sequence in which each message builds on the state
// left by the one before.
class GameChatParty : public DispatchFixture {
protected:
    // Finds the bubble by its node name. A null figure also gives null, so an expected absence
    // proves something only when the figure exists.
    static const engine::Label2D* bubble(const engine::Node* figure) {
        return figure ? figure->find_child_as<engine::Label2D>("ChatBubble") : nullptr;
    }
    // The target key is left out entirely when empty, so such a message carries no target field at
    // all.
    void chat_from(const std::string& channel, const std::string& sender, int sender_id,
                   const std::string& message, const std::string& target = "") {
        Record m {
            { "channel", channel }, { "sender", sender }, { "sender_id", sender_id }, { "message", message }
        };
        if (!target.empty()) m["target"] = target;
        send("chat_message", m);
    }
};

// Each case names the channel key, the exact markup line and the one figure that may carry a
// bubble. Both figures are checked every time, so a bubble over the wrong one fails as well.
TEST_F(GameChatParty, TheFiveChatFormsWithTheirKeysAndBubbles) {
    // Ana needs a figure in the world, or her bubbles would have nowhere to hang.
    spawn_remote(21, "Ana");
    std::vector<std::string> whispers_from;
    events().chat_whisper_received.connect(*sink, [&](const std::string& n) { whispers_from.push_back(n); });
    struct Case {
        std::string channel;
        int sender_id;
        std::string key, line;
        const engine::Node* bubble_over; // none: no bubble anywhere
        engine::Color colour;
    };
    const engine::Node* me = player();
    const engine::Node* ana = remote(21);
    // The sender id decides a whisper's direction. With OWN_ID it is outgoing: keyed by the target
    // Bob, with no bubble. From 21 it is incoming: keyed by the sender, with the bubble over the
    // local player, as for party lines. Global and zone bubbles hang over the speaker. The
    // unlisted channel "trade" falls back to the zone form. Bubble colours can be checked against
    // the markup, as #ffcc00 is 1.0, 0.8, 0.0, but the zone bubble has a colour of its own.
    const std::vector<Case> cases {
        { "global",
          21,
          "global",
          "[color=#ffcc00][Global][/color] [color=#ffffff][url=Ana][b]Ana[/b][/url][/color]: oi",
          ana,
          { 1.0f, 0.8f, 0.0f } },
        { "whisper",
          OWN_ID,
          "whisper:Bob",
          "[color=#cc77ff][Whisper] Para [url=Bob]Bob[/url][/color]: oi",
          nullptr,
          {} },
        { "whisper",
          21,
          "whisper:Ana",
          "[color=#cc77ff][Whisper][/color] [color=#ffffff][url=Ana][b]Ana[/b][/url][/color] sussurra: oi",
          me,
          { 0.8f, 0.47f, 1.0f } },
        { "party",
          21,
          "party",
          "[color=#66ddaa][Party][/color] [color=#ffffff][url=Ana][b]Ana[/b][/url][/color]: oi",
          me,
          { 0.4f, 0.87f, 0.67f } },
        { "zone",
          OWN_ID,
          "zone",
          "[color=#aaddff][Zona][/color] [color=#ffffff][url=Ana][b]Ana[/b][/url][/color]: oi",
          me,
          { 1.0f, 1.0f, 0.7f } },
        { "trade",
          21,
          "zone",
          "[color=#aaddff][Zona][/color] [color=#ffffff][url=Ana][b]Ana[/b][/url][/color]: oi",
          ana,
          { 1.0f, 1.0f, 0.7f } },
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.channel + " from " + std::to_string(k.sender_id));
        // Bubbles outlive their case. Without this, the one over Ana from the global case would
        // break the whisper case that expects none.
        for (engine::Node* figure :
             { static_cast<engine::Node*>(player()), static_cast<engine::Node*>(remote(21)) })
            if (engine::Node* b = figure->find_child("ChatBubble")) figure->remove_child(b);
        chat.clear();
        // Every case sends the target Bob, which shows that only the outgoing whisper uses it.
        chat_from(k.channel, "Ana", k.sender_id, "oi", "Bob");
        ASSERT_EQ(chat.size(), 1u);
        EXPECT_EQ(chat[0].first, k.key);
        EXPECT_EQ(chat[0].second, k.line);
        for (const engine::Node* figure : { me, ana }) {
            const engine::Label2D* b = bubble(figure);
            if (figure == k.bubble_over) {
                ASSERT_NE(b, nullptr);
                EXPECT_EQ(b->text(), "oi");
                EXPECT_EQ(b->color(), k.colour);
            } else {
                EXPECT_EQ(b, nullptr);
            }
        }
    }
    // Of the two whispers in the table only the incoming one raises the signal.
    EXPECT_EQ(whispers_from, std::vector<std::string> { "Ana" });
    // The bubble shows a message as sent, markup and all, as plain text.
    chat_from("zone", "Ana", 21, "[url=evil]x[/url]");
    frame(); // the bubble it replaced goes at the frame's end
    EXPECT_EQ(bubble(remote(21))->text(), "[url=evil]x[/url]");
    // A speaker that no registry holds shows no bubble.
    chat_from("zone", "Zed", 99, "oi");
    // The list was last cleared before the final table case, so it holds that line, the markup
    // line and Zed's. A missing figure costs the bubble, not the chat line.
    EXPECT_EQ(chat.size(), 3u);
}

// A full update replaces the member list, while a stats report decides who stays and in what order
// but may change only certain keys of each member.
TEST_F(GameChatParty, PartyStateMergesTheServersReports) {
    std::vector<Record> updated, stats;
    int disbanded = 0;
    events().party_updated.connect(*sink, [&](const Record& r) { updated.push_back(r); });
    events().party_stats_updated.connect(*sink, [&](const Record& r) { stats.push_back(r); });
    events().party_disbanded.connect(*sink, [&] { ++disbanded; });

    // The members differ on purpose: Ana has an additional key and Bia has no hp, which shows
    // whether the update fills in or strips anything.
    const Record members = Record::array(
        { Record { { "id", 21 }, { "name", "Ana" }, { "hp", 50 }, { "extra", 1 } },
          Record { { "id", 22 }, { "name", "Bia" } }, Record { { "id", OWN_ID }, { "name", "Eu" } } });
    send("party_update", { { "leader_id", 21 }, { "members", members } });
    ASSERT_EQ(updated.size(), 1u);
    EXPECT_EQ(events().party_state["members"], members) << "stored as they came";

    // Two of three reported: two stay, in the report's order, merged in place; leader_id stays.
    send("party_member_stats",
         { { "members", Record::array({ Record { { "id", OWN_ID }, { "hp", 9 }, { "name", "X" } },
                                        Record { { "id", 21 }, { "hp", 40 }, { "online", false } } }) } });
    const Record& now = events().party_state["members"];
    // Bia, id 22, is absent from the report and so leaves the list.
    ASSERT_EQ(now.size(), 2u);
    EXPECT_EQ(now[0], (Record { { "id", OWN_ID }, { "name", "Eu" }, { "hp", 9 } }))
        << "only the stat keys are copied";
    // Ana's hp goes from 50 to 40 and online is added, while name and extra survive from the
    // earlier update.
    EXPECT_EQ(
        now[1],
        (Record { { "id", 21 }, { "name", "Ana" }, { "hp", 40 }, { "extra", 1 }, { "online", false } }));
    EXPECT_EQ(events().party_state["leader_id"], 21);
    ASSERT_EQ(stats.size(), 1u);
    // Listeners receive the merged list, not the raw report, so names are included.
    EXPECT_EQ(stats[0], now);

    send("party_disbanded", {});
    EXPECT_FALSE(events().in_party());
    EXPECT_EQ(disbanded, 1);
    // Stats after the end make a party again, without a leader.
    send("party_member_stats", { { "members", Record::array({ Record { { "id", 21 }, { "hp", 1 } } }) } });
    EXPECT_TRUE(events().in_party());
    EXPECT_FALSE(events().party_state.contains("leader_id"));
    // Ana's old name does not come back, so the disband really emptied the member list.
    EXPECT_EQ(events().party_state["members"], Record::array({ Record { { "id", 21 }, { "hp", 1 } } }));
}

} // namespace
