// Parties over real sockets: invitations and their answers, the leader's rights, the lead
// handed on, disbanding, the size limit, party chat and the members' stats.
#include "server_services_test_base.hpp"

using namespace worldnet;
using engine::rec::i;

namespace {

std::vector<int64_t> member_ids(const Record& update) {
    std::vector<int64_t> out;
    for (const Record& m : update["members"])
        out.push_back(i(m, "id"));
    return out;
}

} // namespace

class PartyTest : public ServicesTest {
protected:
    void invite(Hero& from, const Hero& to) {
        clock.advance(1s);
        from->send(Record { { "type", "party_invite" }, { "target_name", "Heroi " + to.user } });
    }
    void answer(Hero& h, const Hero& leader, const char* type) {
        h->send(Record { { "type", type }, { "leader_id", leader.id } });
    }
    // The next notice other than the inviter's "Convite enviado" lines.
    std::string notice(Hero& h) {
        for (;;) {
            auto n = expect(h, "server_notice");
            if (!n) return {};
            std::string text = (*n)["message"].get<std::string>();
            if (text.rfind("Convite enviado", 0) != 0) return text;
        }
    }
};

TEST_F(PartyTest, InvitesAnswersLeadersAndDisbanding) {
    Hero a = create("ana"), b = create("bia"), c = create("ciro"), d = create("davi");
    place({ { &a, "world_floor0", 280, 251 },
            { &b, "world_floor0", 281, 251 },
            { &c, "world_floor0", 282, 251 },
            { &d, "world_floor0", 283, 251 } });
    play(a);
    play(b);
    play(c);
    play(d);

    invite(a, b);
    auto got = expect(b, "party_invite_received");
    ASSERT_TRUE(got);
    EXPECT_EQ((*got)["from_id"], a.id);
    EXPECT_EQ((*got)["from_name"], "Heroi ana");
    answer(b, a, "party_accept");
    for (Hero* h : { &a, &b }) {
        auto up = expect(*h, "party_update");
        ASSERT_TRUE(up);
        EXPECT_EQ((*up)["leader_id"], a.id);
        EXPECT_EQ(member_ids(*up), (std::vector<int64_t> { a.id, b.id }));
        EXPECT_EQ((*up)["members"][1]["name"], "Heroi bia");
        EXPECT_EQ((*up)["members"][1]["class"], "knight");
        EXPECT_EQ((*up)["members"][1]["online"], true);
    }

    // Only the leader invites; a refusal reaches the inviter; a late answer is void.
    invite(b, c);
    EXPECT_NE(notice(b).find("líder"), std::string::npos);
    invite(a, c);
    ASSERT_TRUE(expect(c, "party_invite_received"));
    answer(c, a, "party_decline");
    EXPECT_NE(notice(a).find("recusou"), std::string::npos);
    invite(a, c);
    ASSERT_TRUE(expect(c, "party_invite_received"));
    clock.advance(31s);
    answer(c, a, "party_accept");
    EXPECT_NE(notice(c).find("não vale"), std::string::npos);
    // A forged acceptance (no invitation from that leader) joins nobody.
    answer(d, a, "party_accept");
    EXPECT_NE(notice(d).find("não vale"), std::string::npos);

    // Party chat reaches the members only.
    a->send(Record { { "type", "chat_message" }, { "channel", "party" }, { "message", "vamos" } });
    for (Hero* h : { &a, &b }) {
        auto line = expect(*h, "chat_message");
        ASSERT_TRUE(line);
        EXPECT_EQ((*line)["channel"], "party");
        EXPECT_EQ((*line)["message"], "vamos");
    }
    EXPECT_TRUE(none_before_pile(c, "chat_message", 282, 251, 0));

    // Stats name every member while values change.
    clock.advance(1s);
    step(b, "south");
    // Once the world has taken the step, the next half-second mark of its clock sends them (a
    // mark passed before the step came finds nothing changed).
    ASSERT_TRUE(expect(b, "player_move_ack"));
    clock.advance(1s);
    auto stats = expect(a, "party_member_stats");
    ASSERT_TRUE(stats);
    EXPECT_EQ(member_ids(*stats), (std::vector<int64_t> { a.id, b.id }));

    // Kick and promote are the leader's; the lead can be handed on.
    b->send(Record { { "type", "party_kick" }, { "target_id", a.id } });
    EXPECT_NE(notice(b).find("líder"), std::string::npos);
    a->send(Record { { "type", "party_promote" }, { "target_id", b.id } });
    auto up = expect(a, "party_update");
    ASSERT_TRUE(up);
    EXPECT_EQ((*up)["leader_id"], b.id);
    // The new leader invites; then the old one leaves and the party goes on without it. The
    // answer waits for the invitation: the two come from different connections, so an answer
    // sent at once may reach the world first.
    invite(b, c);
    ASSERT_TRUE(expect(c, "party_invite_received"));
    answer(c, b, "party_accept");
    up = expect(c, "party_update");
    ASSERT_TRUE(up);
    EXPECT_EQ(member_ids(*up), (std::vector<int64_t> { a.id, b.id, c.id }));
    b->send(Record { { "type", "party_leave" } });
    ASSERT_TRUE(expect(b, "party_disbanded"));
    up = expect(c, "party_update");
    ASSERT_TRUE(up);
    EXPECT_EQ((*up)["leader_id"], a.id); // the longest in the party leads
    EXPECT_EQ(member_ids(*up), (std::vector<int64_t> { a.id, c.id }));
    // A kick that leaves one member disbands the party.
    a->send(Record { { "type", "party_kick" }, { "target_id", c.id } });
    ASSERT_TRUE(expect(c, "party_disbanded"));
    ASSERT_TRUE(expect(a, "party_disbanded"));
    // Hostile values answer with a notice and change nothing.
    for (Record bad : { Record { { "type", "party_invite" }, { "target_name", Record::array() } },
                        Record { { "type", "party_kick" }, { "target_id", 1e300 } },
                        Record { { "type", "party_promote" }, { "target_id", "x" } },
                        Record { { "type", "party_invite" }, { "target_name", std::string(5000, 'n') } } }) {
        clock.advance(1s);
        a->send(bad);
        EXPECT_FALSE(notice(a).empty()) << bad.dump().substr(0, 60);
    }
}

TEST_F(PartyTest, FiveMembersAtMostAndALeaverLeavesWithTheGame) {
    std::vector<Hero> h;
    for (const char* n : { "ana", "bia", "ciro", "davi", "edu", "fabi" })
        h.push_back(create(n));
    std::vector<std::tuple<Hero*, std::string, int, int>> where;
    for (size_t k = 0; k < h.size(); ++k)
        where.push_back({ &h[k], "world_floor0", 280 + int(k), 251 });
    place(where);
    for (Hero& x : h)
        play(x);
    for (size_t k = 1; k < 5; ++k) {
        invite(h[0], h[k]);
        ASSERT_TRUE(expect(h[k], "party_invite_received"));
        answer(h[k], h[0], "party_accept");
        ASSERT_TRUE(expect(h[k], "party_update"));
    }
    invite(h[0], h[5]);
    EXPECT_NE(notice(h[0]).find("cheia"), std::string::npos);
    // Leaving the game leaves the party.
    h[4]->close();
    Record up;
    for (;;) {
        auto m = expect(h[0], "party_update");
        ASSERT_TRUE(m);
        if ((*m)["members"].size() == 4) {
            up = *m;
            break;
        }
    }
    EXPECT_EQ(member_ids(up), (std::vector<int64_t> { h[0].id, h[1].id, h[2].id, h[3].id }));
}
