// Start-up cost of the content tables and the per-frame lookups that windows make by item name.

#include "client/services/game_data.hpp"
#include "engine/platform/files.hpp"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Fixture shared by the lookup benches: it sets the file roots, loads the tables once and keeps
// the item names as lookup keys. The roots must be set before data.load() runs.
struct Content {
    Content() {
        user =
            std::filesystem::temp_directory_path() / ("vandor_bench_game_data_" + std::to_string(::getpid()));
        std::filesystem::create_directories(user);
        engine::files::init({ VANDOR_SOURCE_DIR, user.string() });
        data.load();
        for (const auto& [id, e] : data.items.items())
            names.push_back(engine::rec::s(e, "name"));
    }
    ~Content() {
        engine::files::shutdown();
        // The error_code overload reports a failed removal instead of throwing, which would end
        // the process from inside a destructor.
        std::error_code ec;
        std::filesystem::remove_all(user, ec);
    }
    std::filesystem::path user;
    vandor::GameData data;
    std::vector<std::string> names;
};

Content& content() {
    static Content c;
    return c;
}

void BM_LoadAllTables(benchmark::State& state) {
    // Called for its side effect: the file roots must exist before the fresh GameData in the loop
    // loads. The shared tables are not touched.
    content();
    for (auto _ : state) {
        vandor::GameData gd;
        gd.load();
        benchmark::DoNotOptimize(gd.items.size());
    }
}
BENCHMARK(BM_LoadAllTables)->Unit(benchmark::kMillisecond);

void BM_IconPath(benchmark::State& state) {
    auto& c = content();
    size_t i = 0;
    for (auto _ : state) {
        // The index wraps, so with 3 names the order is 0, 1, 2, 0; names must not be empty, as
        // the modulo would divide by zero.
        benchmark::DoNotOptimize(c.data.icon_path(c.names[i++ % c.names.size()]));
    }
}
BENCHMARK(BM_IconPath);

// The completion of an item record walks the catalogue in file order.
void BM_ItemByName(benchmark::State& state) {
    auto& c = content();
    size_t i = 0;
    for (auto _ : state) {
        // Taking the address keeps the lookup from being optimised away without copying the
        // record.
        benchmark::DoNotOptimize(&c.data.item_by_name(c.names[i++ % c.names.size()]));
    }
}
BENCHMARK(BM_ItemByName);

void BM_SpellConfigRead(benchmark::State& state) {
    auto& c = content();
    for (auto _ : state) {
        // One pass reads the whole spell table, so the reported time is per table, not per spell.
        for (auto it = c.data.spells.begin(); it != c.data.spells.end(); ++it)
            benchmark::DoNotOptimize(vandor::SpellConfig::read(it.key(), *it).damage);
    }
}
BENCHMARK(BM_SpellConfigRead);

} // namespace
