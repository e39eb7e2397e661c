// The stand-in server holding a crowd: the vandor-server program as a process of its own, with
// the limits it ships with, and real socket clients on loopback that walk (a step every 0.25 s,
// back and forth), say a zone line every 5 s and ping every 2 s, as players do.
//   BM_VillageCrowd  300 clients from 10 addresses in the village (mapa_vandor: everyone sees
//                    everyone), 20 s of walking
//   BM_FloorCrowd    1,000 clients from 40 addresses spread over the surface (world_floor0),
//                    20 s of walking (40 addresses, so that 25 share one: a connection limit of
//                    32 and a message rate of 200 a second per address hold them as shipped)
// Targets, both: no connection closed, every step answered, player_move -> player_move_ack
// p99 under 100 ms, the server's resident memory under 100 MB.
// Counters: ack_p50_ms, ack_p99_ms, ack_max_ms; closed, unanswered, corrections; frames_per_s
// and bytes_per_s (what all clients received during the walk); server_cores (the server's CPU
// time over the walk's wall time), server_rss_mb (its peak), load_1min (the machine's load
// average as the walk began: other work moves these figures a lot).
// Run: build/bench/bench_crowd (the accounts are made once, with cheap password hashing; the
// runs then start the server as it ships, but for that hashing cost).
#include "support/crowd.hpp"
#include "support/server_fixture.hpp"
#include "support/server_process.hpp"
#include "support/ws_test_client.hpp"

#include <atomic>
#include <benchmark/benchmark.h>
#include <csignal>
#include <fstream>
#include <iostream>
#include <mutex>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using testkit::ServerProcess;

constexpr int ACCOUNTS = 1000;
const std::string PASSWORD = "segredo1";

struct Seeded {
    testkit::TempDir dir;
    std::string db;
    std::vector<int64_t> ids; // character of account i
};

std::string user_of(int i) { return "multidao" + std::to_string(i); }

// 1,000 accounts with a knight each, made once through a server started for it.
Seeded& seeded() {
    static std::once_flag once;
    static Seeded s;
    std::call_once(once, [] {
        s.db = s.dir.path() + "/crowd.db";
        s.ids.assign(ACCOUNTS, 0);
        ServerProcess p({ "--port", "0", "--db", s.db, "--content", VANDOR_SOURCE_DIR, "--pbkdf2-iterations",
                          "1000", "--signups-per-address", "1000000", "--hash-per-address", "1000",
                          "--messages-per-second", "1000000", "--message-burst", "1000000" });
        if (!p.start()) {
            std::fprintf(stderr, "the server did not start:\n%s\n", p.output().c_str());
            std::abort();
        }
        std::vector<std::thread> makers;
        std::atomic<int> next { 0 };
        for (int t = 0; t < 16; ++t)
            makers.emplace_back([&] {
                for (int i = next++; i < ACCOUNTS; i = next++) {
                    testkit::WsTestClient c;
                    if (!c.connect(p.url()) ||
                        !testkit::register_account(c, user_of(i), PASSWORD, "", 60s).ok)
                        continue;
                    if (auto we =
                            testkit::create_character(c, "Multidao " + std::to_string(i), "knight", 30s))
                        s.ids[size_t(i)] = engine::rec::i(*we, "your_id");
                    c.close();
                }
            });
        for (auto& t : makers)
            t.join();
        p.signal(SIGTERM);
        p.wait(30s);
        for (size_t i = 0; i < s.ids.size(); ++i)
            if (s.ids[i] == 0) {
                std::fprintf(stderr, "account %zu was not made\n", i);
                std::abort();
            }
    });
    return s;
}

// What the kernel says of a process.
struct ProcSample {
    double cpu_s { 0 };  // user and system time
    double rss_mb { 0 }; // resident memory
};

ProcSample sample(int pid) {
    ProcSample out;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t close_paren = text.rfind(')');
    if (close_paren != std::string::npos) {
        std::istringstream rest(text.substr(close_paren + 2));
        std::vector<std::string> f;
        for (std::string w; rest >> w;)
            f.push_back(w);
        // Fields 14 and 15 of the line (utime, stime) are 11 and 12 after the state.
        if (f.size() > 12) out.cpu_s = (std::stod(f[11]) + std::stod(f[12])) / double(sysconf(_SC_CLK_TCK));
    }
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) out.rss_mb = std::stod(line.substr(6)) / 1024.0;
    return out;
}

double load_average() {
    std::ifstream in("/proc/loadavg");
    double one = 0;
    in >> one;
    return one;
}

