// WebSocket loopback throughput: small JSON frames received, parsed and delivered on the
// polling thread, and frames sent out.
//   build/<dir>/bench/bench_net --benchmark_min_time=1s
// items_per_second is frames per second (target: over 300,000 received, parsed and delivered).
// The server writes each burst in one go, as a busy server's socket hands it over: written a
// frame at a time, the server's own writes would be what is measured.

#include "engine/core/record.hpp"
#include "engine/net/websocket_client.hpp"
#include "support/net_ws_server.hpp"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

using engine::WebSocketClient;
using testkit::WsTestServer;

const std::string FRAME = R"({"type":"monster_move","id":1234,"x":10.5,"y":20.25,"dir":3,"hp":87})";

// Connecting only begins in connect_to_url; the handshake advances through poll(), so the loop
// keeps polling until the state leaves Connecting or five seconds pass. A refused connection and a
// timeout both return false.
bool open_client(WebSocketClient& c, const std::string& url) {
    // Room for a whole burst: 1000 frames of 68 bytes are 68,000 bytes, well under 1 MiB, and 1000
    // packets stay under the queue's 4096.
    c.set_inbound_buffer_size(1048576);
    c.set_outbound_buffer_size(1048576);
    c.set_max_queued_packets(4096);
    if (c.connect_to_url(url) != engine::NET_OK) return false;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (c.ready_state() == WebSocketClient::State::Connecting &&
           std::chrono::steady_clock::now() < deadline) {
        c.poll();
        std::this_thread::yield();
    }
    return c.ready_state() == WebSocketClient::State::Open;
}

// Each iteration sends one small request, which the server answers with `burst` copies of FRAME,
// then polls until that many packets have been taken out and parsed.
void BM_WebSocketReceiveJsonFrames(benchmark::State& state) {
    const int burst = static_cast<int>(state.range(0));
    WsTestServer::Options o;
    o.frames_in_one_write = true;
    o.on_message = [burst](const std::string&) {
        return WsTestServer::Reply::send(std::vector<std::string>(static_cast<size_t>(burst), FRAME));
    };
    WsTestServer server(o);
    WebSocketClient c;
    if (!open_client(c, server.url())) {
        state.SkipWithError("no connection");
        return;
    }
    int64_t delivered = 0;
    // Summing a field of each parsed record and handing the total to DoNotOptimize keeps the
    // parsing from being discarded as unused work.
    double checksum = 0.0;
    for (auto _ : state) {
        c.send_text(R"({"type":"burst"})");
        int got = 0;
        while (got < burst) {
            c.poll();
            while (c.available_packet_count() > 0) {
                std::optional<engine::Record> r = engine::parse_record(c.get_packet());
                if (r && r->is_object()) checksum += engine::rec::f(*r, "x");
                // Counted even when parsing fails, since the outer loop ends on packets received.
                ++got;
            }
            // Checked after the queue is drained; without it a dropped connection would leave the
            // loop waiting for frames that never come.
            if (c.ready_state() != WebSocketClient::State::Open) {
                state.SkipWithError("connection ended");
                return;
            }
        }
        delivered += got;
    }
    benchmark::DoNotOptimize(checksum);
    state.SetItemsProcessed(delivered);
    // Payload bytes only, without the WebSocket framing.
    state.SetBytesProcessed(delivered * static_cast<int64_t>(FRAME.size()));
}
// Rates use wall-clock time, so time spent waiting on the socket counts too.
BENCHMARK(BM_WebSocketReceiveJsonFrames)->Arg(100)->Arg(1000)->UseRealTime();

void BM_WebSocketSendJsonFrames(benchmark::State& state) {
    const int burst = static_cast<int>(state.range(0));
    WsTestServer::Options o;
    o.on_message = [](const std::string&) { return WsTestServer::Reply {}; };
    WsTestServer server(o);
    WebSocketClient c;
    if (!open_client(c, server.url())) {
        state.SkipWithError("no connection");
        return;
    }
    int64_t sent = 0;
    for (auto _ : state) {
        for (int i = 0; i < burst; ++i) {
            // A frame that is not accepted is retried after a poll, so `sent` counts accepted
            // frames only.
            while (c.send_text(FRAME) != engine::NET_OK)
                c.poll();
        }
        // Empties the client's buffer within the timed iteration, so no backlog carries over into
        // the next.
        while (c.outbound_buffered_amount() > 0)
            c.poll();
        sent += burst;
    }
    state.SetItemsProcessed(sent);
}
BENCHMARK(BM_WebSocketSendJsonFrames)->Arg(1000)->UseRealTime();

} // namespace
