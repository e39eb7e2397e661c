// The shared world logic on its hot paths: a streamed chunk read from its message and decoded
// (the client does it for every chunk it applies; with the drawing it must stay within 0.2 ms),
// a chunk cut from a floor (the server, for every chunk it sends), and a fixed map's text read.
#include "common/chunk_codec.hpp"
#include "common/map_files.hpp"

#include <benchmark/benchmark.h>
#include <random>
#include <string>

using namespace vandor;

namespace {

// A 512 x 384 surface-like floor: grass of several kinds, a road, a river, scattered trees and
// rocks; decorations on about one cell in twelve.
struct Floor {
    TileGrid tiles { 512, 384, T_GRASS };
    TileGrid deco { 512, 384, 0 };
    Floor() {
        std::mt19937 rng(3);
        for (int y = 0; y < tiles.h; ++y)
            for (int x = 0; x < tiles.w; ++x) {
                int id = (rng() % 4 == 0) ? T_GRASS_DARK : T_GRASS;
                if (rng() % 40 == 0) id = T_TREE_OAK;
                if (rng() % 90 == 0) id = T_ROCK_SMALL;
                if (y % 64 == 20) id = T_COBBLESTONE_ROAD;
                if ((x + y / 3) % 97 < 3) id = T_RIVER_WATER;
                tiles.set(x, y, id);
                if (rng() % 12 == 0) deco.set(x, y, 101 + int(rng() % 3));
            }
    }
};

const Floor& floor_fixture() {
    static const Floor f;
    return f;
}

void BM_ChunkReadAndDecode(benchmark::State& state) {
    const Record msg = encode_chunk(floor_fixture().tiles, 3, 2, 0, &floor_fixture().deco).to_record();
    DecodedChunk out;
    for (auto _ : state) {
        ChunkData c = ChunkData::read(msg);
        if (c.is_valid()) decode_chunk(c, out);
        benchmark::DoNotOptimize(out);
    }
    state.counters["runs"] = double(msg["tiles_rle"].size() / 2);
}
BENCHMARK(BM_ChunkReadAndDecode)->Unit(benchmark::kMicrosecond);

void BM_ChunkDecode(benchmark::State& state) {
    const ChunkData c = encode_chunk(floor_fixture().tiles, 3, 2, 0, &floor_fixture().deco);
    DecodedChunk out;
    for (auto _ : state) {
        decode_chunk(c, out);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_ChunkDecode)->Unit(benchmark::kMicrosecond);

void BM_ChunkEncode(benchmark::State& state) {
    int i = 0;
    for (auto _ : state) {
        ChunkData c = encode_chunk(floor_fixture().tiles, i % 16, (i / 16) % 12, 0, &floor_fixture().deco);
        benchmark::DoNotOptimize(c);
        ++i;
    }
}
BENCHMARK(BM_ChunkEncode)->Unit(benchmark::kMicrosecond);

void BM_ParseTextMap(benchmark::State& state) {
    // A fixed map of 60 rows by 80 columns, ids separated by spaces.
    std::string text;
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 80; ++x)
            text += std::to_string(floor_fixture().tiles.at(x, y)) + (x < 79 ? " " : "\n");
    }
    for (auto _ : state) {
        TileGrid g = parse_text_map(text);
        benchmark::DoNotOptimize(g);
    }
}
BENCHMARK(BM_ParseTextMap)->Unit(benchmark::kMicrosecond);

} // namespace