void run(benchmark::State& state, const std::string& map_id, int clients, int addresses, int threads) {
    Seeded& s = seeded();
    const auto spots = testkit::crowd_spots(map_id, size_t(clients), map_id == "mapa_vandor" ? 1 : 7);
    if (spots.size() < size_t(clients)) {
        state.SkipWithError("not enough free tiles");
        return;
    }
    std::vector<std::pair<int64_t, std::pair<int, int>>> where;
    for (int i = 0; i < clients; ++i)
        where.push_back({ s.ids[size_t(i)], spots[size_t(i)] });
    if (!testkit::place_characters(s.db, map_id, where)) {
        state.SkipWithError("could not place the characters");
        return;
    }
    for (auto _ : state) {
        ServerProcess p(
            { "--port", "0", "--db", s.db, "--content", VANDOR_SOURCE_DIR, "--pbkdf2-iterations", "1000" });
        if (!p.start()) {
            state.SkipWithError("the server did not start");
            return;
        }
        testkit::CrowdPlan plan;
        plan.url = p.url();
        plan.threads = threads;
        plan.walk_for = 20s;
        for (int i = 0; i < clients; ++i)
            plan.members.push_back(
                { user_of(i), PASSWORD, s.ids[size_t(i)], "127.0.2." + std::to_string(1 + i % addresses) });
        ProcSample at_start, at_end;
        double load = 0;
        std::atomic<double> peak_rss { 0 };
        std::atomic<bool> sampling { true };
        std::thread sampler([&] {
            while (sampling) {
                const double rss = sample(p.pid()).rss_mb;
                if (rss > peak_rss) peak_rss = rss;
                std::this_thread::sleep_for(100ms);
            }
        });
        plan.on_walk = [&](bool started) {
            (started ? at_start : at_end) = sample(p.pid());
            if (started) load = load_average();
        };
        const testkit::CrowdResult r = testkit::run_crowd(plan);
        sampling = false;
        sampler.join();
        p.signal(SIGTERM);
        p.wait(30s);
        if (!r.all_entered) {
            int failed = 0;
            std::string why;
            for (const auto& m : r.members)
                if (!m.entered) {
                    ++failed;
                    if (why.empty()) why = m.failure;
                }
            state.SkipWithError(("members did not enter: " + std::to_string(failed) + ", " + why).c_str());
            return;
        }
        const double cores = r.walk_seconds > 0 ? (at_end.cpu_s - at_start.cpu_s) / r.walk_seconds : 0;
        const int64_t unanswered = r.steps() - r.acks() - r.corrections();
        state.counters["clients"] = clients;
        state.counters["closed"] = r.closed();
        state.counters["steps"] = double(r.steps());
        state.counters["unanswered"] = double(unanswered);
        state.counters["corrections"] = double(r.corrections());
        state.counters["ack_p50_ms"] = r.percentile_ms(0.50);
        state.counters["ack_p99_ms"] = r.percentile_ms(0.99);
        state.counters["ack_max_ms"] = r.percentile_ms(1.0);
        state.counters["pong_p50_ms"] = testkit::CrowdResult::percentile_of(r.pong_ms, 0.5);
        state.counters["pong_p99_ms"] = testkit::CrowdResult::percentile_of(r.pong_ms, 0.99);
        state.counters["frames_per_s"] = double(r.frames) / r.walk_seconds;
        state.counters["bytes_per_s"] = double(r.bytes) / r.walk_seconds;
        state.counters["server_cores"] = cores;
        state.counters["server_rss_mb"] = peak_rss.load();
        state.counters["load_1min"] = load;
        std::string first_close;
        for (const auto& m : r.members)
            if (m.closed) {
                first_close = m.failure;
                break;
            }
        std::printf("[crowd] %s: %d clients, %d closed%s%s, %lld steps, %lld unanswered, %lld corrections; "
                    "ack p50 %.1f ms p99 %.1f ms max %.1f ms (pong p50 %.1f ms p99 %.1f ms); %.0f frames/s, "
                    "%.1f MB/s to the clients; server "
                    "%.2f cores, %.1f MB peak (%.1f MB as the walk began); load %.1f\n",
                    map_id.c_str(), clients, r.closed(), first_close.empty() ? "" : ": ", first_close.c_str(),
                    static_cast<long long>(r.steps()), static_cast<long long>(unanswered),
                    static_cast<long long>(r.corrections()), r.percentile_ms(0.5), r.percentile_ms(0.99),
                    r.percentile_ms(1.0), testkit::CrowdResult::percentile_of(r.pong_ms, 0.5),
                    testkit::CrowdResult::percentile_of(r.pong_ms, 0.99), double(r.frames) / r.walk_seconds,
                    double(r.bytes) / r.walk_seconds / 1e6, cores, peak_rss.load(), at_start.rss_mb, load);
    }
}

void BM_VillageCrowd(benchmark::State& state) { run(state, "mapa_vandor", 300, 10, 6); }
void BM_FloorCrowd(benchmark::State& state) { run(state, "world_floor0", 1000, 40, 14); }

BENCHMARK(BM_VillageCrowd)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_FloorCrowd)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
