// The WebSocket client reading and writing in bulk: bursts of frames of every size that arrive
// in one piece come out whole and in order (frames cut across reads included), bursts sent
// without a poll between them reach the server in order, and a close right after a burst still
// leaves after it, over ws:// and wss://.

#include "engine/net/websocket_client.hpp"
#include "support/net_test_certs.hpp"
#include "support/net_wait.hpp"
#include "support/net_ws_server.hpp"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

using engine::WebSocketClient;
using State = WebSocketClient::State;
using testkit::WsTestServer;

bool pump(WebSocketClient& c, const std::function<bool()>& cond) {
    return testkit::wait_until(
        [&] {
            c.poll();
            return cond();
        },
        10.0);
}

// Frames of many lengths, across the 125 and 65535 byte length encodings.
std::vector<std::string> burst() {
    std::vector<std::string> out;
    for (int i = 0; i < 3000; ++i) {
        const size_t len = i % 500 == 7  ? 70000 + size_t(i)
                           : i % 97 == 3 ? 126 + size_t(i % 300)
                                         : size_t(i % 120);
        std::string f = "#" + std::to_string(i) + ":";
        f.resize(std::max(len, f.size()), char('a' + i % 26));
        out.push_back(f);
    }
    return out;
}

void round_trip(WsTestServer::Options o, const std::string& ca_file = {}) {
    const auto frames = burst();
    o.frames_in_one_write = true;
    o.on_message = [frames](const std::string& m) {
        return m == "burst" ? WsTestServer::Reply::send(frames) : WsTestServer::Reply {};
    };
    WsTestServer server(o);
    WebSocketClient c;
    c.set_inbound_buffer_size(1 << 22);
    c.set_max_queued_packets(8192);
    c.set_outbound_buffer_size(1 << 22);
    c.set_ca_file(ca_file);
    ASSERT_EQ(c.connect_to_url(server.url()), engine::NET_OK);
    ASSERT_TRUE(pump(c, [&] { return c.ready_state() != State::Connecting; }));
    ASSERT_EQ(c.ready_state(), State::Open) << c.last_error();

    ASSERT_EQ(c.send_text("burst"), engine::NET_OK);
    std::vector<std::string> got;
    ASSERT_TRUE(pump(c, [&] {
        while (c.available_packet_count() > 0)
            got.push_back(c.get_packet());
        return got.size() >= frames.size();
    }));
    EXPECT_EQ(got, frames);

    // Sent without a poll between them: they leave together, in order, and the close after.
    std::vector<std::string> sent;
    for (int i = 0; i < 500; ++i) {
        sent.push_back("up " + std::to_string(i));
        ASSERT_EQ(c.send_text(sent.back()), engine::NET_OK);
    }
    c.close(4001, "até logo");
    ASSERT_TRUE(pump(c, [&] { return c.ready_state() == State::Closed; }));
    ASSERT_TRUE(testkit::wait_until([&] { return server.ended_connections() == 1; }, 5.0));
    auto received = server.received();
    ASSERT_EQ(received.size(), sent.size() + 1);
    EXPECT_TRUE(std::equal(sent.begin(), sent.end(), received.begin() + 1));
    EXPECT_EQ(server.last_close_code(), 4001);
    EXPECT_EQ(server.last_close_reason(), "até logo");
}

} // namespace

TEST(WebSocketBulk, BurstsArriveWholeAndInOrderBothWays) { round_trip({}); }

TEST(WebSocketBulk, BurstsArriveWholeAndInOrderBothWaysOverTls) {
    const testkit::TestCertificates& certs = testkit::test_certificates();
    WsTestServer::Options o;
    o.cert_pem = certs.cert_pem;
    o.key_pem = certs.key_pem;
    round_trip(o, testkit::write_temp_file("ca.pem", certs.ca_pem));
}
