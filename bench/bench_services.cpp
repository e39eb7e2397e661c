// NetworkManager: parsing and delivering typical server messages to a listener, once from
// frames handed over directly and once through a real loopback socket.

#include "client/services/network_manager.hpp"
#include "engine/core/lifetime.hpp"
#include "engine/core/log.hpp"
#include "engine/core/record.hpp"
#include "support/net_wait.hpp"
#include "support/net_ws_server.hpp"

#include <benchmark/benchmark.h>
#include <random>
#include <string>
#include <vector>

namespace {

using engine::Record;
using vandor::NetworkManager;

// One pass handles this many frames. The loopback run also waits for exactly this many deliveries
// per request, so the frame list and the wait must keep sharing it.
constexpr int MESSAGES = 100000;

// Every field comes from i alone, so each run parses the same text. For i = 10 the id is 1010, x
// is 50 and y is 12 + 70 % 64 = 18.
std::string monster_move(int i) {
    return engine::to_json(Record { { "type", "monster_move" },
                                    { "id", 1000 + i % 300 },
                                    { "x", 40 + i % 64 },
                                    { "y", 12 + (i * 7) % 64 },
                                    { "dir", "down" } });
}

// A 32 by 32 chunk with the runs a generated map gives: ground with patches, paths and walls.
std::string chunk_load(int i) {
    // Seeding with the frame index makes frame i identical in every run, which keeps timings
    // comparable.
    std::mt19937 rng { uint32_t(i) };
    // Gives a flat array of kind, length, kind, length, whose lengths add up to 1024. Both calls
    // below draw from the same generator, so changing the first also changes the second.
    auto runs = [&](int kinds, int max_run) {
        Record rle = Record::array();
        int left = 1024;
        while (left > 0) {
            // The length is at least 1, so the loop ends, and it is cut to what is left: with 5
            // cells to go, a draw of 17 becomes 5.
            int n = std::min(left, 1 + int(rng() % uint32_t(max_run)));
            rle.push_back(int(rng() % uint32_t(kinds)));
            rle.push_back(n);
            left -= n;
        }
        return rle;
    };
    return engine::to_json(Record { { "type", "chunk_load" },
                                    { "cx", i % 40 },
                                    { "cy", i / 40 % 40 },
                                    { "floor", 0 },
                                    { "tiles_rle", runs(24, 40) },
                                    { "deco_rle", runs(6, 120) } });
}

// The connected lambda holds this, so a Listener must stay where it was built.
struct Listener {
    engine::Lifetime owner;
    int64_t delivered = 0;
    int64_t checksum = 0;
    explicit Listener(NetworkManager& net) {
        net.message_received.connect(owner, [this](const Record& m) {
            ++delivered;
            // A move has x but no tiles_rle and a chunk the reverse, so each message also pays for
            // one lookup of an absent key.
            checksum += engine::rec::i(m, "x") + int64_t(engine::rec::list(m, "tiles_rle").size());
        });
    }
};

std::vector<std::string> frames(bool moves, bool chunks) {
    std::vector<std::string> out;
    out.reserve(MESSAGES);
    for (int i = 0; i < MESSAGES; ++i) {
        // The mix: a chunk for every nine moves when both kinds are asked for.
        bool chunk = chunks && (!moves || i % 10 == 9);
        // In the mix, chunks get only i = 9, 19, 29 and so on, so their cx is limited to 9, 19, 29
        // and 39.
        out.push_back(chunk ? chunk_load(i) : monster_move(i));
    }
    return out;
}

// The frames are built and their bytes summed before the timed loop, so only handling and delivery
// are measured.
void handle(benchmark::State& state, bool moves, bool chunks) {
    const std::vector<std::string> input = frames(moves, chunks);
    int64_t bytes = 0;
    for (const auto& f : input)
        bytes += int64_t(f.size());
    NetworkManager net;
    Listener listener(net);
    for (auto _ : state) {
        for (const std::string& f : input)
            net.handle_frame(f);
        benchmark::DoNotOptimize(listener.checksum);
    }
    state.SetItemsProcessed(state.iterations() * MESSAGES);
    state.SetBytesProcessed(state.iterations() * bytes);
}

void BM_HandleMonsterMoves(benchmark::State& state) { handle(state, true, false); }
void BM_HandleChunkLoads(benchmark::State& state) { handle(state, false, true); }
void BM_HandleMixed(benchmark::State& state) { handle(state, true, true); }

// The server sends the 100,000 frames of the mix when asked; the manager's per-frame update
// takes them off the socket and hands each to the listener.
void BM_LoopbackMixed(benchmark::State& state) {
    const std::vector<std::string> input = frames(true, true);
    testkit::WsTestServer::Options o;
    // Any message triggers the whole reply. The input is captured by reference and must outlive
    // the server; copying it into the reply happens once per request.
    o.on_message = [&](const std::string&) {
        testkit::WsTestServer::Reply r;
        r.frames = input;
        return r;
    };
    testkit::WsTestServer server(o);
    engine::log::Capture quiet;
    NetworkManager net;
    Listener listener(net);
    int opened = 0;
    // Connected before the connection is started, so the opening cannot be missed.
    net.connected.connect(listener.owner, [&] { ++opened; });
    net.connect_to_server(server.url());
    if (!testkit::wait_until([&] {
            net.update(0.0);
            return opened == 1;
        })) {
        state.SkipWithError("no connection to the loopback server");
        return;
    }
    for (auto _ : state) {
        // The delivered count is never reset, so the goal is relative: a second pass starting at
        // 100,000 waits for 200,000.
        const int64_t target = listener.delivered + MESSAGES;
        net.send(Record { { "type", "go" } });
        testkit::wait_until(
            [&] {
                net.update(0.0);
                return listener.delivered >= target;
            },
            120.0);
    }
    state.SetItemsProcessed(state.iterations() * MESSAGES);
}

} // namespace

// Times are per pass of 100,000 messages: 50 ms would mean 0.5 us per message.
BENCHMARK(BM_HandleMonsterMoves)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HandleChunkLoads)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HandleMixed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoopbackMixed)->Unit(benchmark::kMillisecond)->Iterations(3);
