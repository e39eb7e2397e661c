// The market's two hot paths: a search over 100,000 open offers (target under 5 ms) and an
// instant buy from its checks to its answer after the commit, on a real database file
// (target under 1 ms).
// Run: build/bench/bench_market
#include "server/class_table.hpp"
#include "server/database.hpp"
#include "server/world/world.hpp"
#include "server/world_store.hpp"

#include <atomic>
#include <benchmark/benchmark.h>
#include <filesystem>
#include <fmt/format.h>
#include <future>
#include <random>
#include <unistd.h>

namespace {

using namespace server::world;
using engine::Record;

// A player connection that drops its frames, so the buy bench does not pay for sending.
struct NullLink : PlayerLink {
    void send_frames(std::vector<Frame>&) override {}
};
// Storage for the search bench, which needs no database: an opened chest is confirmed at once,
// inside the call, and the other saves are dropped.
struct NullStore : WorldStore {
    void add_opened_chest(int64_t, const server::ChestRow&, std::function<void(bool)> done) override {
        done(true);
    }
    void save_position(int64_t, const std::string&, int, int) override {}
    void save_pvp_state(int64_t, const server::PvpState&) override {}
};

// Loaded on first use and shared by the worlds of both benches; being static, it outlives them.
const server::ClassTable& classes() {
    static server::ClassTable c = server::ClassTable::load(VANDOR_SOURCE_DIR);
    return c;
}

void BM_MarketSearch100k(benchmark::State& state) {
    // Declared before the world that is given it, so it is destroyed after it.
    NullStore store;
    World world(WorldContent::load(VANDOR_SOURCE_DIR), classes(), store);
    std::vector<std::string> names;
    for (const char* n : { "Poção de Vida Pequena", "Poção de Vida", "Poção de Mana Pequena", "Espada Longa",
                           "Porrete", "Cauda de Rato", "Escudo de Torre", "Capuz de Couro" })
        names.push_back(n);
    for (int k = 0; k < 200; ++k)
        names.push_back(fmt::format("Item {}", k));
    // The fixed seed gives the same offers in each run, so results can be compared. Braced values
    // are evaluated left to right, which fixes the order of the draws as well.
    std::mt19937 rng(3);
    for (int64_t id = 1; id <= 100000; ++id)
        world.market().add_listing({ id, rng() % 3 ? "sell" : "buy", 1 + int64_t(rng() % 5000), "Vendedor",
                                     names[rng() % names.size()], 1 + int64_t(rng() % 100),
                                     1 + int64_t(rng() % 100000), INT64_MAX });
    const std::vector<std::pair<const char*, const char*>> queries = { { "poção", "sell" },
                                                                       { "", "" },
                                                                       { "item 1", "buy" } };
    size_t q = 0;
    // The queries take turns, so the time is an average over the three and not the cost of one.
    for (auto _ : state) {
        const auto& [name, side] = queries[q++ % queries.size()];
        benchmark::DoNotOptimize(world.market().search(name, side, 1, 50));
    }
    state.counters["offers"] = static_cast<double>(world.market().listing_count());
}
BENCHMARK(BM_MarketSearch100k)->Unit(benchmark::kMillisecond);

void BM_MarketBuyCheckToCommit(benchmark::State& state) {
    const auto dir = std::filesystem::temp_directory_path() / fmt::format("vandor_bench_market_{}", getpid());
    std::filesystem::create_directories(dir);
    {
        // The inner block ends the life of the world, the store and the database before their
        // directory is removed.
        server::Database db((dir / "m.db").string(), 4096);
        server::slog::Limited log(60, [] { return server::Clock::now(); });
        server::DatabaseWorldStore store(db, log);
        // The buyer and the seller, stored.
        std::vector<server::CharacterRecord> chars;
        for (const char* who : { "comprador", "vendedor" }) {
            std::promise<void> done;
            auto c = std::make_shared<server::CharacterRecord>();
            // The callbacks hold references to locals of this loop body, so the wait below must
            // not be dropped. The record is copied into chars only after it, once the transaction
            // has filled in the account id.
            db.write(
                [&, c, who](server::WriteTxn& tx) {
                    int64_t account = 0;
                    server::store::create_account(tx, who, "x", "", "{}", account);
                    c->account_id = account;
                    c->name = who;
                    c->class_key = "knight";
                    c->gold = 100'000'000;
                    c->map_id = "world_floor0";
                    c->pos_x = 280;
                    c->pos_y = 251;
                    return server::store::create_character(tx, *c, 8);
                },
                [&](server::StoreResult) { done.set_value(); });
            done.get_future().wait();
            chars.push_back(*c);
        }
        std::atomic<int> answered { 0 };
        WorldOptions o;
        // Runs the work on the calling thread and only then counts it. The release here pairs with
        // the acquire in the loop, so a changed count means that the work's effects are visible
        // too.
        o.post_back = [&](std::function<void()> work) {
            work();
            answered.fetch_add(1, std::memory_order_release);
        };
        World world(WorldContent::load(VANDOR_SOURCE_DIR), classes(), store, o);
        // One listing serves the whole run: 500 passes ask for one unit each, far below its stock,
        // and the buyer's gold is set just as generously.
        world.market().add_listing(
            { 1, "sell", chars[1].id, "vendedor", "Poção de Vida", 9'000'000, 10, INT64_MAX });
        const TimePoint now = TimePoint {} + std::chrono::hours(1);
        world.enter(1, chars[0], std::make_shared<NullLink>(), now);
        world.flush();
        int64_t n = 0;
        for (auto _ : state) {
            // Read before the request is sent; read afterwards, it could already include a quick
            // answer, and the wait would never end.
            const int before = answered.load(std::memory_order_acquire);
            const auto t0 = std::chrono::steady_clock::now();
            // The world's rate allowance is for people: each request here comes a second later.
            world.handle(1,
                         Record { { "type", "market_instant_buy" },
                                  { "request_id", fmt::format("r{}", ++n) },
                                  { "listing_id", 1 },
                                  { "quantity", 1 } },
                         now + std::chrono::seconds(n));
            // Yields instead of sleeping, so the time is not rounded up to the length of a sleep.
            while (answered.load(std::memory_order_acquire) == before)
                std::this_thread::yield();
            state.SetIterationTime(
                std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
            // Outside the manual time, so flushing is not counted in the result.
            world.flush();
        }
        // Stopped while the world, the store and the counter, which pending callbacks may refer
        // to, are still alive.
        db.stop();
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_MarketBuyCheckToCommit)->UseManualTime()->Iterations(500)->Unit(benchmark::kMillisecond);

} // namespace
