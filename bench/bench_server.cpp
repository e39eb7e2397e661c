// Throughput of the stand-in server over real loopback sockets with 100 concurrent
// clients: logins per second and char_save round trips per second. Each benchmark
// thread is one client; items/s is the server's rate over all of them.
#include "server/password_hash.hpp"
#include "support/server_fixture.hpp"
#include "support/ws_test_client.hpp"

#include <benchmark/benchmark.h>
#include <memory>
#include <mutex>
#include <string>

namespace {

using engine::Record;
using testkit::WsTestClient;
using namespace std::chrono_literals;

constexpr int CLIENTS = 100;
constexpr int BENCH_ITERATIONS = 1000; // PBKDF2 cost of the accounts here; see BM_Pbkdf2Default

testkit::ServerFixture& shared_server() {
    static std::once_flag once;
    static std::unique_ptr<testkit::ServerFixture> fx;
    std::call_once(once, [] {
        fx = std::make_unique<testkit::ServerFixture>();
        fx->options().pbkdf2_iterations = BENCH_ITERATIONS;
        if (!fx->start()) std::abort();
    });
    return *fx;
}

// A client logged in to its own account ("bench<i>"), created on first use.
std::unique_ptr<WsTestClient> logged_in(int index, testkit::AuthResult* out = nullptr) {
    auto c = std::make_unique<WsTestClient>();
    if (!c->connect(shared_server().url())) return nullptr;
    const std::string user = "bench" + std::to_string(index);
    auto r = testkit::login(*c, user, "bench-password");
    if (!r.ok) r = testkit::register_account(*c, user, "bench-password");
    if (!r.ok) return nullptr;
    if (out) *out = r;
    return c;
}

void BM_Login(benchmark::State& state) {
    auto c = logged_in(state.thread_index());
    if (!c) return state.SkipWithError("could not log in");
    const Record msg { { "type", "auth_login" },
                       { "username", "bench" + std::to_string(state.thread_index()) },
                       { "password", "bench-password" } };
    for (auto _ : state) {
        c->send(msg);
        if (!c->recv_type("char_list", 30s)) return state.SkipWithError("no char_list");
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Login)->Threads(CLIENTS)->UseRealTime()->MinTime(2.0);

void BM_CharSave(benchmark::State& state) {
    testkit::AuthResult auth;
    auto c = logged_in(state.thread_index(), &auth);
    if (!c) return state.SkipWithError("could not log in");
    if (auth.characters.empty()) {
        auto we = testkit::create_character(*c, "Bench" + std::to_string(state.thread_index()), "knight");
        if (!we || (*we)["type"] != "world_enter") return state.SkipWithError("could not create a character");
    } else {
        c->send(Record { { "type", "char_select" }, { "character_id", auth.characters[0]["id"] } });
        if (!c->recv_type("world_enter", 10s)) return state.SkipWithError("could not select");
    }
    // A save of the size a playing client sends: a few backpack rows, equipment, hotbar, chests.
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
    Record save { { "type", "char_save" },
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
    for (auto _ : state) {
        c->send(save);
        if (!c->recv_type("save_ack", 30s)) return state.SkipWithError("no save_ack");
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CharSave)->Threads(CLIENTS)->UseRealTime()->MinTime(2.0);

// What one login costs in hashing at the server's default iteration count.
void BM_Pbkdf2Default(benchmark::State& state) {
    const std::string stored =
        server::password::hash("bench-password", server::ServerOptions {}.pbkdf2_iterations);
    for (auto _ : state)
        benchmark::DoNotOptimize(server::password::verify("bench-password", stored));
}
BENCHMARK(BM_Pbkdf2Default)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
