// The party panel and the invitation panel as the party signals drive them, and what they send.
#include "client/scenes/kit/outside_text.hpp"
#include "client/scenes/ui/panels/party_invite_panel.hpp"
#include "client/scenes/ui/panels/party_panel.hpp"
#include "engine/core/log.hpp"
#include "engine/ui/panel_container.hpp"
#include "engine/ui/progress_bar.hpp"
#include "panels_fixture.hpp"
#include "support/hud_probes.hpp"

using namespace vandor;
using namespace panels_test;

namespace {

// Scene tests that play the server's part: they build party records, hand them over through the
// party signals and read back the two panels' cards, labels and colours. set_party() stores the
// state in events() and then emits party_updated, so both panels react to the same record. Tests
// that check what is sent call connect() first and count messages with sent().
class PartyPanels : public PanelsFixture {
protected:
    // No test may use panel() or invites() before this has run, as both reach the interface layer
    // through the world.
    void SetUp() override {
        PanelsFixture::SetUp();
        grass(); // a fixed map: the local floor is 0
        frame();
    }
    PartyPanel* panel() const { return ui()->party_panel(); }
    PartyInvitePanel* invites() const { return ui()->party_invite_panel(); }
    // The defaults go in first and `extra` is laid over them, so a key given there replaces or
    // adds a field: `{ "level", 0 }` keeps hp 80/100 and mp 20/40. The defaults have no "floor" or
    // "online", and tests rely on that absence.
    static Record member(int id, const std::string& name, Record extra = Record::object()) {
        Record m { { "id", id }, { "name", name },  { "class", "knight" }, { "level", 12 },
                   { "hp", 80 }, { "max_hp", 100 }, { "mp", 20 },          { "max_mp", 40 } };
        for (auto it = extra.begin(); it != extra.end(); ++it)
            m[it.key()] = it.value();
        return m;
    }
    // The members are taken by value so that they can be moved into the list, which keeps their
    // order; the cards depend on it. The leader is not checked against the members.
    static Record party(int leader, std::vector<Record> members) {
        Record list = Record::array();
        for (Record& m : members)
            list.push_back(std::move(m));
        return Record { { "leader_id", leader }, { "members", list } };
    }
    // at() throws for an id without a card, so a missing card fails the test instead of reading as
    // an empty one. The reference is good for as long as the panel keeps that card.
    const PartyPanel::Card& card(int id) const { return panel()->cards().at(id); }
    // "-" stands for a label that is gone, which keeps it apart from one that is there but empty,
    // as a non-leader's leader label is.
    std::string text_of(const engine::NodeRef<engine::Label>& l) const { return l ? l->text() : "-"; }
    // A fill that is not a flat style gives the default colour. The bar itself must exist, as it
    // is not checked here.
    engine::Color fill_of(const engine::NodeRef<engine::ProgressBar>& b) const {
        auto* s = dynamic_cast<const engine::StyleBoxFlat*>(b->theme_stylebox("fill"));
        return s ? s->bg_color : engine::Color {};
    }
};

} // namespace

