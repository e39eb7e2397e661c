#pragma once
// TileMapLayer: a grid of cells, each showing one tile of the layer's tile set (source 0, atlas
// column and row). Cells are kept in chunks, so that drawing visits only the chunks on screen and
// only the visible cells of those.

#include "engine/render/canvas_item.hpp"
#include "engine/render/tile_set.hpp"

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace engine {

class TileMapLayer : public CanvasItem {
public:
    static constexpr int CHUNK = 32;
    // Cells are limited to this range on both axes (keeps the chunk keys exact).
    static constexpr int CELL_LIMIT = 1 << 20;

    using CanvasItem::CanvasItem;

    const TileSetRef& tile_set() const { return _tile_set; }
    void set_tile_set(TileSetRef ts) { _tile_set = std::move(ts); }
    Vec2i tile_size() const { return _tile_set ? _tile_set->tile_size : Vec2i { 16, 16 }; }

    // source_id -1 erases the cell. Cells outside the limits are ignored.
    void set_cell(Vec2i cell, int source_id = 0, Vec2i atlas = { 0, 0 });
    void erase_cell(Vec2i cell) { set_cell(cell, -1); }
    void clear();
    // -1 for an empty cell.
    int get_cell_source_id(Vec2i cell) const;
    // (-1, -1) for an empty cell.
    Vec2i get_cell_atlas_coords(Vec2i cell) const;
    bool has_cell(Vec2i cell) const { return get_cell_source_id(cell) >= 0; }
    size_t used_cell_count() const { return _count; }
    std::vector<Vec2i> get_used_cells() const;
    // The bounding rectangle of the used cells, in cells.
    Rect2 get_used_rect() const;

    // The centre of a cell in local coordinates, and the cell under a local point.
    Vec2 map_to_local(Vec2i cell) const;
    Vec2i local_to_map(Vec2 local) const;

    // Cells that `layer` also holds are not drawn here: for a layer that lies beneath another with
    // the same transform and tile size whose tiles are all opaque (a lower floor beneath the
    // shown one), so that the hidden half of the view costs nothing. nullptr draws every cell.
    void set_covered_by(TileMapLayer* layer) { _cover.reset(layer); }

    // Cells drawn by the last draw (tests and benchmarks).
    size_t last_drawn_cells() const { return _last_drawn; }

    void draw(Canvas& canvas) override;

private:
    struct Cell {
        int16_t source { -1 };
        uint16_t ax { 0 };
        uint16_t ay { 0 };
    };
    // What of a chunk draws, as its cells and the chunk covering it last stood: per row, the
    // cells that name a tile of the atlas and are not covered, left to right, each as its column
    // (bits 16 and up) and its tile's index in `_uvs`; `at[y * (CHUNK + 1) + x]` is where row y's
    // cells from column x on start. Worked out again when either chunk changes (`stamp`) or
    // the atlas's grid does, so that a frame only writes the quads.
    struct Drawn {
        uint64_t stamp { 0 }, cover_stamp { 0 };
        int cols { 0 }, rows { 0 };
        std::vector<uint32_t> cells;
        std::array<uint16_t, CHUNK*(CHUNK + 1)> at;
    };
    struct Chunk {
        std::array<Cell, CHUNK * CHUNK> cells;
        int used { 0 };
        uint64_t stamp { 0 }; // new for every change, unique across all layers
        mutable std::unique_ptr<Drawn> drawn;
    };
    static int64_t key(int cx, int cy) { return (int64_t(cx) << 32) ^ int64_t(uint32_t(cy)); }
    static int chunk_of(int v) { return v >= 0 ? v / CHUNK : -((-v + CHUNK - 1) / CHUNK); }

    const Chunk* chunk_at(int cx, int cy) const {
        auto it = _chunks.find(key(cx, cy));
        return it == _chunks.end() ? nullptr : it->second.get();
    }

    // Each tile's texture coordinates (u0, v0, u1, v1), worked out once for the tile set as it
    // stands (`_uv_key`) rather than for every cell of every frame. False when the table would
    // be too large (drawing then works them out per cell).
    bool update_tile_uvs(const Texture* tex, int cols, int rows);
    bool draw_straight(Canvas& canvas, Vec2i c0, Vec2i c1, int cols, int rows);
    static const Drawn& drawn_of(const Chunk& ch, const Chunk* over, int cols, int rows);
    // Calls f(cx, cy, chunk) for the chunks held within the chunk range, rows top to bottom.
    template <class F> void walk_chunks(int cx0, int cx1, int cy0, int cy1, const F& f) const;

    struct UvKey {
        const Texture* texture { nullptr };
        const Texture* page { nullptr };
        Vec2 offset;
        int width { 0 }, height { 0 }, cols { 0 }, rows { 0 };
        Vec2i size, margin, step;
        bool operator==(const UvKey&) const = default;
    };
    UvKey _uv_key;
    std::vector<std::array<float, 4>> _uvs;

    TileSetRef _tile_set;
    NodeRef<TileMapLayer> _cover;
    std::unordered_map<int64_t, std::unique_ptr<Chunk>> _chunks;
    std::vector<std::pair<Rect2, Rect2>> _cells; // of the last draw (kept for its capacity)
    size_t _count { 0 };
    size_t _last_drawn { 0 };
};

} // namespace engine
