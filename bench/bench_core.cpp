// Core hot paths: the frame step over a large tree, signal emits, record reads.
#include "engine/core/record.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/core/signal.hpp"

#include <benchmark/benchmark.h>

using namespace engine;

namespace {

struct Counter : Node {
    int n = 0;
    void process(double) override { ++n; }
};

} // namespace

// Target: below 1 ms per frame for 10,000 nodes.
static void BM_FrameStep10kNodes(benchmark::State& state) {
    SceneTree tree;
    for (int i = 0; i < 100; ++i) {
        auto* group = tree.root().add<Node>("G" + std::to_string(i));
        for (int j = 0; j < 99; ++j)
            group->add<Counter>();
    }
    for (auto _ : state)
        tree.step(1.0 / 60.0);
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_FrameStep10kNodes)->Unit(benchmark::kMicrosecond);

// Target: below 200 ns for an emit to 10 handlers.
static void BM_Emit10Handlers(benchmark::State& state) {
    Signal<int> sig;
    struct Owner : Lifetime {
    } owners[10];
    int sum = 0;
    for (auto& o : owners)
        sig.connect(o, [&sum](int v) { sum += v; });
    for (auto _ : state) {
        sig.emit(1);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_Emit10Handlers);

static void BM_RecordReads(benchmark::State& state) {
    Record r = Record::parse(R"({"type":"monster_move","id":123456,"x":41,"y":17.9,"floor":-1,
                                 "dir":"left","name":"Rato","hp":55,"alive":true})");
    for (auto _ : state) {
        int64_t sum =
            rec::i(r, "id") + rec::i(r, "x") + rec::i(r, "y") + rec::i(r, "floor") + rec::i(r, "hp");
        sum += rec::i(r, "missing", 3) + (rec::b(r, "alive") ? 1 : 0);
        benchmark::DoNotOptimize(sum);
        auto dir = rec::s(r, "dir");
        benchmark::DoNotOptimize(dir);
    }
}
BENCHMARK(BM_RecordReads);
