// End to end: the party between the client application (headless) and a second player on a raw
// socket, against the stand-in server. An invitation by the chat command, accepted, puts both in
// the party: both get its state, the party panel shows both cards, the minimap and the world map
// mark the other member where the server says it stands, and follow it when it steps.
#include "client/net/party_messages.hpp"
#include "client/net/player_messages.hpp"
#include "client/scenes/game/game.hpp"
#include "client/scenes/ui/chat/chat_tabs.hpp"
#include "client/scenes/ui/hud/game_ui.hpp"
#include "client/scenes/ui/maps/expanded_map.hpp"
#include "client/scenes/ui/maps/mini_map.hpp"
#include "client/scenes/ui/panels/party_invite_panel.hpp"
#include "client/scenes/ui/panels/party_panel.hpp"
#include "client/scenes/ui/panels/side_panel.hpp"
#include "client/services/events.hpp"
#include "client/services/named_values.hpp"
#include "client/services/services.hpp"
#include "engine/platform/window.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/line_edit.hpp"
#include "support/game_chat.hpp"
#include "support/hud_probes.hpp"
#include "support/running_app.hpp"
#include "support/screen_harness.hpp"

#include <gtest/gtest.h>

using namespace vandor;
using engine::Record;
using engine::Vec2i;
using testkit::RunningApp;
using namespace std::chrono_literals;
namespace rec = engine::rec;

namespace {

constexpr Vec2i TEMPLE { 280, 251 };

// The other player: in the world beside the temple, reading what reaches it.
struct OtherPlayer {
    testkit::WsTestClient ws;
    int id { -1 };
    // A character of its own, at the temple as a respawn puts it, then in the world.
    bool enter(testkit::ServerFixture& server, const std::string& user, const std::string& name) {
        id = testkit::seed_character_on_the_surface(server, user, "senha-" + user, name, "paladin");
        if (id <= 0 || !ws.connect(server.url()) || !testkit::login(ws, user, "senha-" + user).ok)
            return false;
        ws.send(Record { { "type", "char_select" }, { "character_id", id } });
        if (!ws.recv_type("world_enter", 5s)) return false;
        ws.send(msg::client_ready());
        return true;
    }
    // The next message of that type that also passes `want` (others of the type are skipped).
    std::optional<Record> next(const std::string& type, const std::function<bool(const Record&)>& want = {},
                               std::chrono::milliseconds timeout = 5s) {
        for (int i = 0; i < 40; ++i) {
            auto m = ws.recv_type(type, timeout);
            if (!m) return std::nullopt;
            if (!want || want(*m)) return m;
        }
        return std::nullopt;
    }
};

std::vector<int> member_ids(const Record& update) {
    std::vector<int> out;
    for (const Record& m : rec::list(update, "members"))
        out.push_back(int(rec::i(m, "id", 0)));
    return out;
}

bool marks_at(const map_view::Marks& marks, Vec2i tile) {
    for (const auto& p : marks.party)
        if (p.tile == tile) return true;
    return false;
}

struct PartyGame {
    RunningApp& run;
    GameUI* ui() { return testkit::game_ui(run); }
    PartyPanel* panel() { return ui()->party_panel(); }
    PartyInvitePanel* invites() { return ui()->party_invite_panel(); }
    MiniMap* minimap() { return ui()->side_panel()->minimap(); }
    int own_id() { return int(rec::i(NamedValues(run.tree()).get(named::net_world_enter), "your_id", -1)); }
    void say(const std::string& text) { testkit::say_in_chat(run, text); }
};

// Starts the server, a character at the temple played by the application and the other player
// beside it, both in the world.
struct PartyScene : ::testing::Test {
    testkit::ServerFixture server;
    testkit::TempDir user;
    std::optional<RunningApp> run;
    std::optional<PartyGame> me;
    OtherPlayer bento;
    int my_id { -1 };

    void SetUp() override {
        ASSERT_TRUE(server.start());
        ASSERT_GT(testkit::seed_character_on_the_surface(server, "peregrina", "caminho-longo", "Peregrina",
                                                         "knight"),
                  0);
        run.emplace();
        ASSERT_NO_FATAL_FAILURE(run->enter_game(server, user, "peregrina", "caminho-longo"));
        ASSERT_TRUE(bento.enter(server, "bento", "Bento"));
        me.emplace(PartyGame { *run });
        my_id = me->own_id();
        ASSERT_GT(my_id, 0);
        run->run_until([] { return false; }, 0.3);
    }
    void TearDown() override {
        bento.ws.close();
        run.reset();
        engine::window::reset();
    }