TEST_F(PartyPanels, CardsForTheFirstFiveMembersWithLeaderOwnCardClassAndBars) {
    EXPECT_FALSE(panel()->visible()) << "hidden outside a party";
    set_party(
        party(8, { member(LOCAL_ID, "Ana"), member(8, "Beto", { { "class", "paladin" } }),
                   member(0, "Ninguém"), member(9, "Caio", { { "class", "dark_mage" }, { "level", 0 } }),
                   member(10, "Duda"), member(11, "Edu"), member(12, "Fábio") }));
    EXPECT_TRUE(panel()->visible());
    EXPECT_EQ(panel()->count_label()->text(), "Party (7/5)") << "every record counts, the one of id 0 too";
    // Of the seven records, the one of id 0 gets no card and takes no place, so 9, 10 and 11 come
    // third to fifth and 12 falls past the limit of five.
    EXPECT_EQ(panel()->card_order(), (std::vector<int> { LOCAL_ID, 8, 9, 10, 11 }));
    EXPECT_EQ(text_of(card(8).leader_label), "LIDER");
    EXPECT_EQ(text_of(card(LOCAL_ID).leader_label), "");
    EXPECT_EQ(text_of(card(LOCAL_ID).class_label), "Knight Lv 12");
    // Level 0 leaves the level out, and the class key dark_mage is shown as words with capitals.
    EXPECT_EQ(text_of(card(9).class_label), "Dark Mage");
    EXPECT_EQ(card(8).class_label->theme_color("font_color"), (engine::Color { 0.3f, 0.9f, 1.0f }));
    // The wide yellow border marks the local character, not the leader: 8 leads this party and has
    // the 1 px border.
    EXPECT_EQ(card(LOCAL_ID).style->border_width[0], 2);
    EXPECT_EQ(card(LOCAL_ID).style->border_color, (engine::Color { 0.9f, 0.85f, 0.4f }));
    EXPECT_EQ(card(8).style->border_width[0], 1);
    EXPECT_EQ(text_of(card(8).hp_text), "80/100");
    EXPECT_EQ(text_of(card(8).mp_text), "20/40");

    // The member in the fifth place leaves and a newcomer comes in the same update: the
    // leaver's card goes first, so the newcomer has one at once.
    set_party(party(8, { member(LOCAL_ID, "Ana"), member(8, "Beto"), member(9, "Caio"), member(10, "Duda"),
                         member(13, "Gil") }));
    EXPECT_EQ(panel()->card_order(), (std::vector<int> { LOCAL_ID, 8, 9, 10, 13 }));
    // Another order moves no card.
    set_party(party(8, { member(13, "Gil"), member(LOCAL_ID, "Ana"), member(8, "Beto"), member(9, "Caio"),
                         member(10, "Duda") }));
    EXPECT_EQ(panel()->card_order(), (std::vector<int> { LOCAL_ID, 8, 9, 10, 13 }));

    PartyPanelProbe::toggle_minimized(*panel());
    EXPECT_FALSE(panel()->card_list()->visible());
    EXPECT_EQ(panel()->minimize_button()->text(), "+");
    EXPECT_EQ(panel()->minimize_button()->tooltip_text(), "Expandir");
    EXPECT_TRUE(panel()->visible()) << "the header stays";
    PartyPanelProbe::toggle_minimized(*panel());
    EXPECT_EQ(panel()->minimize_button()->text(), "_");

    // The state is emptied before the signal, in the order set_party() keeps, so a handler that
    // reads it finds no party.
    events().party_state = Record::object();
    events().party_disbanded.emit();
    EXPECT_TRUE(panel()->cards().empty());
    EXPECT_FALSE(panel()->visible());
    EXPECT_EQ(panel()->count_label()->text(), "Party (0/5)");
}

