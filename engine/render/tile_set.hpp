#pragma once
// TileSet: one atlas texture cut into tiles of tile_size (with an optional margin around the atlas
// and separation between tiles). Atlas coordinates are (column, row).

#include "engine/core/math.hpp"
#include "engine/render/texture.hpp"

#include <memory>

namespace engine {

struct TileSet {
    TextureRef texture;
    Vec2i tile_size { 16, 16 };
    Vec2i margin;
    Vec2i separation;

    int columns() const;
    int rows() const;
    bool has_tile(Vec2i atlas) const {
        return atlas.x >= 0 && atlas.y >= 0 && atlas.x < columns() && atlas.y < rows();
    }
    // The atlas rectangle of a tile, in texture pixels.
    Rect2 tile_region(Vec2i atlas) const;
};

using TileSetRef = std::shared_ptr<TileSet>;

} // namespace engine
