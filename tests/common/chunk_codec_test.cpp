/*
 * Follows a chunk from a tile grid to its message form and back: encode_chunk cuts the grid, the
 * record goes through JSON text, ChunkData::read takes it in and decode_chunk spreads the runs
 * over 1024 cells. Hand-written broken records go through the same read and decode steps, which
 * pins what each defect turns into. The random data comes from fixed seeds, so a failure shows up
 * again with the same values.
 */
#include "common/chunk_codec.hpp"

#include <climits>
#include <gtest/gtest.h>
#include <random>

using namespace vandor;

namespace {

int count_of(const ChunkCells& cells, int value) {
    return int(std::count(cells.begin(), cells.end(), value));
}

} // namespace

TEST(ChunkCodec, Keys) {
    EXPECT_EQ(chunk_key(3, 0, -1), "3,0,-1");
    EXPECT_EQ(chunk_key(-12, 7, 0), "-12,7,0");
    auto k = parse_chunk_key("-12,7,0");
    ASSERT_TRUE(k);
    EXPECT_EQ(k->cx, -12);
    EXPECT_EQ(k->cy, 7);
    EXPECT_EQ(k->floor, 0);
    // Parsing is strict: exactly three whole numbers, no blanks, no empty part at either end. The
    // last text does not fit an int and has to fail rather than wrap to some other chunk.
    for (std::string_view bad :
         { "", "1,2", "1,2,3,4", "a,b,c", "1, 2,3", "1,2,3,", ",1,2", "1,2,99999999999" })
        EXPECT_FALSE(parse_chunk_key(bad)) << bad;

    // Division must round down, not towards zero: -1 / 32 is 0 in C++, yet tile -1 belongs to
    // chunk -1, and -33 to chunk -2. INT_MIN divides evenly by 32, so both roundings agree there
    // and the row checks only the far end of the range.
    const std::pair<int, int> tiles[] = { { 0, 0 },    { 31, 0 },   { 32, 1 },
                                          { 40, 1 },   { 70, 2 },   { -1, -1 },
                                          { -32, -1 }, { -33, -2 }, { INT_MIN, INT_MIN / 32 } };
    for (auto [tile, chunk] : tiles)
        EXPECT_EQ(chunk_of_tile(tile), chunk) << tile;
}

TEST(ChunkCodec, RunRules) {
    struct Case {
        const char* name;
        std::vector<int> rle;
        int fives; // cells holding 5
    };
    const Case cases[] = {
        { "short of the chunk", { 5, 1000 }, 1000 },
        { "past the last cell", { 5, 2000 }, 1024 },
        { "a lone element", { 5 }, 0 },
        { "nothing", {}, 0 },
        { "a trailing lone element", { 5, 3, 5 }, 3 },
        { "zero and negative runs", { 5, 0, 5, -4, 5, 2 }, 2 },
        { "runs after the last cell", { 5, 1024, 7, 10 }, 1024 },
        { "a huge count", { 5, INT_MAX }, 1024 },
    };
    for (const auto& c : cases) {
        ChunkCells cells = decode_rle(c.rle);
        EXPECT_EQ(count_of(cells, 5), c.fives) << c.name;
        // With the count above this adds up to 1024, so no cell may hold a third value. That is
        // how the 7 after a full chunk is shown to be dropped.
        EXPECT_EQ(count_of(cells, 0), 1024 - c.fives) << c.name;
    }
    // Runs fill in cell order, each cell once.
    ChunkCells cells = decode_rle(std::vector<int> { 1, 2, 2, 0, 3, 1 });
    // The 2 has a run of zero and takes no cell, so the 3 lands right behind the two 1s. Cells
    // that no run reaches stay 0.
    EXPECT_EQ(cells[0], 1);
    EXPECT_EQ(cells[1], 1);
    EXPECT_EQ(cells[2], 3);
    EXPECT_EQ(cells[3], 0);
}

