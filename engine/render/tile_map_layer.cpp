/*
 * Keeps a sparse grid of tiles in chunks held in a hash table and turns the part in view into
 * textured quads. Edits go through set_cell, which makes a chunk for its first cell, drops it with
 * its last and advances its stamp. draw finds the range of cells in view and tries draw_straight,
 * which writes vertices from two caches: texture coordinates per tile, and a list of drawable
 * cells per chunk that is rebuilt when a stamp or the atlas grid differs. Where that path
 * declines, draw collects pairs of rectangles and hands them to the canvas.
 */
#include "engine/render/tile_map_layer.hpp"

#include "engine/render/canvas.hpp"

#include <atomic>

namespace engine {

namespace {
// A chunk's stamp: the chunk's own number in the high half, from one counter for every layer (so
// that a chunk made where a dropped one lay never passes for it), and the count of its changes in
// the low half (a plain add, for the tens of thousands of cells a streamed chunk sets).
std::atomic<uint64_t> g_chunk_numbers { 0 };
// Numbers start at 1, so the first chunk gets 1 << 32 and no chunk is given the stamp 0. drawn_of
// relies on this: there a cover stamp of 0 means that no chunk covers. Relaxed order is enough, as
// only the uniqueness of the number matters.
uint64_t first_stamp() { return (g_chunk_numbers.fetch_add(1, std::memory_order_relaxed) + 1) << 32; }

// Both ends are excluded, so 1048575 is the last coordinate accepted on either axis.
bool in_limits(Vec2i c) {
    return c.x > -TileMapLayer::CELL_LIMIT && c.x < TileMapLayer::CELL_LIMIT &&
           c.y > -TileMapLayer::CELL_LIMIT && c.y < TileMapLayer::CELL_LIMIT;
}
} // namespace

// The counts follow changes between empty and filled only: filling an empty cell adds one to the
// layer and to its chunk, erasing a filled one takes one off both, and replacing a tile touches
// neither. Dropping chunks and the early return in draw depend on these counts being exact.
void TileMapLayer::set_cell(Vec2i cell, int source_id, Vec2i atlas) {
    if (!in_limits(cell)) return;
    const int cx = chunk_of(cell.x), cy = chunk_of(cell.y);
    // chunk_of rounds down, so local coordinates stay within 0 to 31 for negative cells too: cell
    // (-1, 33) lies in chunk (-1, 1) at local (31, 1), index 1 * 32 + 31 = 63.
    const int lx = cell.x - cx * CHUNK, ly = cell.y - cy * CHUNK;
    const bool erase = source_id < 0 || atlas.x < 0 || atlas.y < 0;
    auto it = _chunks.find(key(cx, cy));
    if (erase) {
        if (it == _chunks.end()) return;
        Cell& c = it->second->cells[size_t(ly * CHUNK + lx)];
        if (c.source < 0) return;
        c = Cell {};
        // An erased cell moves the stamp as well, since this chunk may cover one of another layer,
        // whose cached list must then include the uncovered cell again.
        ++it->second->stamp;
        --_count;
        // A chunk without filled cells is not kept. Both `it` and `c` are invalid after this
        // erase.
        if (--it->second->used == 0) _chunks.erase(it);
        return;
    }
    if (it == _chunks.end()) {
        it = _chunks.emplace(key(cx, cy), std::make_unique<Chunk>()).first;
        it->second->stamp = first_stamp();
    }
    Cell& c = it->second->cells[size_t(ly * CHUNK + lx)];
    if (c.source < 0) {
        ++_count;
        ++it->second->used;
    }
    // Clamping comes before the narrowing casts because a source of 40000 would otherwise wrap to
    // -25536 and read as an empty cell that has already been counted.
    const Cell now { int16_t(std::min(source_id, 32767)), uint16_t(std::min(atlas.x, 65535)),
                     uint16_t(std::min(atlas.y, 65535)) };
    // Setting the same tile again leaves the stamp alone, so the cached list stays valid. A cell
    // counted just above still holds a negative source and cannot match here.
    if (c.source == now.source && c.ax == now.ax && c.ay == now.ay) return;
    c = now;
    ++it->second->stamp;
}

void TileMapLayer::clear() {
    _chunks.clear();
    _count = 0;
}

int TileMapLayer::get_cell_source_id(Vec2i cell) const {
    if (!in_limits(cell)) return -1;
    const int cx = chunk_of(cell.x), cy = chunk_of(cell.y);
    auto it = _chunks.find(key(cx, cy));
    if (it == _chunks.end()) return -1;
    return it->second->cells[size_t((cell.y - cy * CHUNK) * CHUNK + (cell.x - cx * CHUNK))].source;
}

Vec2i TileMapLayer::get_cell_atlas_coords(Vec2i cell) const {
    if (!in_limits(cell)) return { -1, -1 };
    const int cx = chunk_of(cell.x), cy = chunk_of(cell.y);
    auto it = _chunks.find(key(cx, cy));
    if (it == _chunks.end()) return { -1, -1 };
    const Cell& c = it->second->cells[size_t((cell.y - cy * CHUNK) * CHUNK + (cell.x - cx * CHUNK))];
    if (c.source < 0) return { -1, -1 };
    return { c.ax, c.ay };
}

std::vector<Vec2i> TileMapLayer::get_used_cells() const {
    std::vector<Vec2i> out;
    out.reserve(_count);
    for (auto& [k, ch] : _chunks) {
        // Undoes key(): the shift brings back cx with its sign, and the low half passes through
        // int32_t so that cy regains its own. Chunk (-1, -2) has 0xFFFFFFFE in the low half, which
        // reads back as -2.
        const int cx = int(k >> 32), cy = int(int32_t(uint32_t(k)));
        for (int i = 0; i < CHUNK * CHUNK; ++i)
            if (ch->cells[size_t(i)].source >= 0)
                out.push_back({ cx * CHUNK + i % CHUNK, cy * CHUNK + i / CHUNK });
    }
    // The hash table has no dependable order, so sorting by row and then column gives the same
    // result for the same cells, however they were set.
    std::sort(out.begin(), out.end(), [](Vec2i a, Vec2i b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
    return out;
}

Rect2 TileMapLayer::get_used_rect() const {
    auto cells = get_used_cells();
    if (cells.empty()) return {};
    Vec2i a = cells[0], b = cells[0];
    for (Vec2i c : cells) {
        a = { std::min(a.x, c.x), std::min(a.y, c.y) };
        b = { std::max(b.x, c.x), std::max(b.y, c.y) };
    }
    // Both corners are cells inside the rectangle, hence the + 1: columns 3 to 5 give a width of
    // 3.
    return Rect2(float(a.x), float(a.y), float(b.x - a.x + 1), float(b.y - a.y + 1));
}

// The half moves from the cell's corner to its centre: with 16 by 16 tiles, cell (2, 0) gives (40,
// 8).
Vec2 TileMapLayer::map_to_local(Vec2i cell) const {
    Vec2i ts = tile_size();
    return { (float(cell.x) + 0.5f) * float(ts.x), (float(cell.y) + 0.5f) * float(ts.y) };
}

Vec2i TileMapLayer::local_to_map(Vec2 p) const {
    Vec2i ts = tile_size();
    auto axis = [](float v, int size) {
        // Rounding down rather than towards zero keeps the points left of the origin out of cell
        // 0: with tiles 16 wide, -1 becomes -0.0625 and so cell -1.
        float c = std::floor(v / float(std::max(size, 1)));
        // The clamp comes before the cast, since converting a float beyond the range of int is
        // undefined. NaN and infinity give 0. The result can be CELL_LIMIT itself, which set_cell
        // does not accept.
        return std::isfinite(c) ? int(std::clamp(c, float(-CELL_LIMIT), float(CELL_LIMIT))) : 0;
    };
    return { axis(p.x, ts.x), axis(p.y, ts.y) };
}

template <class F> void TileMapLayer::walk_chunks(int cx0, int cx1, int cy0, int cy1, const F& f) const {
    // Few chunks on screen: look each up. Many (zoomed far out): walk the chunks instead.
    const int64_t span = int64_t(cx1 - cx0 + 1) * int64_t(cy1 - cy0 + 1);
    // A lookup is paid for each position in the range, a walk for each chunk held. With 10 chunks
    // held, a range of 5 by 4 (20) is looked up and one of 7 by 3 (21) is walked.
    if (span <= int64_t(_chunks.size()) * 2) {
        for (int cy = cy0; cy <= cy1; ++cy)
            for (int cx = cx0; cx <= cx1; ++cx) {
                auto it = _chunks.find(key(cx, cy));
                if (it != _chunks.end()) f(cx, cy, *it->second);
            }
    } else {
        for (auto& [k, ch] : _chunks) {
            const int cx = int(k >> 32), cy = int(int32_t(uint32_t(k)));
            if (cx >= cx0 && cx <= cx1 && cy >= cy0 && cy <= cy1) f(cx, cy, *ch);
        }
    }
}

bool TileMapLayer::update_tile_uvs(const Texture* tex, int cols, int rows) {
    // Larger tables than this (tiny tiles on a huge texture) are not worth keeping.
    constexpr int64_t MAX_TILES = 1 << 16;
    if (cols <= 0 || rows <= 0 || int64_t(cols) * rows > MAX_TILES) return false;
    // The key holds the atlas page and offset beside the texture pointer, so a texture that moves
    // within the atlas or changes size gets a new table although its pointer is the same.
    const UvKey key { tex,
                      tex->atlas_page(),
                      tex->atlas_offset(),
                      tex->width(),
                      tex->height(),
                      cols,
                      rows,
                      _tile_set->tile_size,
                      _tile_set->margin,
                      _tile_set->tile_size + _tile_set->separation };
    if (key == _uv_key && !_uvs.empty()) return true;
    _uv_key = key;
    _uvs.resize(size_t(cols) * size_t(rows));
    const Vec2 size { float(key.size.x), float(key.size.y) };
    for (int ay = 0; ay < rows; ++ay)
        for (int ax = 0; ax < cols; ++ax) {
            const Rect2 src({ float(key.margin.x + ax * key.step.x), float(key.margin.y + ay * key.step.y) },
                            size);
            Vec2 uv0, uv1;
            Canvas::region_uv(tex, src, uv0, uv1);
            _uvs[size_t(ay) * size_t(cols) + size_t(ax)] = { uv0.x, uv0.y, uv1.x, uv1.y };
        }
    return true;
}

// The list is stored in the chunk being drawn and remembers the stamps of both chunks it came
// from. A covering chunk that appears, changes or goes away alters cover_stamp, and so forces a
// rebuild.
const TileMapLayer::Drawn& TileMapLayer::drawn_of(const Chunk& ch, const Chunk* over, int cols, int rows) {
    const uint64_t cover_stamp = over ? over->stamp : 0;
    std::unique_ptr<Drawn>& d = ch.drawn;
    if (d && d->stamp == ch.stamp && d->cover_stamp == cover_stamp && d->cols == cols && d->rows == rows)
        return *d;
    if (!d) d = std::make_unique<Drawn>();
    d->stamp = ch.stamp;
    d->cover_stamp = cover_stamp;
    d->cols = cols;
    d->rows = rows;
    d->cells.clear();
    for (int y = 0; y < CHUNK; ++y) {
        const Cell* row = ch.cells.data() + size_t(y * CHUNK);
        const Cell* over_row = over ? over->cells.data() + size_t(y * CHUNK) : nullptr;
        uint16_t* at = d->at.data() + size_t(y * (CHUNK + 1));
        for (int x = 0; x < CHUNK; ++x) {
            // The start is stored before any skip, so columns without a tile have one too. If a
            // row's list begins at 10 and it draws columns 2 and 5, entries 0 to 2 hold 10,
            // entries 3 to 5 hold 11 and the rest 12. Columns a to b are then the cells from at[a]
            // up to, not including, at[b + 1].
            at[x] = uint16_t(d->cells.size());
            const Cell& c = row[x];
            if (c.source < 0 || c.ax >= cols || c.ay >= rows) continue;
            if (over_row && over_row[x].source >= 0) continue;
            // The tile table holds at most 1 << 16 tiles (update_tile_uvs), so the index fits.
            d->cells.push_back(uint32_t(x) << 16 | uint32_t(c.ay * cols + c.ax));
        }
        at[CHUNK] = uint16_t(d->cells.size());
    }
    return *d;
}

// The cells in view written straight into the frame's vertices: each column's and row's screen
// edges worked out once per chunk, each tile's texture coordinates once for the tile set. The
// same quads, in the same order, as drawing them one region at a time.
bool TileMapLayer::draw_straight(Canvas& canvas, Vec2i c0, Vec2i c1, int cols, int rows) {
    const Transform2D& t = canvas.transform();
    const Texture* tex = _tile_set->texture.get();
    // A turned transform cannot be described by one pair of edges per column and one per row.
    // These tests come before any quad is begun, so draw can still take its other path after a
    // false.
    if (!t.is_axis_aligned() || tex->width() == 0 || tex->height() == 0 || !update_tile_uvs(tex, cols, rows))
        return false;
    const Vec2i ts = _tile_set->tile_size;
    const Vec2 size { float(ts.x), float(ts.y) };
    const Rect2 screen = canvas.screen_rect();
    const bool cull = screen.size.x > 0;
    DrawVertex colour {};
    Canvas::vertex_colour(canvas.modulate(), colour);
    const TileMapLayer* cover = _cover.get();
    const int cx0 = chunk_of(c0.x), cx1 = chunk_of(c1.x), cy0 = chunk_of(c0.y), cy1 = chunk_of(c1.y);
    // Inverted bounds stand for an empty box, which the first min and max replace. They carry over
    // from chunk to chunk, so end_quads receives the box around all quads written so far.
    float bx0 = 1e30f, by0 = 1e30f, bx1 = -1e30f, by1 = -1e30f;
    size_t listed = 0; // cells that name a tile, on screen or not (as the region list would hold)
    const auto draw_chunk = [&](int cx, int cy, const Chunk& ch) {
        // Cuts the range in view down to this chunk's own columns: for cells 40 to 70, chunk 1
        // gives 8 to 31 and chunk 2 gives 0 to 6.
        const int x0 = std::max(c0.x - cx * CHUNK, 0), x1 = std::min(c1.x - cx * CHUNK, CHUNK - 1);
        const int y0 = std::max(c0.y - cy * CHUNK, 0), y1 = std::min(c1.y - cy * CHUNK, CHUNK - 1);
        if (x0 > x1 || y0 > y1) return;
        const Drawn& d = drawn_of(ch, cover ? cover->chunk_at(cx, cy) : nullptr, cols, rows);
        // The screen edges of this chunk's columns, and whether each shows: a run of columns
        // (sx0 to sx1) for any transform without a turn, whose edges only grow or only shrink
        // along the row; `run` false should one not (drawing then asks each column).
        float left[CHUNK], right[CHUNK], lo_x[CHUNK], hi_x[CHUNK];
        bool col_shows[CHUNK];
        int sx0 = CHUNK, sx1 = -1, shown = 0;
        for (int x = x0; x <= x1; ++x) {
            const float p = float(cx * CHUNK + x) * size.x, e = p + size.x;
            left[x] = t.x.x * p + t.origin.x;
            right[x] = t.x.x * e + t.origin.x;
            // A negative scale puts left beyond right. The quads keep that order, which mirrors
            // the tile, while culling and bounds need the sorted pair.
            lo_x[x] = std::min(left[x], right[x]);
            hi_x[x] = std::max(left[x], right[x]);
            col_shows[x] = std::isfinite(lo_x[x]) && std::isfinite(hi_x[x]) &&
                           !(cull && (hi_x[x] < screen.position.x || lo_x[x] > screen.end().x));
            if (col_shows[x]) {
                sx0 = std::min(sx0, x);
                sx1 = x;
                ++shown;
            }
        }
        // With columns 3 to 7 all showing, shown and 7 - 3 + 1 are both 5. With none showing the
        // right side is -32, so run is false, and the rows are skipped before sx0 is used as an
        // index.
        const bool run = shown == sx1 - sx0 + 1;
        // Asks for the most quads this part of the chunk can need; end_quads is told how many were
        // written, from q - v.
        DrawVertex* v = canvas.begin_quads(size_t(x1 - x0 + 1) * size_t(y1 - y0 + 1));
        DrawVertex* q = v;
        size_t chunk_listed = 0;
        float cx_lo = bx0, cx_hi = bx1, cy_lo = by0, cy_hi = by1;
        const std::array<float, 4>* uvs = _uvs.data();
        for (int y = y0; y <= y1; ++y) {
            const uint16_t* at = d.at.data() + size_t(y * (CHUNK + 1));
            chunk_listed += size_t(at[x1 + 1] - at[x0]);
            if (shown == 0) continue;
            const float p = float(cy * CHUNK + y) * size.y, e = p + size.y;
            const float top = t.y.y * p + t.origin.y, bottom = t.y.y * e + t.origin.y;
            const float lo_y = std::min(top, bottom), hi_y = std::max(top, bottom);
            const bool row_shows = std::isfinite(lo_y) && std::isfinite(hi_y) &&
                                   !(cull && (hi_y < screen.position.y || lo_y > screen.end().y));
            if (!row_shows) continue;
            const uint32_t* from = d.cells.data() + at[sx0];
            const uint32_t* to = d.cells.data() + at[sx1 + 1];
            if (from == to) continue;
            bool any = run;
            for (const uint32_t* c = from; c != to; ++c) {
                const int x = int(*c >> 16);
                if (!run) {
                    if (!col_shows[x]) continue;
                    any = true;
                    cx_lo = std::min(cx_lo, lo_x[x]);
                    cx_hi = std::max(cx_hi, hi_x[x]);
                }
                const auto& uv = uvs[*c & 0xFFFFu];
                const float l = left[x], r = right[x];
                q[0] = { l, top, colour.r, colour.g, colour.b, colour.a, uv[0], uv[1] };
                q[1] = { r, top, colour.r, colour.g, colour.b, colour.a, uv[2], uv[1] };
                q[2] = { r, bottom, colour.r, colour.g, colour.b, colour.a, uv[2], uv[3] };
                q[3] = { l, bottom, colour.r, colour.g, colour.b, colour.a, uv[0], uv[3] };
                q += 4;
            }
            if (!any) continue;
            if (run) { // the edges run one way along the row: its ends bound it
                const int xa = int(from[0] >> 16), xb = int(to[-1] >> 16);
                cx_lo = std::min({ cx_lo, lo_x[xa], lo_x[xb] });
                cx_hi = std::max({ cx_hi, hi_x[xa], hi_x[xb] });
            }
            cy_lo = std::min(cy_lo, lo_y);
            cy_hi = std::max(cy_hi, hi_y);
        }
        bx0 = cx_lo, bx1 = cx_hi, by0 = cy_lo, by1 = cy_hi;
        listed += chunk_listed;
        canvas.end_quads(tex, size_t(q - v) / 4, bx0, by0, bx1, by1);
    };
    walk_chunks(cx0, cx1, cy0, cy1, draw_chunk);
    canvas.out().commands += listed;
    _last_drawn = listed;
    return true;
}

void TileMapLayer::draw(Canvas& canvas) {
    _last_drawn = 0;
    if (!_tile_set || !_tile_set->texture || _count == 0) return;
    const Texture* tex = _tile_set->texture.get();
    const Vec2i ts = _tile_set->tile_size;
    if (ts.x <= 0 || ts.y <= 0) return;
    const Rect2 view = canvas.visible_rect();
    Vec2i c0 = local_to_map(view.position);
    // The cell under the far corner belongs to the range, so a last column or row that is only
    // partly in view is drawn too.
    Vec2i c1 = local_to_map(view.end());
    const int cx0 = chunk_of(c0.x), cx1 = chunk_of(c1.x), cy0 = chunk_of(c0.y), cy1 = chunk_of(c1.y);
    const Vec2 size { float(ts.x), float(ts.y) };
    // Cells that name a tile beyond the atlas draw nothing (they would sample outside it).
    const int cols = _tile_set->columns(), rows = _tile_set->rows();
    const TileMapLayer* cover = _cover.get();
    // On success the straight path has already set _last_drawn and added to the command count.
    if (draw_straight(canvas, c0, c1, cols, rows)) return;
    const Vec2i margin = _tile_set->margin, step = _tile_set->tile_size + _tile_set->separation;
    _cells.clear();
    const auto draw_cells = [&](int cx, int cy, const Chunk& ch) {
        const int x0 = std::max(c0.x - cx * CHUNK, 0), x1 = std::min(c1.x - cx * CHUNK, CHUNK - 1);
        const int y0 = std::max(c0.y - cy * CHUNK, 0), y1 = std::min(c1.y - cy * CHUNK, CHUNK - 1);
        const Chunk* over = cover ? cover->chunk_at(cx, cy) : nullptr;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                const size_t i = size_t(y * CHUNK + x);
                const Cell& c = ch.cells[i];
                if (c.source < 0 || c.ax >= cols || c.ay >= rows) continue;
                // Both layers cut their cells into the same chunk grid, so one index names the
                // same cell in each.
                if (over && over->cells[i].source >= 0) continue;
                Rect2 dest({ float(cx * CHUNK + x) * size.x, float(cy * CHUNK + y) * size.y }, size);
                Rect2 src({ float(margin.x + c.ax * step.x), float(margin.y + c.ay * step.y) }, size);
                _cells.emplace_back(dest, src);
            }
    };
    walk_chunks(cx0, cx1, cy0, cy1, draw_cells);
    _last_drawn = _cells.size();
    canvas.draw_texture_regions(tex, _cells);
}

} // namespace engine
