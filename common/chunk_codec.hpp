#pragma once
// The streamed world's chunks: 32 by 32 tiles whose ids and decorations travel run-length coded
// in a `chunk_load` message. The server cuts them from a floor grid (encode_chunk), the client
// reads the message (ChunkData::read), checks where the chunk sits (is_valid) and decodes its
// cells (decode_chunk). decode(encode(x)) == x for every chunk of ids 0..119.

#include "common/tile_grid.hpp"
#include "engine/core/record.hpp"

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vandor {

using engine::Record;

constexpr int CHUNK_SIZE = 32;                       // tiles per side
constexpr int CHUNK_CELLS = CHUNK_SIZE * CHUNK_SIZE; // cell index y * 32 + x
// The streamed world lies within this many tiles of the origin on every side (the backdrop's
// extent, 50000 px); a chunk reaching beyond it is refused.
constexpr int CHUNK_WORLD_LIMIT = 3125;
// A run list longer than this is no chunk any encoder makes (1024 runs at most); the rest of
// such a list is not read.
constexpr size_t MAX_RLE_ELEMENTS = 4 * CHUNK_CELLS;

using ChunkCells = std::array<int, CHUNK_CELLS>;

// The chunk key "%d,%d,%d" of cx, cy and floor ("3,0,-1").
std::string chunk_key(int cx, int cy, int floor);
struct ChunkKey {
    int cx { 0 };
    int cy { 0 };
    int floor { 0 };
};
// A key back into its three numbers; nullopt unless it is exactly three whole numbers.
std::optional<ChunkKey> parse_chunk_key(std::string_view key);
// The chunk coordinate of a tile coordinate (rounds down: tile -1 lies in chunk -1).
int chunk_of_tile(int tile);

// One `chunk_load` message.
struct ChunkData {
    int cx { 0 };
    int cy { 0 };
    int floor { 0 };
    int ox { 0 };               // tile of the top-left cell: 32 * cx
    int oy { 0 };               // 32 * cy
    std::vector<int> tiles_rle; // value, count, value, count, ... in cell order
    std::vector<int> tiles;     // the older form, its rows' values one after another (at most 1024)
    std::vector<int> deco_rle;  // empty: the chunk leaves the decorations as they are

    // Reads a message field by field: numbers cut toward zero and clamped into int, anything
    // else its default; lists are cut at MAX_RLE_ELEMENTS (tiles at 1024 values). Never throws.
    static ChunkData read(const Record& msg);
    // The message the server sends: "type" "chunk_load", the coordinates, tiles_rle and, when
    // there are decorations, deco_rle.
    Record to_record() const;

    std::string key() const { return chunk_key(cx, cy, floor); }
    bool has_deco() const { return !deco_rle.empty(); }
    // Whether the chunk sits where its coordinates say (ox = 32 * cx, oy = 32 * cy) and wholly
    // within CHUNK_WORLD_LIMIT tiles of the origin. The world drops any other chunk.
    bool is_valid() const;
};

// Runs into 1024 cells, all 0 at first: pairs (value, count) from the front while two elements
// remain; a count of 0 or less writes nothing; writes past the last cell are dropped; a last lone
// element is ignored.
ChunkCells decode_rle(std::span<const int> rle);
// A chunk's tile values as sent: tiles_rle when it has any element, else the older tiles in cell
// order, else all 0. Values are not range-tested here (see chunk_tile_id).
ChunkCells decode_chunk_tiles(const ChunkData& chunk);

// A chunk ready to apply: tiles as the grid stores them (chunk_tile_id: outside 0..119 -> 0),
// decorations as sent (0 or less: none), present only when the chunk carries deco_rle.
struct DecodedChunk {
    ChunkCells tiles {};
    bool has_deco { false };
    ChunkCells deco {};
};
DecodedChunk decode_chunk(const ChunkData& chunk);
// Decodes into an existing record, so a caller that applies chunk after chunk reuses its memory.
void decode_chunk(const ChunkData& chunk, DecodedChunk& out);

// The world tile of a chunk cell; cells at a negative world coordinate are not applied.
inline engine::Vec2i chunk_cell_tile(const ChunkData& chunk, int index) {
    return { chunk.ox + index % CHUNK_SIZE, chunk.oy + index / CHUNK_SIZE };
}

// Cells into runs: (value, count) for each stretch of equal values.
std::vector<int> encode_rle(std::span<const int> cells);
// Cuts chunk (cx, cy) of a floor: its tiles (void where the chunk lies outside the grid) and,
// given a decoration grid, its decorations (0 outside it).
ChunkData encode_chunk(const TileGrid& tiles, int cx, int cy, int floor, const TileGrid* deco = nullptr);

} // namespace vandor
