#include "engine/core/log.hpp"
#include "engine/net/websocket_client.hpp"
#include "support/net_http_server.hpp"
#include "support/net_test_certs.hpp"
#include "support/net_thread_server.hpp"
#include "support/net_wait.hpp"
#include "support/net_ws_server.hpp"

#include <gtest/gtest.h>

namespace {

using engine::WebSocketClient;
using State = WebSocketClient::State;
using testkit::WsTestServer;

// Polls the client until the condition holds or 5 s pass.
bool pump(WebSocketClient& c, const std::function<bool()>& cond, double seconds = 5.0) {
    // The poll comes before the condition, so the condition sees what that poll changed. The
    // result is false when time runs out, which lets a test pass a short limit to show that
    // something does not happen.
    return testkit::wait_until(
        [&] {
            c.poll();
            return cond();
        },
        seconds);
}

// Waiting for the state to leave Connecting, not for Open, makes a failed attempt return at once
// instead of using up the 5 s. False covers both an address refused by connect_to_url and an
// attempt that ended in another state.
bool open(WebSocketClient& c, const std::string& url) {
    if (c.connect_to_url(url) != engine::NET_OK) return false;
    return pump(c, [&] { return c.ready_state() != State::Connecting; }) && c.ready_state() == State::Open;
}

// Takes every waiting frame.
std::vector<std::string> take_all(WebSocketClient& c) {
    std::vector<std::string> out;
    // There is no poll here, so this returns what earlier polls queued. It also works once the
    // client is Closed, which the tests on ended connections rely on.
    while (c.available_packet_count() > 0)
        out.push_back(c.get_packet());
    return out;
}

TEST(WebSocketClient, MalformedAddressFailsAtOnceAndStaysClosed) {
    WebSocketClient c;
    for (const char* url : { "", "localhost:8080/ws", "http://localhost/ws", "ws://", "ws://host:99999/" }) {
        EXPECT_EQ(c.connect_to_url(url), engine::NET_ERR_BAD_ADDRESS) << url;
        EXPECT_EQ(c.ready_state(), State::Closed) << url;
    }
    c.poll();
    EXPECT_EQ(c.ready_state(), State::Closed);
    // -1 means that no close status was received. Here no connection was even started.
    EXPECT_EQ(c.close_code(), -1);
}

TEST(WebSocketClient, OpensEchoesInOrderAndSendsTheTarget) {
    WsTestServer server;
    WebSocketClient c;
    EXPECT_EQ(c.connect_to_url(server.url("/ws?x=1")), engine::NET_OK);
    EXPECT_EQ(c.ready_state(), State::Connecting);
    // The attempt is still in progress, so the send is refused, not held for later: "early" must
    // be missing from the frames the server lists further down.
    EXPECT_EQ(c.send_text("early"), engine::NET_ERR_NOT_OPEN);
    ASSERT_TRUE(pump(c, [&] { return c.ready_state() == State::Open; }));
    EXPECT_EQ(server.last_target(), "/ws?x=1");

    std::vector<std::string> sent;
    for (int i = 0; i < 200; ++i) {
        sent.push_back(R"({"type":"n","i":)" + std::to_string(i) + "}");
        ASSERT_EQ(c.send_text(sent.back()), engine::NET_OK);
    }
    std::vector<std::string> got;
    ASSERT_TRUE(pump(c, [&] {
        for (auto& p : take_all(c))
            got.push_back(p);
        return got.size() >= sent.size();
    }));
    EXPECT_EQ(got, sent);
    EXPECT_EQ(server.received(), sent);
    // An empty queue gives an empty string, so the count, not the returned text, tells whether a
    // packet was waiting.
    EXPECT_EQ(c.get_packet(), "");
    EXPECT_EQ(c.available_packet_count(), 0);
}

TEST(WebSocketClient, FramesArrivingTogetherWaitInArrivalOrder) {
    WsTestServer::Options o;
    o.on_open = [] { return WsTestServer::Reply::send({ "a", "b", "c" }); };
    WsTestServer server(o);
    WebSocketClient c;
    ASSERT_TRUE(open(c, server.url()));
    // The packets are left in the queue while polling goes on, so the count can reach 3 before the
    // order is checked.
    ASSERT_TRUE(pump(c, [&] { return c.available_packet_count() == 3; }));
    EXPECT_EQ(take_all(c), (std::vector<std::string> { "a", "b", "c" }));
}

TEST(WebSocketClient, ConnectWhileNotClosedIsRefused) {
    WsTestServer server;
    WebSocketClient c;
    ASSERT_EQ(c.connect_to_url(server.url()), engine::NET_OK);
    // Refused while Connecting and again once Open. A refusal must leave the connection already
    // under way untouched, which is why the first attempt still has to reach Open.
    EXPECT_EQ(c.connect_to_url(server.url()), engine::NET_ERR_BUSY);
    ASSERT_TRUE(pump(c, [&] { return c.ready_state() == State::Open; }));
    EXPECT_EQ(c.connect_to_url(server.url()), engine::NET_ERR_BUSY);
    EXPECT_EQ(c.ready_state(), State::Open);
}

TEST(WebSocketClient, RefusedConnectionEndsClosedWithoutOpen) {
    testkit::RefusingPort port;
    WebSocketClient c;
    ASSERT_EQ(c.connect_to_url(port.url()), engine::NET_OK);
    bool seen_open = false;
    ASSERT_TRUE(pump(c, [&] {
        // Sampled after each poll and kept once true, so an Open state that lasted for a single
        // poll would still be noticed.
        seen_open = seen_open || c.ready_state() == State::Open;
        return c.ready_state() == State::Closed;
    }));
    EXPECT_FALSE(seen_open);
    EXPECT_EQ(c.close_code(), -1);
    EXPECT_EQ(c.close_reason(), "");
    // With no close frame there is no code or reason to report, so the cause of the failure has to
    // be found in last_error().
    EXPECT_FALSE(c.last_error().empty());
}

TEST(WebSocketClient, HandshakeTimeLimitEndsASilentServer) {
    // An HTTP server that holds the answer back stands for a server that never upgrades.
    testkit::HttpTestServer silent;
    silent.route("/ws", { .body = "late", .delay_s = 30.0 });
    WebSocketClient c;
    // 0.3 s is far below both the server's 30 s delay and the 5 s of pump(), so a Closed state
    // within the wait comes from the client's own limit.
    c.set_handshake_timeout(0.3);
    std::string url = silent.url("/ws");
    engine::log::Capture capture;
    ASSERT_EQ(c.connect_to_url("ws" + url.substr(4)), engine::NET_OK);
    ASSERT_TRUE(pump(c, [&] { return c.ready_state() == State::Closed; }));
    EXPECT_EQ(c.close_code(), -1);
    // The request did reach the server, so the time ran out while waiting for the answer and not
    // while connecting.
    EXPECT_EQ(silent.request_count(), 1);
    EXPECT_TRUE(capture.contains("this client gave up: handshake took longer than 0.3 s"));
}

TEST(WebSocketClient, NonUpgradingServerFailsTheConnection) {
    testkit::HttpTestServer plain;
    // An ordinary HTTP answer is not the 101 status that a WebSocket upgrade needs, so the
    // handshake must fail although the server replied promptly.
    plain.route("/ws", { .body = "no websocket here" });
    WebSocketClient c;
    std::string url = plain.url("/ws");
    ASSERT_EQ(c.connect_to_url("ws" + url.substr(4)), engine::NET_OK);
    bool seen_open = false;
    ASSERT_TRUE(pump(c, [&] {
        seen_open = seen_open || c.ready_state() == State::Open;
        return c.ready_state() == State::Closed;
    }));
    EXPECT_FALSE(seen_open);
    EXPECT_EQ(c.close_code(), -1);
}

TEST(WebSocketClient, DebugLineNamesTheAddressWithoutItsQuery) {
    // The debug switch is shared by the whole process. Its earlier value is kept and put back
    // below so that later tests log as they did before.
    bool was = engine::log::debug_enabled();
    engine::log::set_debug(true);
    engine::log::Capture capture;
    WebSocketClient c;
    testkit::RefusingPort port;
    const std::string base = port.url();
    // The query carries a recognisable word, so its absence from the captured log shows that the
    // query was left out. A port that refuses connections is enough, as the line is about the
    // attempt itself.
    ASSERT_EQ(c.connect_to_url(base + "?token=s3cr3t"), engine::NET_OK);
    ASSERT_TRUE(pump(c, [&] { return c.ready_state() == State::Closed; }));
    engine::log::set_debug(was);
    EXPECT_TRUE(capture.contains("websocket " + base + ": connect"));
    EXPECT_FALSE(capture.contains("s3cr3t"));
}

TEST(WebSocketClient, CloseWhileConnectingEndsAtOnce) {
    WsTestServer server;
    WebSocketClient c;
    ASSERT_EQ(c.connect_to_url(server.url()), engine::NET_OK);
    // Before the connection is open there is no close handshake to wait for, so the state is
    // Closed right after the call, without a poll.
    c.close();
    EXPECT_EQ(c.ready_state(), State::Closed);
    EXPECT_EQ(c.close_code(), -1);
    // The polls give the abandoned attempt a chance to show up again. None of them may move the
    // state away from Closed.
    for (int i = 0; i < 20; ++i)
        c.poll();
    EXPECT_EQ(c.ready_state(), State::Closed);
    // The client can connect again after that.
    EXPECT_TRUE(open(c, server.url()));
}

TEST(WebSocketClient, ClientCloseCarriesStatusAndReasonBothWays) {
    struct Case {
        int code;
        std::string reason;
        int expected_code;
    };
    // The status travels in 16 bits, so 70000 cannot be sent and becomes 1000 as well. The reason
    // is kept when the code is replaced: the server must see 1000 with "x".
    const Case cases[] = {
        { 1000, "", 1000 },   { 4001, "tchau", 4001 }, { 1001, "indo embora", 1001 },
        { 1005, "", 1000 }, // not a status a close frame may carry: sent as a normal close
        { 70000, "x", 1000 },
    };
    for (const Case& k : cases) {
        WsTestServer server;
        WebSocketClient c;
        ASSERT_TRUE(open(c, server.url()));
        ASSERT_EQ(c.send_text("last"), engine::NET_OK);
        c.close(k.code, k.reason);
        // Closing starts inside close() itself. From then on new frames are refused, while the one
        // already queued still has to go out ahead of the close.
        EXPECT_EQ(c.ready_state(), State::Closing);
        EXPECT_EQ(c.send_text("too late"), engine::NET_ERR_NOT_OPEN);
        ASSERT_TRUE(pump(c, [&] { return c.ready_state() == State::Closed; })) << k.code;
        // The test server answers with the same status and no reason.
        EXPECT_EQ(c.close_code(), k.expected_code);
        EXPECT_EQ(c.close_reason(), "");
        // The client can read Closed before the server has finished its side, so the server's
        // record is read after this wait.
        ASSERT_TRUE(testkit::wait_until([&] { return server.ended_connections() == 1; }));
        EXPECT_EQ(server.last_close_code(), k.expected_code);
        EXPECT_EQ(server.last_close_reason(), k.reason);
        // The frame queued before the close left first.
        EXPECT_EQ(server.received(), std::vector<std::string> { "last" });
    }
}

TEST(WebSocketClient, LongCloseReasonIsCutToWhatAFrameCarries) {
    WsTestServer server;
    WebSocketClient c;
    ASSERT_TRUE(open(c, server.url()));
    // The text is 60 + 40 * 2 = 140 bytes. A close frame holds at most 125 bytes, 2 of them for
    // the status, which leaves 123 for the reason. After the 60 letters, 31 two-byte characters
    // reach 122; byte 123 would be half a character, so the cut belongs at 122.
    std::string reason(60, 'a');
    for (int i = 0; i < 40; ++i)
        reason += "\xc3\xa7"; // "ç": a cut must not split it
    c.close(4000, reason);
    ASSERT_TRUE(pump(c, [&] { return c.ready_state() == State::Closed; }));
    EXPECT_EQ(c.close_code(), 4000);
    ASSERT_TRUE(testkit::wait_until([&] { return server.ended_connections() == 1; }));
    std::string got = server.last_close_reason();
    EXPECT_LE(got.size(), 123u);
    EXPECT_GE(got.size(), 122u);
    // Comparing with a prefix of the same length shows that the text was shortened at its end and
    // not altered otherwise.
    EXPECT_EQ(got, reason.substr(0, got.size()));
}

TEST(WebSocketClient, ServerCloseIsReportedAfterTheFramesBeforeIt) {
    struct Case {
        int code;
        std::string reason;
    };
    const Case cases[] = { { 1000, "ok" }, { 4002, "fim" }, { 1001, "" }, { 1008, "kick: regras" } };
    for (const Case& k : cases) {
        WsTestServer::Options o;
        // The row is captured by copy, so the handler owns its code and reason. Its reply puts
        // "one" and "two" ahead of the close frame.
        o.on_message = [k](const std::string&) {
            return WsTestServer::Reply::close(k.code, k.reason, { "one", "two" });
        };
        WsTestServer server(o);
        WebSocketClient c;
        ASSERT_TRUE(open(c, server.url()));
        ASSERT_EQ(c.send_text("bye"), engine::NET_OK);
        ASSERT_TRUE(pump(c, [&] { return c.ready_state() == State::Closed; })) << k.code;
        EXPECT_EQ(c.close_code(), k.code);
        EXPECT_EQ(c.close_reason(), k.reason);
        // Read after Closed on purpose: frames that came before the close must stay in the queue
        // when the connection ends.
        EXPECT_EQ(take_all(c), (std::vector<std::string> { "one", "two" }));
        ASSERT_TRUE(testkit::wait_until([&] { return server.ended_connections() == 1; }));
        EXPECT_EQ(server.last_close_code(), k.code); // echoed by the client
    }
}

TEST(WebSocketClient, ServerCloseWhileTheClientKeepsSendingKeepsTheStatus) {
    WsTestServer::Options o;
    o.on_message = [](const std::string&) { return WsTestServer::Reply::close(4003, "chega"); };
    // Whether the client is writing at the moment the close arrives depends on timing, so the
    // exchange is repeated to meet different interleavings.
    for (int round = 0; round < 20; ++round) {
        WsTestServer server(o);
        WebSocketClient c;
        ASSERT_TRUE(open(c, server.url()));
        ASSERT_TRUE(pump(c, [&] {
            // Up to 50 frames are queued before each check of the outcome, so the client is likely
            // to be writing to a server that has already closed. That must not turn status 4003
            // into a plain lost connection with -1. Results of the sends are ignored, as a full
            // queue is acceptable here.
            for (int i = 0; i < 50 && c.ready_state() == State::Open; ++i)
                c.send_text(std::string(200, 'z'));
            return c.ready_state() == State::Closed;
        }));
        EXPECT_EQ(c.close_code(), 4003) << "round " << round << ": " << c.last_error();
        EXPECT_EQ(c.close_reason(), "chega");
    }
}

TEST(WebSocketClient, DroppedConnectionHasNoCloseStatus) {
    WsTestServer::Options o;
    // The server ends the connection after "before" without a close status. The client then has no
    // code to report but must still hand over the frame that arrived.
    o.on_message = [](const std::string&) { return WsTestServer::Reply::cut({ "before" }); };
    WsTestServer server(o);
    WebSocketClient c;
    ASSERT_TRUE(open(c, server.url()));
    ASSERT_EQ(c.send_text("x"), engine::NET_OK);
    ASSERT_TRUE(pump(c, [&] { return c.ready_state() == State::Closed; }));
    EXPECT_EQ(c.close_code(), -1);
    EXPECT_EQ(c.close_reason(), "");
    EXPECT_EQ(take_all(c), std::vector<std::string> { "before" });
}

TEST(WebSocketClient, ServerStoppingEndsTheConnection) {
    // Held by pointer so that the server can be destroyed while the client, which stays in scope,
    // is still connected to it.
    auto server = std::make_unique<WsTestServer>();
    WebSocketClient c;
    ASSERT_TRUE(open(c, server->url()));
    server.reset();
    ASSERT_TRUE(pump(c, [&] { return c.ready_state() == State::Closed; }));
    EXPECT_EQ(c.close_code(), -1);
}

TEST(WebSocketClient, InboundFrameLargerThanTheBufferEndsTheConnection) {
    WsTestServer::Options o;
    // The word "big" is answered with 5000 bytes, above the 4096 set below. Other messages come
    // back unchanged, so the same connection first proves that a small frame passes.
    o.on_message = [](const std::string& m) {
        return WsTestServer::Reply::send({ m == "big" ? std::string(5000, 'x') : m });
    };
    WsTestServer server(o);
    WebSocketClient c;
    c.set_inbound_buffer_size(4096);
    ASSERT_TRUE(open(c, server.url()));
    ASSERT_EQ(c.send_text("small"), engine::NET_OK);
    // "small" is counted but not taken, so that the later check can show it outlives the
    // connection.
    ASSERT_TRUE(pump(c, [&] { return c.available_packet_count() == 1; }));
    engine::log::Capture capture;
    ASSERT_EQ(c.send_text("big"), engine::NET_OK);
    ASSERT_TRUE(pump(c, [&] { return c.ready_state() == State::Closed; }));
    EXPECT_EQ(take_all(c), std::vector<std::string> { "small" });
    // The client says why it ended the connection itself.
    EXPECT_TRUE(capture.contains(
        "this client closed the connection: a frame over the 4096-byte inbound limit (1009)"));
    // The client told the server why: 1009, message too big.
    ASSERT_TRUE(testkit::wait_until([&] { return server.ended_connections() == 1; }));
    EXPECT_EQ(server.last_close_code(), 1009);
}

TEST(WebSocketClient, OutboundLimitsRefuseFramesAndKeepTheConnection) {
    WsTestServer server;
    WebSocketClient c;
    c.set_outbound_buffer_size(2048);
    c.set_max_queued_packets(4);
    ASSERT_TRUE(open(c, server.url()));

    // No poll happens between these sends, so the totals add up exactly. 2049 bytes exceed the
    // 2048 limit on their own and are too large. 1500 fit, but 1500 + 1000 = 2500 do not, so the
    // buffer is full. Three one-byte frames bring the queue to 4 frames and 1503 bytes, and the
    // next one meets the frame limit, not the byte limit.
    EXPECT_EQ(c.send_text(std::string(2049, 'x')), engine::NET_ERR_TOO_LARGE);
    EXPECT_EQ(c.send_text(std::string(1500, 'a')), engine::NET_OK);
    EXPECT_EQ(c.outbound_buffered_amount(), 1500);
    EXPECT_EQ(c.send_text(std::string(1000, 'b')), engine::NET_ERR_BUFFER_FULL);
    EXPECT_EQ(c.send_text("1"), engine::NET_OK);
    EXPECT_EQ(c.send_text("2"), engine::NET_OK);
    EXPECT_EQ(c.send_text("3"), engine::NET_OK);
    EXPECT_EQ(c.send_text("4"), engine::NET_ERR_QUEUE_FULL);

    std::vector<std::string> got;
    // The echo shows what really left: the refused frames must be missing and the accepted ones
    // must keep their order.
    ASSERT_TRUE(pump(c, [&] {
        for (auto& p : take_all(c))
            got.push_back(p);
        return got.size() >= 4;
    }));
    EXPECT_EQ(got, (std::vector<std::string> { std::string(1500, 'a'), "1", "2", "3" }));
    EXPECT_EQ(c.outbound_buffered_amount(), 0);
    EXPECT_EQ(c.ready_state(), State::Open);
    EXPECT_EQ(c.send_text("after"), engine::NET_OK);
}

TEST(WebSocketClient, FullInboundQueuePausesReadingUntilDrained) {
    WsTestServer::Options o;
    o.on_open = [] {
        WsTestServer::Reply r;
        for (int i = 0; i < 10; ++i)
            r.frames.push_back("f" + std::to_string(i));
        return r;
    };
    WsTestServer server(o);
    WebSocketClient c;
    // The same setting that limited outgoing frames in the previous test limits the waiting
    // incoming ones here.
    c.set_max_queued_packets(4);
    ASSERT_TRUE(open(c, server.url()));
    ASSERT_TRUE(pump(c, [&] { return c.available_packet_count() >= 4; }));
    // This wait is meant to run out: the server has offered ten frames, yet 0.2 s of polling must
    // not lift the count above 4.
    EXPECT_FALSE(pump(
        c, [&] { return c.available_packet_count() > 4; }, 0.2));
    EXPECT_EQ(c.available_packet_count(), 4);

    std::vector<std::string> got;
    // Taking packets makes room, so reading goes on in the next polls. The six frames held back
    // must follow the first four, with none lost or repeated.
    ASSERT_TRUE(pump(c, [&] {
        for (auto& p : take_all(c))
            got.push_back(p);
        return got.size() >= 10;
    }));
    ASSERT_EQ(got.size(), 10u);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(got[static_cast<size_t>(i)], "f" + std::to_string(i));
}

TEST(WebSocketClient, ReconnectsAfterClosedWithFreshState) {
    WsTestServer::Options o;
    o.on_message = [](const std::string&) { return WsTestServer::Reply::close(4005, "r"); };
    WsTestServer closing(o);
    WsTestServer echo;
    WebSocketClient c;
    ASSERT_TRUE(open(c, closing.url()));
    ASSERT_EQ(c.send_text("x"), engine::NET_OK);
    ASSERT_TRUE(pump(c, [&] { return c.ready_state() == State::Closed; }));
    EXPECT_EQ(c.close_code(), 4005);

    // Connecting again must clear the 4005 and "r" of the previous connection, even though it is
    // the same client object and a different server.
    ASSERT_TRUE(open(c, echo.url()));
    EXPECT_EQ(c.close_code(), -1);
    EXPECT_EQ(c.close_reason(), "");
    ASSERT_EQ(c.send_text("again"), engine::NET_OK);
    ASSERT_TRUE(pump(c, [&] { return c.available_packet_count() == 1; }));
    EXPECT_EQ(c.get_packet(), "again");
}

TEST(WebSocketClient, DestroyingTheClientAtAnyPointIsSafe) {
    WsTestServer server;
    // The number of polls decides how far the attempt has come when the client is destroyed. With
    // 0 it goes away right after connect_to_url, and larger counts let it get further.
    for (int polls : { 0, 1, 2, 5, 50 }) {
        auto c = std::make_unique<WebSocketClient>();
        ASSERT_EQ(c->connect_to_url(server.url()), engine::NET_OK);
        for (int i = 0; i < polls; ++i)
            c->poll();
        if (c->ready_state() == State::Open) {
            for (int i = 0; i < 10; ++i)
                c->send_text("bye");
            // Nothing polls after this close, so the client is destroyed while ten frames and a
            // close may still be waiting to leave.
            c->close(1000);
        }
        c.reset();
    }
    // Every connection the server saw has ended.
    EXPECT_TRUE(testkit::wait_until([&] { return server.open_connections() == 0; }));
    // The count of connections varies with how far each attempt got, so the two totals are
    // compared with each other and not with a fixed number.
    EXPECT_EQ(server.ended_connections(), server.connection_count());
}

TEST(WebSocketClient, LimitsAreClamped) {
    WebSocketClient c;
    // Values out of range are moved to the nearest limit instead of being refused: -5 must come
    // back as at least 1024, 1 << 30 as at most 64 MiB, and 0 queued packets as 1. A value within
    // range, as set further down, is kept exactly.
    c.set_inbound_buffer_size(-5);
    c.set_outbound_buffer_size(1 << 30);
    c.set_max_queued_packets(0);
    EXPECT_GE(c.inbound_buffer_size(), 1024);
    EXPECT_LE(c.outbound_buffer_size(), 64 * 1024 * 1024);
    EXPECT_EQ(c.max_queued_packets(), 1);
    c.set_inbound_buffer_size(1048576);
    EXPECT_EQ(c.inbound_buffer_size(), 1048576);
}

// --- wss:// against a loopback TLS server with a certificate made for the test ---

class SecureWebSocket : public ::testing::Test {
protected:
    static WsTestServer::Options tls_options(const testkit::TestCertificates& certs) {
        WsTestServer::Options o;
        o.cert_pem = certs.cert_pem;
        o.key_pem = certs.key_pem;
        return o;
    }
    const testkit::TestCertificates& certs = testkit::test_certificates();
    // Its initialiser reads certs, and members are initialised in the order they are declared, so
    // certs has to stay above this one.
    std::string ca_file = testkit::write_temp_file("ca.pem", certs.ca_pem);
};

TEST_F(SecureWebSocket, TrustedWhenTheTestCaIsGiven) {
    WsTestServer server(tls_options(certs));
    // The same certificate must be accepted for both forms of the server's address.
    for (const std::string& url : { server.url(), server.url_localhost() }) {
        WebSocketClient c;
        c.set_ca_file(ca_file);
        ASSERT_TRUE(open(c, url)) << url << ": " << c.last_error();
        ASSERT_EQ(c.send_text(R"({"type":"ping"})"), engine::NET_OK);
        ASSERT_TRUE(pump(c, [&] { return c.available_packet_count() == 1; }));
        EXPECT_EQ(c.get_packet(), R"({"type":"ping"})");
        c.close(1000, "fim");
        ASSERT_TRUE(pump(c, [&] { return c.ready_state() == State::Closed; }));
        EXPECT_EQ(c.close_code(), 1000);
        // One server handles both passes, so its count of ended connections keeps growing and a
        // comparison with exactly 1 would not suit the second pass.
        ASSERT_TRUE(testkit::wait_until([&] { return server.ended_connections() >= 1; }));
        EXPECT_EQ(server.last_close_reason(), "fim");
    }
}

TEST_F(SecureWebSocket, RefusedWithoutTheTestCa) {
    WsTestServer server(tls_options(certs));
    WebSocketClient c;
    // Starting the attempt succeeds. The certificate is judged later, during the TLS handshake, so
    // the failure appears while polling.
    ASSERT_EQ(c.connect_to_url(server.url()), engine::NET_OK);
    bool seen_open = false;
    ASSERT_TRUE(pump(c, [&] {
        seen_open = seen_open || c.ready_state() == State::Open;
        return c.ready_state() == State::Closed;
    }));
    EXPECT_FALSE(seen_open);
    EXPECT_EQ(c.close_code(), -1);
    // A client that gives up during the TLS handshake does not count as a connection on the test
    // server.
    EXPECT_EQ(server.connection_count(), 0);
}

TEST_F(SecureWebSocket, RefusedWhenTheCertificateNamesAnotherHost) {
    testkit::TestCertificates other = testkit::make_test_certificates({ "DNS:other.invalid" });
    WsTestServer server(tls_options(other));
    WebSocketClient c;
    // The client is given the CA of this very certificate, so trust is not the obstacle. What
    // remains to refuse is the name, which does not match the server's address.
    c.set_ca_file(testkit::write_temp_file("other-ca.pem", other.ca_pem));
    ASSERT_EQ(c.connect_to_url(server.url()), engine::NET_OK);
    ASSERT_TRUE(pump(c, [&] { return c.ready_state() == State::Closed; }));
    EXPECT_EQ(server.connection_count(), 0);
    EXPECT_FALSE(c.last_error().empty());
}

TEST_F(SecureWebSocket, UnreadableCaFileFailsAtOnce) {
    WebSocketClient c;
    c.set_ca_file("/nonexistent/ca.pem");
    // Unlike an untrusted certificate, a CA file that cannot be read is reported by connect_to_url
    // itself, and the state does not pass through Connecting.
    EXPECT_EQ(c.connect_to_url("wss://127.0.0.1:1/ws"), engine::NET_ERR_TLS);
    EXPECT_EQ(c.ready_state(), State::Closed);
}

TEST_F(SecureWebSocket, PlainClientToTlsServerFails) {
    WsTestServer server(tls_options(certs));
    WebSocketClient c;
    std::string url = server.url();
    url.replace(0, 3, "ws"); // wss:// -> ws://
    // The client sends a plain HTTP upgrade where the server expects a TLS handshake, so neither
    // side can complete its opening.
    ASSERT_EQ(c.connect_to_url(url), engine::NET_OK);
    ASSERT_TRUE(pump(c, [&] { return c.ready_state() == State::Closed; }));
    EXPECT_EQ(server.connection_count(), 0);
}

} // namespace