TEST(ChunkCodec, TilesOfAChunkAsStored) {
    // Ids outside 0..119 are stored as stone floor; void stays void.
    ChunkData c = ChunkData::read(Record::parse(R"({"tiles_rle": [120, 1, -3, 1, 119, 1, 96, 1]})"));
    // Four runs of one cell each, so cells 0 to 3 show the four ids in order: 120 and -3 fall
    // outside the range and become 0, while 119 and 96 pass through.
    DecodedChunk d = decode_chunk(c);
    EXPECT_EQ(d.tiles[0], 0);
    EXPECT_EQ(d.tiles[1], 0);
    EXPECT_EQ(d.tiles[2], T_VOID);
    EXPECT_EQ(d.tiles[3], T_TREE_OAK);
    EXPECT_FALSE(d.has_deco); // leaves the decorations as they are

    // The older form: rows' values one after another, whatever their length.
    Record rows = Record::array();
    // Each row has 16 values, half a chunk's width. They are packed without padding, so the second
    // row starts at cell 16, not 32, and the 48 values end at cell 47.
    for (int r = 0; r < 3; ++r)
        rows.push_back(Record::array({ r + 1, r + 1, r + 1, r + 1, r + 1, r + 1, r + 1, r + 1, r + 1, r + 1,
                                       r + 1, r + 1, r + 1, r + 1, r + 1, r + 1 }));
    ChunkCells old = decode_chunk_tiles(ChunkData::read(Record { { "tiles", rows } }));
    EXPECT_EQ(old[0], 1);
    EXPECT_EQ(old[15], 1);
    EXPECT_EQ(old[16], 2);
    EXPECT_EQ(old[31], 2);
    EXPECT_EQ(old[47], 3);
    EXPECT_EQ(old[48], 0);

    // tiles_rle with any element wins over the older form, even a lone one.
    ChunkData lone = ChunkData::read(Record { { "tiles_rle", Record::array({ 5 }) }, { "tiles", rows } });
    // A lone element makes no run, so all cells stay 0. Had the older rows been used, 48 cells
    // would hold something else.
    EXPECT_EQ(count_of(decode_chunk_tiles(lone), 0), 1024);
    ChunkData empty_rle = ChunkData::read(Record { { "tiles_rle", Record::array() }, { "tiles", rows } });
    EXPECT_EQ(decode_chunk_tiles(empty_rle)[16], 2);
    // Neither: the whole chunk is stone floor.
    EXPECT_EQ(count_of(decode_chunk(ChunkData::read(Record::object())).tiles, 0), 1024);

    // Decorations: [0, 1024] clears every decoration cell; they are not range-tested.
    DecodedChunk clear = decode_chunk(ChunkData::read(Record::parse(R"({"deco_rle": [0, 1024]})")));
    EXPECT_TRUE(clear.has_deco);
    EXPECT_EQ(count_of(clear.deco, 0), 1024);
    DecodedChunk odd = decode_chunk(ChunkData::read(Record::parse(R"({"deco_rle": [500, 2, -1, 1]})")));
    EXPECT_EQ(odd.deco[1], 500);
    EXPECT_EQ(odd.deco[2], -1);
}

TEST(ChunkCodec, ReadingAMessageNeverTrustsIt) {
    Record msg = Record::parse(R"({"cx": 3.9, "cy": "7", "floor": -1.5, "ox": 1e300, "oy": -1e300,
                                   "tiles_rle": [1.9, 2, "x", 3, null, 1], "deco_rle": {"a": 1}})");
    ChunkData c = ChunkData::read(msg);
    EXPECT_EQ(c.cx, 3);
    EXPECT_EQ(c.cy, 0);
    EXPECT_EQ(c.floor, -1);
    EXPECT_EQ(c.ox, INT_MAX);
    EXPECT_EQ(c.oy, INT_MIN);
    // Unreadable elements become 0 in place instead of being dropped. Dropping "x" would shift
    // each later value and turn ids into run lengths.
    EXPECT_EQ(c.tiles_rle, (std::vector<int> { 1, 2, 0, 3, 0, 1 }));
    EXPECT_FALSE(c.has_deco());

    // Huge lists are cut before anything loops over them for long.
    Record big = Record::object();
    big["tiles_rle"] = Record::array();
    big["tiles"] = Record::array();
    // Each pair is id 7 with a run of zero, which fills no cell. A decoder waiting for a full
    // chunk would walk the whole list, so the cut has to come from the list's length.
    for (int i = 0; i < 50000; ++i) {
        big["tiles_rle"].push_back(i % 2 ? 0 : 7);
        big["tiles"].push_back(Record::array());
    }
    big["deco_rle"] = big["tiles_rle"];
    ChunkData b = ChunkData::read(big);
    EXPECT_EQ(b.tiles_rle.size(), MAX_RLE_ELEMENTS);
    EXPECT_EQ(b.deco_rle.size(), MAX_RLE_ELEMENTS);
    EXPECT_TRUE(b.tiles.empty());

    for (const char* text : { "null", "[]", "5", R"("chunk")" }) {
        ChunkData d = ChunkData::read(Record::parse(text));
        EXPECT_EQ(d.key(), "0,0,0") << text;
        // A record that is no object reads as chunk 0,0 on floor 0 with its origin at 0,0, which
        // fits the position rules.
        EXPECT_TRUE(d.is_valid()) << text;
    }
}

