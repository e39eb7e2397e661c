/*
 * Translates map chunks between message records, run-length lists and full cell arrays. On the way
 * in, read() takes the fields with capped lists and decode_chunk() expands them; on the way out,
 * encode_chunk() cuts a square from a grid and to_record() builds the message. read() does not
 * check the origin, so the caller must ask is_valid() itself. A run is a value followed by its
 * count, and cells go row by row, so a cell's index is y * CHUNK_SIZE + x.
 */
#include "common/chunk_codec.hpp"

#include "common/content_records.hpp"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdint>

namespace vandor {

namespace rec = engine::rec;

namespace {

int as_int(const Record& v) { return rec::whole(rec::as_i(v, 0)); }

std::vector<int> read_ints(const Record& msg, std::string_view key) {
    std::vector<int> out;
    const Record& list = rec::list(msg, key);
    // The cap bounds the reservation as well as the loop, so an oversized list cannot claim memory
    // in proportion to its length.
    out.reserve(std::min(list.size(), MAX_RLE_ELEMENTS));
    for (const auto& v : list) {
        if (out.size() >= MAX_RLE_ELEMENTS) break;
        out.push_back(as_int(v));
    }
    return out;
}

// The older form: every row's values one after another; values past the last cell are dropped.
std::vector<int> read_tile_rows(const Record& msg) {
    std::vector<int> out;
    size_t rows = 0;
    for (const auto& row : rec::list(msg, "tiles")) {
        // Rows are counted as well as cells, because empty rows and non-arrays add no cells and
        // would otherwise be walked without limit.
        if (++rows > MAX_RLE_ELEMENTS || out.size() >= static_cast<size_t>(CHUNK_CELLS)) break;
        if (!row.is_array()) continue;
        for (const auto& v : row) {
            if (out.size() >= static_cast<size_t>(CHUNK_CELLS)) break;
            out.push_back(as_int(v));
        }
    }
    return out;
}

Record int_list(const std::vector<int>& v) {
    Record out = Record::array();
    for (int x : v)
        out.push_back(x);
    return out;
}

} // namespace

// For example, (-1, 2, 0) gives "-1,2,0", the form parse_chunk_key() reads back.
std::string chunk_key(int cx, int cy, int floor) {
    return std::to_string(cx) + "," + std::to_string(cy) + "," + std::to_string(floor);
}

std::optional<ChunkKey> parse_chunk_key(std::string_view key) {
    int parts[3] = {};
    const char* p = key.data();
    const char* end = key.data() + key.size();
    for (int i = 0; i < 3; ++i) {
        // from_chars takes a minus sign but no plus and no leading space, and reports a number too
        // big for int. Leading zeros pass, so "01,2,3" and "1,2,3" give the same key.
        auto [next, ec] = std::from_chars(p, end, parts[i]);
        if (ec != std::errc()) return std::nullopt;
        p = next;
        if (i < 2) {
            if (p == end || *p != ',') return std::nullopt;
            ++p;
        }
    }
    // Text after the third number makes the key invalid, as in "1,2,3,4".
    if (p != end) return std::nullopt;
    return ChunkKey { parts[0], parts[1], parts[2] };
}

// Rounds down where plain division rounds towards zero, so tiles -1 to -CHUNK_SIZE belong to chunk
// -1 and not to chunk 0. The next tile down, -CHUNK_SIZE - 1, gives -(CHUNK_SIZE / CHUNK_SIZE) - 1
// = -2. Adding 1 before the sign change keeps INT_MIN from overflowing.
int chunk_of_tile(int tile) { return tile >= 0 ? tile / CHUNK_SIZE : -((-(tile + 1)) / CHUNK_SIZE) - 1; }

ChunkData ChunkData::read(const Record& msg) {
    ChunkData c;
    c.cx = read_int(msg, "cx", 0);
    c.cy = read_int(msg, "cy", 0);
    c.floor = read_int(msg, "floor", 0);
    c.ox = read_int(msg, "ox", 0);
    c.oy = read_int(msg, "oy", 0);
    c.tiles_rle = read_ints(msg, "tiles_rle");
    // The older rows are read only when there are no runs, the same preference
    // decode_chunk_tiles() has.
    if (c.tiles_rle.empty()) c.tiles = read_tile_rows(msg);
    c.deco_rle = read_ints(msg, "deco_rle");
    return c;
}

Record ChunkData::to_record() const {
    Record r = Record::object();
    r["type"] = "chunk_load";
    r["cx"] = cx;
    r["cy"] = cy;
    r["floor"] = floor;
    r["ox"] = ox;
    r["oy"] = oy;
    r["tiles_rle"] = int_list(tiles_rle);
    // Written as one long row; read_tile_rows() joins rows anyway, so the cells come back in the
    // same order.
    if (!tiles.empty()) r["tiles"] = Record::array({ int_list(tiles) });
    if (has_deco()) r["deco_rle"] = int_list(deco_rle);
    return r;
}

bool ChunkData::is_valid() const {
    // Multiplied in 64 bits, since a chunk coordinate from a message can be large enough to
    // overflow int.
    const int64_t x = int64_t(cx) * CHUNK_SIZE;
    const int64_t y = int64_t(cy) * CHUNK_SIZE;
    if (ox != x || oy != y) return false;
    // Tests the far edge as well as the origin, so the whole square must lie within the limit.
    auto inside = [](int64_t o) { return o >= -CHUNK_WORLD_LIMIT && o + CHUNK_SIZE <= CHUNK_WORLD_LIMIT; };
    return inside(x) && inside(y);
}

// Cells no run reaches stay 0, and a last value without a count is ignored. For example,
// 5,3,7,0,2,1 gives 5,5,5,2 and then zeros: the run of 7 has count 0 and is skipped.
ChunkCells decode_rle(std::span<const int> rle) {
    ChunkCells out {};
    size_t cell = 0;
    for (size_t i = 0; i + 1 < rle.size() && cell < out.size(); i += 2) {
        const int count = rle[i + 1];
        // Must come before the cast below, which would turn a negative count into a huge one.
        if (count <= 0) continue;
        // A run longer than the room left is cut at the last cell.
        const size_t n = std::min(static_cast<size_t>(count), out.size() - cell);
        std::fill_n(out.begin() + static_cast<std::ptrdiff_t>(cell), n, rle[i]);
        cell += n;
    }
    return out;
}

// Gives the ids as the message holds them; decode_chunk() is what passes them through
// chunk_tile_id().
ChunkCells decode_chunk_tiles(const ChunkData& chunk) {
    if (!chunk.tiles_rle.empty()) return decode_rle(chunk.tiles_rle);
    ChunkCells out {};
    const size_t n = std::min(chunk.tiles.size(), out.size());
    std::copy_n(chunk.tiles.begin(), n, out.begin());
    return out;
}

// Overwrites every field of `out`, so one object can be reused from chunk to chunk.
void decode_chunk(const ChunkData& chunk, DecodedChunk& out) {
    out.tiles = decode_chunk_tiles(chunk);
    for (int& t : out.tiles)
        t = chunk_tile_id(t);
    out.has_deco = chunk.has_deco();
    // Without decoration the array is still cleared, or a reused object would keep the previous
    // chunk's.
    if (out.has_deco)
        out.deco = decode_rle(chunk.deco_rle);
    else
        out.deco.fill(0);
}

DecodedChunk decode_chunk(const ChunkData& chunk) {
    DecodedChunk out;
    decode_chunk(chunk, out);
    return out;
}

// For example, 5,5,5,2 becomes 5,3,2,1. No cells give an empty list.
std::vector<int> encode_rle(std::span<const int> cells) {
    std::vector<int> out;
    for (size_t i = 0; i < cells.size();) {
        size_t j = i + 1;
        while (j < cells.size() && cells[j] == cells[i])
            ++j;
        out.push_back(cells[i]);
        out.push_back(static_cast<int>(j - i));
        i = j;
    }
    return out;
}

ChunkData encode_chunk(const TileGrid& tiles, int cx, int cy, int floor, const TileGrid* deco) {
    ChunkData c;
    c.cx = cx;
    c.cy = cy;
    c.floor = floor;
    // A product too big for int is clamped, and the origin then no longer matches the chunk's
    // coordinates, so is_valid() refuses the chunk.
    c.ox = static_cast<int>(std::clamp<int64_t>(int64_t(cx) * CHUNK_SIZE, INT_MIN, INT_MAX));
    c.oy = static_cast<int>(std::clamp<int64_t>(int64_t(cy) * CHUNK_SIZE, INT_MIN, INT_MAX));
    ChunkCells cells;
    // Both cuts share the `cells` buffer; each call writes all of it before encoding. Cells beyond
    // the grid get `outside`: T_VOID for tiles, 0 for decoration.
    auto cut = [&](const TileGrid& g, int outside) {
        for (int i = 0; i < CHUNK_CELLS; ++i) {
            // 64 bits again, because an origin near INT_MAX plus an offset would overflow int. The
            // remainder is the column, the quotient below the row.
            const int64_t wx = int64_t(c.ox) + i % CHUNK_SIZE;
            const int64_t wy = int64_t(c.oy) + i / CHUNK_SIZE;
            const bool in = wx >= 0 && wy >= 0 && wx < g.w && wy < g.h;
            cells[static_cast<size_t>(i)] = in ? g.at(static_cast<int>(wx), static_cast<int>(wy)) : outside;
        }
        return encode_rle(cells);
    };
    c.tiles_rle = cut(tiles, T_VOID);
    if (deco) c.deco_rle = cut(*deco, 0);
    return c;
}

} // namespace vandor
