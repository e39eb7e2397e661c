// End to end: the party between the client application (headless) and a second player on a raw
// socket, against the stand-in server. An invitation by the chat command, accepted, puts both in
// the party: both get its state, the party panel shows both cards, the minimap and the world map
// mark the other member where the server says it stands, and follow it when it steps.
#include "client/net/party_messages.hpp"
#include "client/net/player_messages.hpp"
#include "client/scenes/game/game.hpp"
#include "client/scenes/ui/expanded_map.hpp"
#include "client/scenes/ui/game_ui.hpp"
#include "client/scenes/ui/mini_map.hpp"
#include "client/scenes/ui/party_invite_panel.hpp"
#include "client/scenes/ui/party_panel.hpp"
#include "client/scenes/ui/side_panel.hpp"
#include "client/services/named_values.hpp"
#include "client/services/services.hpp"
#include "engine/platform/window.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/line_edit.hpp"
#include "support/running_app.hpp"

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
        if (id <= 0 || !ws.connect(server.url()) || !testkit::login(ws, user, "senha-" + user).ok) return false;
        ws.send(Record { { "type", "char_select" }, { "character_id", id } });
        if (!ws.recv_type("world_enter", 5s)) return false;
        ws.send(msg::client_ready());
        return true;
    }
    // The next message of that type that also passes `want` (others of the type are skipped).
    std::optional<Record> next(const std::string& type, const std::function<bool(const Record&)>& want = {}) {
        for (int i = 0; i < 40; ++i) {
            auto m = ws.recv_type(type, 5s);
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
    Game* game() { return run.scene<Game>(); }
    GameUI* ui() { return game()->world()->game_ui(); }
    PartyPanel* panel() { return ui()->party_panel(); }
    PartyInvitePanel* invites() { return ui()->party_invite_panel(); }
    MiniMap* minimap() { return ui()->side_panel()->minimap(); }
    int own_id() { return int(rec::i(NamedValues(run.tree()).get(named::net_world_enter), "your_id", -1)); }
    void say(const std::string& text) {
        ui()->_open_chat();
        run.app->frame(1.0 / 60.0);
        ui()->chat_input()->set_text(text);
        ui()->_on_chat_submitted(ui()->chat_input()->text());
        run.app->frame(1.0 / 60.0);
    }
};

// Starts the server, a character at the temple played by the application and the other player
// beside it.
struct PartyScene : ::testing::Test {
    testkit::ServerFixture server;
    testkit::TempDir user;
    void SetUp() override {
        ASSERT_TRUE(server.start());
        ASSERT_GT(testkit::seed_character_on_the_surface(server, "peregrina", "caminho-longo", "Peregrina", "knight"),
                  0);
    }
    void TearDown() override { engine::window::reset(); }
};

TEST_F(PartyScene, AnInvitationByChatAcceptedShowsBothMembersOnThePanelAndTheMaps) {
    RunningApp run;
    ASSERT_TRUE(run.start(server.url(), user.path()));
    run.log_in_and_play("peregrina", "caminho-longo");
    OtherPlayer bento;
    ASSERT_TRUE(bento.enter(server, "bento", "Bento"));
    PartyGame me { run };
    const int my_id = me.own_id();
    ASSERT_GT(my_id, 0);
    run.run_until([] { return false; }, 0.3);

    me.say("/party invite Bento");
    auto invite = bento.next("party_invite_received");
    ASSERT_TRUE(invite);
    EXPECT_EQ(rec::s(*invite, "from_name"), "Peregrina");
    EXPECT_EQ(rec::i(*invite, "from_id", 0), my_id);
    bento.ws.send(msg::party_accept(my_id));

    auto update = bento.next("party_update");
    ASSERT_TRUE(update) << "the invited side hears the party's state";
    EXPECT_EQ(rec::i(*update, "leader_id", 0), my_id);
    EXPECT_EQ(member_ids(*update), (std::vector<int> { my_id, bento.id }));

    ASSERT_TRUE(run.run_until([&] { return me.panel()->cards().size() == 2; }, 5.0)) << "the inviter's panel";
    EXPECT_TRUE(me.panel()->is_visible_in_tree());
    EXPECT_EQ(me.panel()->card_order(), (std::vector<int> { my_id, bento.id }));
    EXPECT_EQ(me.panel()->count_label()->text(), "Party (2/5)");
    EXPECT_EQ(me.panel()->cards().at(my_id).leader_label->text(), "LIDER");
    EXPECT_EQ(me.panel()->cards().at(bento.id).leader_label->text(), "");
    EXPECT_EQ(me.panel()->cards().at(bento.id).name_label->text(), "Bento");

    // The other member is marked where the server says it stands, on both maps.
    Vec2i at { -1, -1 };
    for (const Record& m : rec::list(*update, "members"))
        if (rec::i(m, "id", 0) == bento.id) at = { int(rec::i(m, "x", -1)), int(rec::i(m, "y", -1)) };
    ASSERT_TRUE(run.run_until([&] { return marks_at(me.minimap()->last_marks(), at); }, 5.0))
        << "the minimap marks the member at " << at.x << "," << at.y;
    EXPECT_EQ(me.minimap()->last_marks().party.size(), 1u) << "the player is not marked as a member";
    me.ui()->_toggle_world_map();
    ASSERT_TRUE(run.run_until([&] { return me.ui()->world_map() && marks_at(me.ui()->world_map()->last_marks(), at); },
                              5.0))
        << "the world map marks the member";

    // The member steps; both maps follow the server's stats.
    Vec2i moved = at;
    for (const char* dir : { "south", "north", "east" }) {
        bento.ws.send(msg::player_move(dir, 1));
        if (run.run_until([&] {
                for (const auto& p : me.ui()->world_map()->last_marks().party)
                    if (p.tile != at) {
                        moved = p.tile;
                        return true;
                    }
                return false;
            }, 2.0))
            break;
    }
    ASSERT_NE(moved, at) << "the member's mark moves";
    EXPECT_EQ(std::abs(moved.x - at.x) + std::abs(moved.y - at.y), 1);
    ASSERT_TRUE(run.run_until([&] { return marks_at(me.minimap()->last_marks(), moved); }, 3.0));
}

} // namespace