TEST(ChunkCodec, WhereAChunkMaySit) {
    struct Case {
        int cx, cy, ox, oy;
        bool valid;
    };
    // The origin must be 32 times the chunk index, and all 32 tiles must lie within the world.
    // Chunk 96 covers tiles 3072 to 3103 and fits; chunk 97 would run to 3135, past 3125. On the
    // negative side -97 starts at -3104 and fits, while -98 starts at -3136.
    const Case cases[] = {
        { 0, 0, 0, 0, true },
        { 1, 2, 32, 64, true },
        { 1, 0, 0, 0, false },            // ox is not 32 * cx
        { 0, 1, 0, 33, false },           //
        { -97, -97, -3104, -3104, true }, // the last chunks wholly inside +-3125 tiles
        { 96, 96, 3072, 3072, true },
        { -98, 0, -3136, 0, false }, // reaching past the world's edge
        { 97, 0, 3104, 0, false },
        { 0, 1000000, 0, 32000000, false },
        { INT_MAX, 0, -32, 0, false }, // 32 * cx overflows an int: no wrap-around match
        { 134217728, 0, 0, 0, false }, // 32 * 2^27 wraps to 0 in 32 bits
    };
    for (const auto& c : cases) {
        ChunkData d;
        d.cx = c.cx;
        d.cy = c.cy;
        d.ox = c.ox;
        d.oy = c.oy;
        EXPECT_EQ(d.is_valid(), c.valid) << c.cx << "," << c.cy << " at " << c.ox << "," << c.oy;
    }
}

TEST(ChunkCodec, EncodingCutsAFloorAndDecodesBack) {
    // A 40 x 40 floor of mixed ids with a decoration grid, cut at the four chunks that touch it
    // and at one beyond it.
    std::mt19937 rng(7);
    TileGrid floor(40, 40, 0);
    TileGrid deco(40, 40, 0);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            floor.set(x, y, (x / 3 + y) % 5 == 0 ? int(rng() % TILE_COUNT) : 42);
            if (rng() % 7 == 0) deco.set(x, y, int(rng() % TILE_COUNT));
        }
    // Chunk 1,1 overlaps the grid by only 8 x 8 cells. Chunks -1,0 and 5,5 miss it entirely, so
    // they must decode to void tiles and zero decorations, with the decoration list still present.
    for (auto [cx, cy] : { std::pair { 0, 0 }, { 1, 0 }, { 0, 1 }, { 1, 1 }, { -1, 0 }, { 5, 5 } }) {
        ChunkData c = encode_chunk(floor, cx, cy, -2, &deco);
        EXPECT_TRUE(c.is_valid());
        EXPECT_EQ(c.floor, -2);
        // Through the message form, as the client gets it.
        ChunkData got = ChunkData::read(*engine::parse_record(engine::to_json(c.to_record())));
        EXPECT_EQ(got.key(), c.key());
        DecodedChunk d = decode_chunk(got);
        ASSERT_TRUE(d.has_deco);
        for (int i = 0; i < CHUNK_CELLS; ++i) {
            engine::Vec2i t = chunk_cell_tile(got, i);
            ASSERT_EQ(d.tiles[size_t(i)], floor.at(t.x, t.y, T_VOID)) << cx << "," << cy << " cell " << i;
            ASSERT_EQ(d.deco[size_t(i)], deco.at(t.x, t.y, 0)) << cx << "," << cy << " cell " << i;
        }
    }
    // Without a decoration grid the chunk leaves the client's decorations alone.
    EXPECT_FALSE(encode_chunk(floor, 0, 0, 0).has_deco());
    // The key must be left out, not sent as an empty list.
    EXPECT_FALSE(encode_chunk(floor, 0, 0, 0).to_record().contains("deco_rle"));
}

TEST(ChunkCodec, RunsRoundTripForEveryValidChunk) {
    std::mt19937 rng(11);
    for (int round = 0; round < 200; ++round) {
        ChunkCells cells {};
        // Runs of random lengths, from all-different to one run.
        const int max_run = 1 + round * 6;
        for (size_t i = 0; i < cells.size();) {
            const int id = int(rng() % TILE_COUNT);
            const size_t n = std::min(cells.size() - i, size_t(1 + rng() % unsigned(max_run)));
            std::fill_n(cells.begin() + std::ptrdiff_t(i), n, id);
            i += n;
        }
        std::vector<int> rle = encode_rle(cells);
        ASSERT_EQ(rle.size() % 2, 0u);
        // The worst case is no two neighbours alike: 1024 pairs, 2048 elements.
        ASSERT_LE(rle.size(), size_t(2 * CHUNK_CELLS));
        for (size_t i = 1; i < rle.size(); i += 2)
            ASSERT_GT(rle[i], 0);
        ASSERT_EQ(decode_rle(rle), cells) << "round " << round;
    }
    ChunkCells same;
    same.fill(T_VOID);
    // Equal neighbours must be merged into a single pair.
    EXPECT_EQ(encode_rle(same), (std::vector<int> { T_VOID, CHUNK_CELLS }));
}