// Stats are matched to existing cards by id, so the party has to be set before they are emitted. A
// field that a record leaves out keeps what the card showed before.
TEST_F(PartyPanels, StatsUpdatesBarsLevelsAndDimming) {
    set_party(
        party(8, { member(LOCAL_ID, "Ana"), member(8, "Beto"), member(9, "Caio"), member(10, "Duda") }));
    Record stats = Record::array();
    stats.push_back(Record { { "id", 8 }, { "hp", 150 }, { "max_hp", 100 }, { "floor", 1 } });
    stats.push_back(Record {
        { "id", 9 }, { "hp", 3 }, { "max_hp", 0 }, { "level", 0 }, { "online", false }, { "floor", 1 } });
    stats.push_back(
        Record { { "id", 10 }, { "hp", 40 }, { "max_hp", 100 }, { "level", 30 }, { "floor", 0 } });
    stats.push_back(Record { { "id", 55 }, { "hp", 1 } }); // no card: ignored
    events().party_stats_updated.emit(stats);
    // The text shows the numbers as sent while the bar stops at full, so 150 of 100 gives a ratio
    // of 1.0 and the green fill.
    EXPECT_EQ(text_of(card(8).hp_text), "150/100");
    EXPECT_DOUBLE_EQ(card(8).hp_bar->ratio(), 1.0);
    EXPECT_EQ(fill_of(card(8).hp_bar), (engine::Color { 0.3f, 0.75f, 0.25f }));
    EXPECT_EQ(text_of(card(8).class_label), "Knight Lv 12") << "no level: unchanged";
    EXPECT_EQ(card(8).panel->modulate(), (engine::Color { 0.75f, 0.75f, 0.9f, 0.85f }))
        << "online on another floor";
    // A maximum of 0 is raised to 1, in the text as well as in the bar, so the bar still has a
    // range to fill.
    EXPECT_EQ(text_of(card(9).hp_text), "3/1");
    EXPECT_DOUBLE_EQ(card(9).hp_bar->max_value(), 1.0);
    EXPECT_EQ(text_of(card(9).class_label), "Knight") << "level 0: the class alone";
    // This record is both offline and on floor 1; being offline decides the tint.
    EXPECT_EQ(card(9).panel->modulate(), (engine::Color { 0.5f, 0.5f, 0.5f, 0.6f }))
        << "offline is grey, not bluish";
    EXPECT_EQ(text_of(card(10).class_label), "Knight Lv 30");
    // 40 of 100 is already below the green range and gives orange.
    EXPECT_EQ(fill_of(card(10).hp_bar), (engine::Color { 0.95f, 0.5f, 0.15f }));
    EXPECT_EQ(card(10).panel->modulate(), engine::Color::white()) << "world floor 0 on a fixed map";
    // No stats came for this card, and the party record that made it names no floor; that does not
    // count as being elsewhere, so it is not dimmed.
    EXPECT_EQ(card(LOCAL_ID).panel->modulate(), engine::Color::white()) << "a record without a floor";
    EXPECT_EQ(panel()->cards().size(), 4u) << "stats make no cards";
}

TEST_F(PartyPanels, LeaveSendsAndWaitsForTheServerAndANewPanelStartsFromTheParty) {
    connect();
    set_party(party(LOCAL_ID, { member(LOCAL_ID, "Ana"), member(8, "Beto") }));
    press(panel()->leave_button());
    press(panel()->leave_button());
    // The button is not locked after the first press: two presses make two messages.
    EXPECT_EQ(sent("party_leave").size(), 2u);
    EXPECT_EQ(panel()->cards().size(), 2u) << "nothing changes until the server answers";

    // The next world's interface layer starts from the party as it stands.
    auto fresh = std::make_unique<PartyPanel>();
    // The tree takes ownership, and the plain pointer serves the checks below. No party signal is
    // emitted after the new panel is made, so its two cards can come just from the state that
    // set_party() stored.
    auto* again = static_cast<PartyPanel*>(ui()->add_child(std::move(fresh)));
    EXPECT_TRUE(again->visible());
    EXPECT_EQ(again->cards().size(), 2u);
    EXPECT_EQ(again->count_label()->text(), "Party (2/5)");
}

TEST_F(PartyPanels, InvitationsCountDownAnswerAndClear) {
    connect();
    engine::log::Capture log;
    EXPECT_FALSE(invites()->visible());
    events().party_invite_received.emit("Beto", 8);
    EXPECT_TRUE(log.contains("[party-invite] recebido de Beto (id=8)"));
    ASSERT_TRUE(invites()->visible());
    EXPECT_NE(label("Beto te convidou", invites()), nullptr);
    // The countdown rounds up: 29.2 s left still reads 30s, and it would read 29s if rounded to
    // the nearest second.
    EXPECT_EQ(text_of(invites()->card(8)->countdown), "30s");
    run(0.8); // 29.2 s left
    EXPECT_EQ(text_of(invites()->card(8)->countdown), "30s");
    run(19.2);
    events().party_invite_received.emit("Outro Nome", 8);
    // After 0.8 + 19.2 s, 10 s were left; a second invitation from the same id sets the time back
    // to 30 and adds no card.
    EXPECT_DOUBLE_EQ(invites()->card(8)->time_left, 30.0);
    EXPECT_EQ(label("Outro Nome te convidou", invites()), nullptr) << "the first invitation's name stays";
    events().party_invite_received.emit("Caio", 9);
    events().party_invite_received.emit("Duda", 10);
    ASSERT_EQ(invites()->cards().size(), 3u);
    // The cards are looked up by inviter id because an answered card leaves the list and shifts
    // the places of the others.
    press(button("Recusar", invites()->card(9)->card.get()));
    press(button("Aceitar", invites()->card(10)->card.get()));
    ASSERT_EQ(invites()->cards().size(), 1u);
    EXPECT_EQ(invites()->cards()[0].from_id, 8);
    const auto declined = sent("party_decline"), accepted = sent("party_accept");
    ASSERT_EQ(declined.size(), 1u);
    // An answer names the inviter's id as leader_id.
    EXPECT_EQ(rec::i(declined[0], "leader_id"), 9);
    ASSERT_EQ(accepted.size(), 1u);
    EXPECT_EQ(rec::i(accepted[0], "leader_id"), 10);

    // Running out: under half a second left shows 1s, then the card goes without a word.
    run(29.5);
    ASSERT_EQ(invites()->cards().size(), 1u);
    EXPECT_EQ(text_of(invites()->card(8)->countdown), "1s");
    // The two answers took four frames, about 0.07 s, so after 29.5 s some 0.43 s were left, and
    // this half second ends them.
    run(0.5);
    EXPECT_TRUE(invites()->cards().empty());
    EXPECT_FALSE(invites()->visible());
    // Still the one decline from the button: running out sends nothing.
    EXPECT_EQ(sent("party_decline").size(), 1u);
}

