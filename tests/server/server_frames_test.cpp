#include "engine/core/log.hpp"
#include "server_test_base.hpp"

namespace {

using engine::Record;
using testkit::WsTestClient;
using namespace std::chrono_literals;

TEST_F(ServerTest, PingIsAnsweredWithPong) {
    auto c = connect();
    c->send(Record { { "type", "ping" }, { "t", 123456 } });
    auto r = c->recv();
    ASSERT_TRUE(r);
    EXPECT_EQ((*r)["type"], "pong");
    EXPECT_EQ((*r)["t"], 123456);
}

TEST_F(ServerTest, UnknownAndTypelessMessagesAreIgnored) {
    auto c = connect();
    c->send(Record { { "type", "dance" } });
    c->send(Record { { "no_type", true } });
    c->send(Record { { "type", 42 } });
    c->send(Record { { "type", "ping" } });
    auto r = c->recv();
    ASSERT_TRUE(r);
    EXPECT_EQ((*r)["type"], "pong");
}

TEST_F(ServerTest, AnOversizedFrameClosesThatConnectionWith1009) {
    auto victim = connect();
    auto bystander = account("alice");
    victim->send_text(std::string(1024 * 1024 + 1, 'x'));
    EXPECT_TRUE(victim->wait_closed(10s));
    EXPECT_EQ(victim->close_code(), 1009);

    bystander->send(Record { { "type", "ping" } });
    EXPECT_TRUE(bystander->recv_type("pong"));
}

TEST_F(ServerTest, AFrameOfExactlyOneMebibyteIsAccepted) {
    auto c = connect();
    const std::string head = "{\"type\":\"padding\",\"pad\":\"";
    const std::string tail = "\"}";
    std::string frame = head + std::string(1024 * 1024 - head.size() - tail.size(), 'p') + tail;
    ASSERT_EQ(frame.size(), 1024u * 1024u);
    ASSERT_TRUE(c->send_text(frame));
    c->send(Record { { "type", "ping" } });
    EXPECT_TRUE(c->recv_type("pong", 10s));
    EXPECT_TRUE(c->is_open());
}

TEST(ServerFrames, FramesThatAreNotJsonObjectsAreDroppedAndLogged) {
    engine::log::Capture capture;
    {
        testkit::ServerFixture fx { SERVER_FIXTURE_CONTENT };
        ASSERT_TRUE(fx.start());
        WsTestClient c;
        ASSERT_TRUE(c.connect(fx.url()));
        const char* frames[] = { "[]", "null", "42", "\"text\"", "not json", "{\"type\":", "" };
        for (const char* f : frames)
            ASSERT_TRUE(c.send_text(f));
        // Not UTF-8: a text frame like this fails the connection (1007), a binary one is just dropped.
        ASSERT_TRUE(c.send_text("\xff\xfe{}", /*binary=*/true));
        ASSERT_TRUE(c.send_text("{\"type\":\"ping\"}", /*binary=*/true)); // binary frames are read as text
        auto r = c.recv();
        ASSERT_TRUE(r);
        EXPECT_EQ((*r)["type"], "pong");
        EXPECT_TRUE(c.is_open());
        c.close();
        fx.stop();
    }
    EXPECT_EQ(capture.count("that is not a JSON object"), 8);
}

TEST_F(ServerTest, ATextFrameThatIsNotUtf8FailsTheConnection) {
    auto c = connect();
    c->send_text("{\"type\":\"ping\",\"x\":\"\xff\"}");
    EXPECT_TRUE(c->wait_closed());
    EXPECT_EQ(c->close_code(), 1007);
}

TEST_F(ServerTest, OnlyThePathWsUpgrades) {
    WsTestClient c;
    EXPECT_FALSE(c.connect("ws://127.0.0.1:" + std::to_string(fx.server()->port()) + "/other"));
    WsTestClient d;
    EXPECT_TRUE(d.connect("ws://127.0.0.1:" + std::to_string(fx.server()->port()) + "/ws"));
}

TEST_F(ServerTest, AFloodOfMessagesIsCutOff) {
    auto c = account("alice");
    // Far more than a client keeps queued; the server must not grow without bound.
    std::string frame = "{\"type\":\"char_list\"}";
    int sent = 0;
    for (; sent < 20000 && c->is_open(); ++sent)
        if (!c->send_text(frame, false, 2s)) break;
    // Either every request was answered in order, or the connection was closed for flooding.
    int lists = 0;
    while (auto m = c->recv(2s))
        if ((*m)["type"] == "char_list") ++lists;
    if (c->is_open())
        EXPECT_EQ(lists, sent);
    else
        EXPECT_TRUE(c->close_code() == 1008 || c->close_code() == -1) << c->close_code();
}

TEST_F(ServerTest, AStoppedServerLetsItsClientsGo) {
    auto c = account("alice");
    fx.stop();
    EXPECT_TRUE(c->wait_closed(5s));
    EXPECT_FALSE(c->is_open());
    EXPECT_EQ(c->close_code(), 1001);
}

} // namespace

namespace {

// A message may come in fragments, up to a bound; empty continuation frames count too.
TEST_F(ServerTest, AMessageInTooManyFragmentsClosesTheConnection) {
    const int max = server::ServerOptions {}.max_fragments;
    ASSERT_EQ(fx.options().max_fragments, max);
    auto c = connect();
    std::vector<std::string> parts { "{\"type\":", "\"ping\",", "\"t\":5}" };
    parts.resize(static_cast<size_t>(max), ""); // the rest empty, the whole within the bound
    ASSERT_TRUE(c->send_fragments(parts));
    auto pong = c->recv_type("pong");
    ASSERT_TRUE(pong);
    EXPECT_EQ((*pong)["t"], 5);

    engine::log::Capture capture;
    parts.push_back("");
    c->send_fragments(parts);
    EXPECT_TRUE(c->wait_closed());
    // Logged when the server lets go of the connection, a moment after the client saw it end.
    EXPECT_TRUE(
        testkit::wait_until([&] { return capture.contains("a message in more than 1024 fragments"); }, 10));
    // The server goes on.
    auto other = connect();
    other->send(Record { { "type", "ping" } });
    EXPECT_TRUE(other->recv_type("pong"));
}

} // namespace
