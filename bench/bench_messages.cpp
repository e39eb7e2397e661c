// The message table: what handing one parsed server message to its handler costs, with a table
// the size the game controller's will be (about 85 types) and the types a busy zone sends most.

#include "client/net/message_table.hpp"
#include "engine/core/lifetime.hpp"

#include <benchmark/benchmark.h>
#include <string>
#include <vector>

namespace {

using engine::Record;

const std::vector<std::string>& game_types() {
    static const std::vector<std::string> types = [] {
        std::vector<std::string> t { "world_enter",     "zone_enter",      "chunk_load",     "chunk_unload",
                                     "player_spawn",    "player_moved",    "player_turned",  "player_despawn",
                                     "player_move_ack", "player_pos_auth", "player_correct", "monster_spawn",
                                     "monster_move",    "monster_hp",      "monster_die",    "monster_attack",
                                     "zone_effect",     "buff_applied",    "buff_expired",   "chat_message" };
        for (int i = static_cast<int>(t.size()); i < 85; ++i)
            t.push_back("family_message_" + std::to_string(i));
        return t;
    }();
    return types;
}

void BM_MessageTableDispatch(benchmark::State& state) {
    vandor::MessageTable table;
    engine::Lifetime owner;
    int64_t handled = 0;
    for (const std::string& type : game_types())
        table.on(type, owner, [&](const Record&) { ++handled; });
    // The mix of a crowded zone: mostly moves, some hits, a chunk now and then, one unknown type.
    std::vector<Record> input;
    const char* mix[] = { "monster_move", "player_moved", "monster_move", "monster_hp", "player_move_ack",
                          "monster_move", "chunk_load",   "zone_effect",  "pong",       "monster_move" };
    for (int i = 0; i < 1000; ++i)
        input.push_back(Record { { "type", mix[i % 10] }, { "id", i } });
    for (auto _ : state) {
        for (const Record& m : input)
            table.dispatch(m);
        benchmark::DoNotOptimize(handled);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(input.size()));
}
BENCHMARK(BM_MessageTableDispatch);

} // namespace
