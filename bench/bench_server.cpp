// Load on the stand-in server over real loopback sockets, with the server's shipped settings:
// 200 clients, each from a loopback address of its own as on a real server, for a few seconds.
//   BM_LoginDefaultCost   logins per second at the default hash cost, with the ping 99th
//                         percentile of another client meanwhile; the target is 80% of
//                         cores / hash time (target_logins_per_s)
//   BM_CharSave           char_save -> save_ack round trips per second, with the
//                         acknowledgement's percentiles; each save moves the character
//   BM_CharSaveRowsChanged the same with an inventory row changed in every save
//   BM_Pbkdf2Default      one password check at the default iteration count
// Run: build/bench/bench_server (items_per_second is the server's rate over all clients).
#include "server/password_hash.hpp"
#include "support/server_fixture.hpp"
#include "support/ws_test_client.hpp"

#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <memory>
#include <mutex>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <vector>

namespace {

using engine::Record;
using testkit::WsTestClient;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int CLIENTS = 200;
constexpr auto RUN_FOR = 5s;

std::string client_address(int i) { return "127.0.1." + std::to_string(i + 1); }
std::string client_user(int i) { return "bench" + std::to_string(i); }

// The server as it ships (see below), with 200 accounts of one character each, made on first use.
testkit::ServerFixture& shared_server() {
    static std::once_flag once;
    static std::unique_ptr<testkit::ServerFixture> fx;
    std::call_once(once, [] {
        fx = std::make_unique<testkit::ServerFixture>();
        server::ServerOptions shipped;
        shipped.address = fx->options().address;
        shipped.port = fx->options().port;
        shipped.db_path = fx->options().db_path;
        shipped.content_dir = fx->options().content_dir;
        // One exception: a client here saves as fast as the server answers, far past what a
        // player sends (one save in 30 s), so the message rate per address is opened up.
        shipped.messages_per_second = 1'000'000;
        shipped.message_burst = 1'000'000;
        fx->options() = shipped;
        if (!fx->start()) std::abort();
        std::vector<std::thread> makers;
        for (int i = 0; i < CLIENTS; ++i)
            makers.emplace_back([i] {
                WsTestClient c;
                c.bind_to(client_address(i));
                if (!c.connect(fx->url()) ||
                    !testkit::register_account(c, client_user(i), "bench-password", "", 60s).ok ||
                    !testkit::create_character(c, "Bench " + std::to_string(i), "knight", 10s))
                    std::abort();
            });
        for (auto& t : makers)
            t.join();
    });
    return *fx;
}

std::unique_ptr<WsTestClient> logged_in(int i, testkit::AuthResult* out = nullptr) {
    auto c = std::make_unique<WsTestClient>();
    c->bind_to(client_address(i));
    if (!c->connect(shared_server().url())) return nullptr;
    auto r = testkit::login(*c, client_user(i), "bench-password", 60s);
    if (!r.ok) return nullptr;
    if (out) *out = r;
    return c;
}

// Every client logged in (side by side: at the default cost a login takes a fifth of a second),
// and, when asked, in play with its character. Empty when one could not.
std::vector<std::unique_ptr<WsTestClient>> all_logged_in(bool in_play) {
    std::vector<std::unique_ptr<WsTestClient>> clients(CLIENTS);
    std::vector<std::thread> threads;
    for (int i = 0; i < CLIENTS; ++i)
        threads.emplace_back([&, i] {
            testkit::AuthResult auth;
            auto c = logged_in(i, &auth);
            if (!c) return;
            if (in_play) {
                if (auth.characters.empty()) return;
                c->send(Record { { "type", "char_select" }, { "character_id", auth.characters[0]["id"] } });
                if (!c->recv_type("world_enter", 10s)) return;
            }
            clients[i] = std::move(c);
        });
    for (auto& t : threads)
        t.join();
    for (auto& c : clients)
        if (!c) return {};
    return clients;
}

double percentile_ms(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

double ms_since(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// CPU time of this whole process (server and clients), in microseconds.
double process_cpu_us() {
    rusage u {};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e6 +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec);
}

// Runs one client loop per client for RUN_FOR; each call of step is one request and its
// answer (false: stop). Returns the answers' round trips in ms.
template <typename Step>
std::vector<double> run_clients(std::vector<std::unique_ptr<WsTestClient>>& clients, Step step) {
    std::mutex m;
    std::vector<double> all;
    std::atomic<bool> failed { false };
    const auto until = Clock::now() + RUN_FOR;
    std::vector<std::thread> threads;
    for (size_t i = 0; i < clients.size(); ++i)
        threads.emplace_back([&, i] {
            std::vector<double> mine;
            for (int n = 0; Clock::now() < until; ++n) {
                const auto t0 = Clock::now();
                if (!step(*clients[i], static_cast<int>(i), n)) {
                    failed = true;
                    break;
                }
                mine.push_back(ms_since(t0));
            }
            std::lock_guard lock(m);
            all.insert(all.end(), mine.begin(), mine.end());
        });
    for (auto& t : threads)
        t.join();
    if (failed) all.clear();
    return all;
}

double hash_seconds() {
    const int iterations = server::ServerOptions {}.pbkdf2_iterations;
    const std::string stored = server::password::hash("bench-password", iterations);
    const auto t0 = Clock::now();
    for (int i = 0; i < 5; ++i)
        benchmark::DoNotOptimize(server::password::verify("bench-password", stored));
    return ms_since(t0) / 5 / 1000;
}

void BM_LoginDefaultCost(benchmark::State& state) {
    auto& fx = shared_server();
    auto clients = all_logged_in(false);
    if (clients.empty()) return state.SkipWithError("could not log in");
    const double hash_s = hash_seconds();
    for (auto _ : state) {
        // A player who only pings meanwhile, from an address of its own.
        std::atomic<bool> pinging { true };
        std::vector<double> pings;
        std::thread pinger([&] {
            WsTestClient p;
            p.bind_to("127.0.2.1");
            if (!p.connect(fx.url())) return;
            for (int i = 0; pinging; ++i) {
                const auto t0 = Clock::now();
                p.send(Record { { "type", "ping" }, { "t", i } });
                if (!p.recv_type("pong", 5s)) break;
                pings.push_back(ms_since(t0));
                std::this_thread::sleep_for(20ms);
            }
        });
        const auto t0 = Clock::now();
        auto times = run_clients(clients, [](WsTestClient& c, int i, int) {
            c.send(Record {
                { "type", "auth_login" }, { "username", client_user(i) }, { "password", "bench-password" } });
            return c.recv_type("char_list", 60s).has_value();
        });
        const double elapsed = ms_since(t0) / 1000;
        pinging = false;
        pinger.join();
        if (times.empty()) return state.SkipWithError("a login failed");
        state.SetIterationTime(elapsed);
        state.SetItemsProcessed(static_cast<int64_t>(times.size()));
        state.counters["logins_per_s"] = static_cast<double>(times.size()) / elapsed;
        state.counters["target_logins_per_s"] =
            0.8 * std::max(1u, std::thread::hardware_concurrency()) / hash_s;
        state.counters["hash_ms"] = hash_s * 1000;
        state.counters["login_p99_ms"] = percentile_ms(times, 0.99);
        state.counters["ping_p50_ms"] = percentile_ms(pings, 0.5);
        state.counters["ping_p99_ms"] = percentile_ms(pings, 0.99);
        state.counters["pings"] = static_cast<double>(pings.size());
    }
}
BENCHMARK(BM_LoginDefaultCost)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// A save of the size a playing client sends: backpack rows, equipment, hotbar, chests.
Record save_message() {
    Record inventory = Record::array();
    for (int i = 0; i < 12; ++i)
        inventory.push_back(
            { { "slot", "backpack" },
              { "slot_index", i },
              { "item_name", "Poção" },
              { "quantity", i + 1 },
              { "item_data", { { "name", "Poção" }, { "quantity", i + 1 }, { "weight", 0.5 } } } });
    for (const char* slot : { "weapon", "shield", "head", "chest" })
        inventory.push_back({ { "slot", slot },
                              { "slot_index", 0 },
                              { "item_name", slot },
                              { "quantity", 1 },
                              { "item_data", { { "name", slot }, { "armor", 3 } } } });
    for (int i = 0; i < 6; ++i)
        inventory.push_back({ { "slot", "hotbar" },
                              { "slot_index", i },
                              { "item_name", "cura_vital" },
                              { "quantity", 1 },
                              { "item_data", { { "type", "spell" }, { "spell_key", "cura_vital" } } } });
    return Record { { "type", "char_save" },
                    { "level", 12 },
                    { "xp", 5000 },
                    { "hp", 100 },
                    { "mp", 30 },
                    { "gold", 1234 },
                    { "map_id", "world_floor0" },
                    { "pos_x", 280 },
                    { "pos_y", 251 },
                    { "attack_mode", 1 },
                    { "weapon_skill", 10 },
                    { "shielding_skill", 10 },
                    { "magic_skill", 0 },
                    { "distance_skill", 0 },
                    { "inventory", inventory },
                    { "opened_chests",
                      Record::array({ { { "map_id", "mapa_vandor" }, { "x", 3 }, { "y", 4 } } }) } };
}

void char_saves(benchmark::State& state, bool change_rows) {
    auto clients = all_logged_in(true);
    if (clients.empty()) return state.SkipWithError("could not log in and select");
    // The texts are made beforehand, so the clients' own work on this machine stays small.
    const Record base = save_message();
    std::vector<std::string> saves;
    for (int n = 0; n < 500; ++n) {
        Record save = base;
        save["pos_x"] = 100 + n;
        if (change_rows) save["inventory"][0]["quantity"] = 1 + n;
        saves.push_back(engine::to_json(save));
    }
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const double cpu0 = process_cpu_us();
        auto times = run_clients(clients, [&](WsTestClient& c, int, int n) {
            c.send_text(saves[static_cast<size_t>(n) % saves.size()]);
            return c.recv_type("save_ack", 30s).has_value();
        });
        const double elapsed = ms_since(t0) / 1000;
        if (times.empty()) return state.SkipWithError("a save failed");
        state.SetIterationTime(elapsed);
        state.SetItemsProcessed(static_cast<int64_t>(times.size()));
        state.counters["saves_per_s"] = static_cast<double>(times.size()) / elapsed;
        // Server and clients together: what one round trip costs on this machine.
        state.counters["cpu_us_per_save"] = (process_cpu_us() - cpu0) / static_cast<double>(times.size());
        state.counters["ack_p50_ms"] = percentile_ms(times, 0.5);
        state.counters["ack_p99_ms"] = percentile_ms(times, 0.99);
    }
}

void BM_CharSave(benchmark::State& state) { char_saves(state, false); }
BENCHMARK(BM_CharSave)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

void BM_CharSaveRowsChanged(benchmark::State& state) { char_saves(state, true); }
BENCHMARK(BM_CharSaveRowsChanged)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// What one login costs in hashing at the server's default iteration count.
void BM_Pbkdf2Default(benchmark::State& state) {
    const std::string stored =
        server::password::hash("bench-password", server::ServerOptions {}.pbkdf2_iterations);
    for (auto _ : state)
        benchmark::DoNotOptimize(server::password::verify("bench-password", stored));
}
BENCHMARK(BM_Pbkdf2Default)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