TEST_F(PartyPanels, PartyUpdatesClearInvitationsOnlyWhenTheyListTheLocalCharacter) {
    events().party_invite_received.emit("Beto", 8);
    events().party_invite_received.emit("Caio", 9);
    set_party(party(20, { member(20, "X"), member(21, "Y") }));
    // A party of strangers, 20 and 21, leaves both invitations standing.
    EXPECT_EQ(invites()->cards().size(), 2u);
    set_party(party(9, { member(9, "Caio"), member(LOCAL_ID, "Ana") }));
    EXPECT_TRUE(invites()->cards().empty());
    EXPECT_FALSE(invites()->visible());

    // Without your_id, only the disbanding, answers and time clear them.
    tree->set_meta("net_world_enter", Record { { "name", "Ana" } });
    events().party_invite_received.emit("Beto", 8);
    set_party(party(9, { member(9, "Caio"), member(LOCAL_ID, "Ana") }));
    // The same party cleared the cards above. Now net_world_enter has no your_id, so the panel
    // cannot tell that the local character is listed.
    EXPECT_EQ(invites()->cards().size(), 1u);
    events().party_disbanded.emit();
    EXPECT_TRUE(invites()->cards().empty());
}

TEST_F(PartyPanels, InvitationsAreBoundedNamelessInvitersShowNoCardAndTheStackStaysCentred) {
    events().party_invite_received.emit("Ninguém", 0);
    events().party_invite_received.emit("Menos", -4);
    EXPECT_TRUE(invites()->cards().empty()) << "no inviter to answer";
    for (int id = 1; id <= 6; ++id)
        events().party_invite_received.emit("P" + std::to_string(id), id);
    ASSERT_EQ(invites()->cards().size(), PartyInvitePanel::MAX_CARDS);
    // Ids 1 to 6 arrive and 2 to 6 remain, so the limit drops the oldest card and does not refuse
    // the newcomer.
    EXPECT_EQ(invites()->cards().front().from_id, 2) << "the oldest went as if it ran out";
    EXPECT_EQ(invites()->cards().back().from_id, 6);

    // The name comes from another player and may hold markup, line breaks or great length. The
    // expected text goes through shown_name() too, so this check follows that function's rules and
    // does not repeat them.
    events().party_invite_received.emit("[color=red]Mau[/color]\n" + std::string(100, 'z'), 40);
    EXPECT_NE(
        label(shown_name("[color=red]Mau[/color]\n" + std::string(100, 'z')) + " te convidou", invites()),
        nullptr);

    EXPECT_EQ(invites()->position(), (Vec2 { 525, 60 }));
    engine::viewport().set_size({ 1000, 600 });
    frame();
    // The stack is 230 wide: (1280 - 230) / 2 = 525 and (1000 - 230) / 2 = 385. The frame after
    // the resize lets the new layout take effect.
    EXPECT_EQ(invites()->position(), (Vec2 { 385, 60 }));
}