    struct Joined {
        std::optional<Record> invite; // what the other player received
        std::optional<Record> update; // the other player's party_update
    };
    // The application's player invites the other by the chat command and the other accepts;
    // done once both hear the party's state.
    Joined form_party() {
        Joined j;
        me->say("/party invite Bento");
        j.invite = bento.next("party_invite_received");
        if (!j.invite) return j;
        bento.ws.send(msg::party_accept(my_id));
        j.update = bento.next("party_update");
        EXPECT_TRUE(run->run_until([&] { return me->panel()->cards().size() == 2; }, 5.0))
            << "the inviter's panel";
        return j;
    }
};

TEST_F(PartyScene, AnInvitationByChatAcceptedShowsBothMembersOnThePanelAndTheMaps) {
    const Joined joined = form_party();
    ASSERT_TRUE(joined.invite);
    EXPECT_EQ(rec::s(*joined.invite, "from_name"), "Peregrina");
    EXPECT_EQ(rec::i(*joined.invite, "from_id", 0), my_id);
    ASSERT_TRUE(joined.update) << "the invited side hears the party's state";
    const Record& update = *joined.update;
    EXPECT_EQ(rec::i(update, "leader_id", 0), my_id);
    EXPECT_EQ(member_ids(update), (std::vector<int> { my_id, bento.id }));

    PartyPanel* panel = me->panel();
    ASSERT_EQ(panel->cards().size(), 2u);
    EXPECT_TRUE(panel->is_visible_in_tree());
    EXPECT_EQ(panel->card_order(), (std::vector<int> { my_id, bento.id }));
    EXPECT_EQ(panel->count_label()->text(), "Party (2/5)");
    EXPECT_EQ(panel->cards().at(my_id).leader_label->text(), "LIDER");
    EXPECT_EQ(panel->cards().at(bento.id).leader_label->text(), "");
    EXPECT_EQ(panel->cards().at(bento.id).name_label->text(), "Bento");

    // The other member is marked where the server says it stands, on both maps.
    Vec2i at { -1, -1 };
    for (const Record& m : rec::list(update, "members"))
        if (rec::i(m, "id", 0) == bento.id) at = { int(rec::i(m, "x", -1)), int(rec::i(m, "y", -1)) };
    ASSERT_TRUE(run->run_until([&] { return marks_at(me->minimap()->last_marks(), at); }, 5.0))
        << "the minimap marks the member at " << at.x << "," << at.y;
    EXPECT_EQ(me->minimap()->last_marks().party.size(), 1u) << "the player is not marked as a member";
    screens::shoot_frame(*run->app->renderer(), run->tree(), "e2e_party_panel_and_minimap.png");
    GameUIProbe::toggle_world_map(*me->ui());
    ASSERT_TRUE(run->run_until(
        [&] { return me->ui()->world_map() && marks_at(me->ui()->world_map()->last_marks(), at); }, 5.0))
        << "the world map marks the member";

    // The member steps; both maps follow the server's stats.
    Vec2i moved = at;
    for (const char* dir : { "south", "north", "east" }) {
        bento.ws.send(msg::player_move(dir, 1));
        if (run->run_until(
                [&] {
                    for (const auto& p : me->ui()->world_map()->last_marks().party)
                        if (p.tile != at) {
                            moved = p.tile;
                            return true;
                        }
                    return false;
                },
                2.0))
            break;
    }
    ASSERT_NE(moved, at) << "the member's mark moves";
    EXPECT_EQ(std::abs(moved.x - at.x) + std::abs(moved.y - at.y), 1);
    ASSERT_TRUE(run->run_until([&] { return marks_at(me->minimap()->last_marks(), moved); }, 3.0));
    screens::shoot_frame(*run->app->renderer(), run->tree(), "e2e_party_world_map.png");
}

// "Sair" asks the server; the panel changes only on its answer. The party left with one member
// disbands: both hear party_disbanded, and the panel, the party state and the maps' marks go.
TEST_F(PartyScene, SairLeavesOnTheServersAnswerAndAPartyOfOneDisbands) {
    ASSERT_TRUE(form_party().update);
    PartyPanel* panel = me->panel();
    bool answered = false;
    engine::Lifetime life;
    net().message_received.connect(
        life, [&](const Record& m) { answered = answered || rec::s(m, "type") == "party_disbanded"; });

    run->click(panel->leave_button());
    EXPECT_EQ(panel->cards().size(), 2u) << "nothing changes before the server answers";
    EXPECT_TRUE(events().in_party());
    bool early = false;
    ASSERT_TRUE(run->run_until(
        [&] {
            early = early || (!answered && (panel->cards().size() != 2 || !events().in_party()));
            return panel->cards().empty();
        },
        5.0));
    EXPECT_TRUE(answered);
    EXPECT_FALSE(early) << "the panel followed the click, not the server";
    EXPECT_FALSE(panel->is_visible_in_tree());
    EXPECT_FALSE(events().in_party());
    EXPECT_TRUE(bento.next("party_disbanded")) << "the one left behind hears the end of the party";
    EXPECT_TRUE(testkit::tab_holds(*me->ui()->chat_tabs(), ChatTabs::TAB_LOGS, "Sua party foi dissolvida."));
    ASSERT_TRUE(run->run_until([&] { return me->minimap()->last_marks().party.empty(); }, 2.0));
}

// Invitations the application's player does not take: one declined on its card, one left to run
// out. Each card goes, neither side ends in a party, and the inviter hears the refusal.
// The server's own 30 s cannot be moved from a test (the served world runs on the real clock):
// the running out is the client's, by frame time.
TEST_F(PartyScene, ADeclinedOrExpiredInvitationLeavesNoPartyAndTheCardGoes) {
    PartyInvitePanel* invites = me->invites();
    bento.ws.send(msg::party_invite("Peregrina"));
    ASSERT_TRUE(run->run_until([&] { return invites->card(bento.id) != nullptr; }, 5.0))
        << "the invitation's card";
    EXPECT_TRUE(invites->is_visible_in_tree());
    EXPECT_EQ(invites->cards().size(), 1u);
    EXPECT_TRUE(
        testkit::tab_holds(*me->ui()->chat_tabs(), ChatTabs::TAB_LOGS, "Bento te convidou para uma party."));

    engine::Button* decline = run->button("Recusar");
    ASSERT_NE(decline, nullptr);
    run->click(decline);
    EXPECT_TRUE(invites->cards().empty());
    auto refused = bento.next("server_notice", [](const Record& m) {
        return rec::s(m, "message") == "Peregrina recusou o convite.";
    });
    EXPECT_TRUE(refused) << "the server took the refusal";
    run->run_until([] { return false; }, 0.2);
    EXPECT_FALSE(invites->is_visible_in_tree());
    EXPECT_FALSE(events().in_party());
    // The refused invitation is gone on the server: an answer to it now is turned down.
    std::vector<std::string> notices;
    engine::Lifetime life;
    net().message_received.connect(life, [&](const Record& m) {
        if (rec::s(m, "type") == "server_notice") notices.push_back(rec::s(m, "message"));
    });
    net().send(msg::party_accept(bento.id));
    ASSERT_TRUE(run->run_until([&] { return !notices.empty(); }, 5.0));
    EXPECT_EQ(notices.front(), "Esse convite não vale mais.");

    bento.ws.send(msg::party_invite("Peregrina"));
    ASSERT_TRUE(run->run_until([&] { return invites->card(bento.id) != nullptr; }, 5.0));
    // Left alone, the card counts down and goes without a word to the server.
    for (int i = 0; i < 31 && invites->card(bento.id); ++i)
        run->app->frame(1.0);
    EXPECT_EQ(invites->card(bento.id), nullptr) << "the card ran out";
    EXPECT_FALSE(invites->is_visible_in_tree());
    EXPECT_FALSE(bento.next(
        "server_notice",
        [](const Record& m) { return rec::s(m, "message") == "Peregrina recusou o convite."; }, 1s))
        << "running out sends no refusal";
    run->run_until([] { return false; }, 0.3);
    EXPECT_FALSE(events().in_party());
    EXPECT_TRUE(me->panel()->cards().empty());
}

// Party lines reach the members only: a third player beside them hears the zone line said after
// the party line, and never the party line.
TEST_F(PartyScene, PartyChatReachesOnlyTheMembers) {
    ASSERT_TRUE(form_party().update);
    OtherPlayer carla;
    ASSERT_TRUE(carla.enter(server, "carla", "Carla"));
    run->run_until([] { return false; }, 0.3);
    ChatTabs* tabs = me->ui()->chat_tabs();

    me->say("/p só entre nós");
    auto heard = bento.next("chat_message", [](const Record& m) { return rec::s(m, "channel") == "party"; });
    ASSERT_TRUE(heard) << "the member hears the party line";
    EXPECT_EQ(rec::s(*heard, "sender"), "Peregrina");
    EXPECT_EQ(rec::s(*heard, "message"), "só entre nós");
    ASSERT_TRUE(
        run->run_until([&] { return testkit::tab_holds(*tabs, ChatTabs::TAB_PARTY, "só entre nós"); }, 5.0))
        << "the line comes back into the sender's party tab";

    // The member answers on the party channel; the line reaches the application's party tab.
    bento.ws.send(Record { { "type", "chat_message" }, { "channel", "party" }, { "message", "entendido" } });
    ASSERT_TRUE(
        run->run_until([&] { return testkit::tab_holds(*tabs, ChatTabs::TAB_PARTY, "entendido"); }, 5.0));

    me->say("agora todos ouvem");
    auto zone = carla.next("chat_message", [](const Record& m) {
        return rec::s(m, "channel") != "zone" || rec::s(m, "message") == "agora todos ouvem";
    });
    ASSERT_TRUE(zone) << "the outsider hears the zone line";
    EXPECT_EQ(rec::s(*zone, "channel"), "zone")
        << "and no party line came before it: " << rec::s(*zone, "message");
}

} // namespace
