/*
 * Works out how many whole tiles fit the atlas and where each lies.
 */
#include "engine/render/tile_set.hpp"

namespace engine {

int TileSet::columns() const {
    if (!texture || tile_size.x <= 0) return 0;
    // A row of tiles has one gap fewer than tiles, so one separation is added: (67 + 1) / (16 + 1)
    // gives 4 columns.
    int avail = texture->width() - 2 * margin.x + separation.x;
    return std::max(avail / std::max(tile_size.x + separation.x, 1), 0);
}

int TileSet::rows() const {
    if (!texture || tile_size.y <= 0) return 0;
    int avail = texture->height() - 2 * margin.y + separation.y;
    return std::max(avail / std::max(tile_size.y + separation.y, 1), 0);
}

Rect2 TileSet::tile_region(Vec2i a) const {
    return Rect2(float(margin.x + a.x * (tile_size.x + separation.x)),
                 float(margin.y + a.y * (tile_size.y + separation.y)), float(tile_size.x),
                 float(tile_size.y));
}

} // namespace engine
