// The drawing of the tile model (tile_model.hpp): the backdrop, drawing a fixed map, the
// decoration layer and the decoration sprites and markers.
#include "client/scenes/world/world.hpp"
#include "engine/core/log.hpp"
#include "engine/render/color_rect_2d.hpp"
#include "engine/render/sprite_2d.hpp"
#include "engine/render/texture.hpp"
#include "engine/render/tile_map_layer.hpp"

namespace vandor {

using engine::Vec2i;

// Frees any earlier backdrop before building the new one, so a repeated call leaves a single one
// sized for the current mode and map.
void World::_add_background() {
    if (_backdrop) free_node(_backdrop);
    auto bg = std::make_unique<engine::ColorRect2D>("Backdrop");
    bg->set_color({ 0.05f, 0.05f, 0.05f, 1.0f });
    bg->set_z_index(-10);
    if (_chunk_mode) {
        // In chunk mode the square is centred on the origin and ignores the map size; a fixed
        // map's backdrop starts at its corner and covers exactly its width and height in tiles.
        bg->set_position({ -CHUNKED_BACKDROP_HALF, -CHUNKED_BACKDROP_HALF });
        bg->set_size({ 2 * CHUNKED_BACKDROP_HALF, 2 * CHUNKED_BACKDROP_HALF });
    } else {
        bg->set_position({ 0, 0 });
        bg->set_size({ float(map_width) * TILE_SIZE, float(map_height) * TILE_SIZE });
    }
    _backdrop = static_cast<engine::ColorRect2D*>(add_child(std::move(bg)));
    // Index 0 puts the backdrop before its siblings in tree order, since add_child has just placed
    // it among them.
    move_child(_backdrop, 0);
}

// The row index is not checked here, so y must lie inside map_data. A row shorter than map_width
// is filled up with T_VOID: with a width of 10 and 7 stored ids, columns 7 to 9 are drawn as void.
void World::draw_fixed_row(int y) {
    const auto& row = map_data[size_t(y)];
    for (int x = 0; x < map_width; ++x) {
        const int id = x < int(row.size()) ? row[size_t(x)] : T_VOID;
        const TileDraw d = tile_draw(id);
        switch (d.kind) {
        case TileDrawKind::Erase:
            _ground->erase_cell({ x, y });
            break;
        case TileDrawKind::Marker:
            // A marker cell has no ground tile of its own: whatever was drawn there is erased and
            // a sprite under _objects stands for it.
            _ground->erase_cell({ x, y });
            _ensure_deco_marker(x, y, d.marker);
            break;
        case TileDrawKind::Tile:
            _ground->set_cell({ x, y }, 0, { d.column, 0 });
            break;
        }
    }
}

// A coroutine that draws row by row. A large map gives up the frame after each batch of rows; a
// smaller one runs through without waiting and reports progress once. Only the ground and wall
// layers are emptied first; decoration cells and markers stay as they were.
engine::Task World::_populate_tilemaps() {
    _ground->clear();
    _walls->clear();
    // The product is taken in 64 bits, since two int sides can overflow: 50000 by 50000 is 2.5
    // billion cells.
    const int64_t cells = int64_t(map_width) * int64_t(map_height);
    const bool batched = cells >= LARGE_MAP_CELLS;
    for (int y = 0; y < map_height; ++y) {
        draw_fixed_row(y);
        const bool last = y + 1 == map_height;
        // The last row reports even when it does not complete a batch, so progress ends at 1.0 for
        // any map with at least one row.
        if (batched && ((y + 1) % DRAW_BATCH_ROWS == 0 || last)) {
            loading_progress.emit(double(y + 1) / double(map_height));
            co_await engine::next_frame();
        } else if (last) {
            loading_progress.emit(1.0);
        }
    }
    if (deco_data.h > 0) draw_fixed_decorations();
}

void World::draw_fixed_decorations() {
    engine::TileMapLayer* deco = _ensure_deco_layer();
    if (!deco) return;
    // Only the overlap of the two grids is drawn: decorations of 12 by 8 on a 10 by 10 map give 10
    // columns and 8 rows. Ids of 0 or less are skipped and leave their cell untouched.
    const int rows = std::min(deco_data.h, map_height);
    const int cols = std::min(deco_data.w, map_width);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x)
            if (const int id = deco_data.at(x, y, 0); id > 0) deco->set_cell({ x, y }, 0, { id, 0 });
}

// Null until _ensure_deco_layer has built the layer; asking here never builds it.
engine::TileMapLayer* World::deco_layer() const { return _deco.get(); }

// Builds the layer on first need and returns the same one afterwards. It borrows the ground's tile
// set, so that must be set first; without it the result is null and callers have to check.
engine::TileMapLayer* World::_ensure_deco_layer() {
    if (engine::TileMapLayer* d = _deco.get()) return d;
    if (!_ground->tile_set()) {
        engine::log::error("World: TileMapGround sem tile_set para reuso na layer Deco");
        return nullptr;
    }
    auto layer = std::make_unique<engine::TileMapLayer>("TileMapDeco");
    layer->set_tile_set(_ground->tile_set());
    layer->set_z_index(1);
    auto* d = static_cast<engine::TileMapLayer*>(add_child(std::move(layer)));
    // Beside the ground layers, beneath the entities in tree order.
    move_child(d, _entities->index_in_parent());
    _deco.reset(d);
    return d;
}

// Answers null, adding nothing, when the kind is unknown, its row names no texture, the parent is
// null or the texture fails to load.
engine::Sprite2D* World::_spawn_deco_sprite(std::string_view kind, Vec2i cell, engine::Node* parent) {
    const DecoSprite* row = deco_sprite(kind);
    if (!row || row->texture.empty() || !parent) return nullptr;
    engine::TextureRef tex = engine::load_texture("res://assets/Tiles/" + std::string(row->texture));
    if (!tex) return nullptr;
    auto sprite = std::make_unique<engine::Sprite2D>("Deco");
    sprite->set_texture(std::move(tex));
    sprite->set_texture_filter(engine::TextureFilter::Linear);
    sprite->set_z_index(row->z);
    sprite->scale_to_size({ float(row->w), float(row->h) });
    // The sprite sorts by its cell's centre (where it stands), drawn lifted by oy.
    sprite->set_position(cell_center(cell));
    // The offset is scaled along with the sprite, so it is divided by the scale, which must
    // therefore be set before this line. With oy at -16 and a scale of 0.5 the offset is -32,
    // drawn as 16 up.
    sprite->set_offset({ 0, float(row->oy) / sprite->scale().y });
    return static_cast<engine::Sprite2D*>(parent->add_child(std::move(sprite)));
}

// Null both for a cell without a marker and for one whose sprite has since gone.
engine::Sprite2D* World::deco_marker_at(Vec2i cell) const {
    auto it = _deco_marker_spawns.find(cell_key(cell));
    return it == _deco_marker_spawns.end() ? nullptr : it->second.sprite.get();
}

// Keeps at most one marker per cell. A live one stays as it is, even if the kind or the streamed
// flag now asked for differs.
void World::_ensure_deco_marker(int wx, int wy, std::string_view kind, bool streamed) {
    const int64_t key = cell_key({ wx, wy });
    if (auto it = _deco_marker_spawns.find(key); it != _deco_marker_spawns.end()) {
        if (it->second.sprite) return;
        // The sprite is gone but its entry remains; emplace below would not replace an existing
        // key, so the entry has to go first.
        _deco_marker_spawns.erase(it);
    }
    // Nothing is recorded when no sprite could be made, so a later call for the cell tries again.
    if (engine::Sprite2D* s = _spawn_deco_sprite(kind, { wx, wy }, _objects))
        _deco_marker_spawns.emplace(key, DecoMarker { s, streamed });
}

void World::_despawn_deco_marker(int wx, int wy) {
    auto it = _deco_marker_spawns.find(cell_key({ wx, wy }));
    if (it == _deco_marker_spawns.end()) return;
    // The sprite is reached through the entry, so it is freed before the entry is erased.
    free_node(it->second.sprite.get());
    _deco_marker_spawns.erase(it);
}

// Takes fixed and streamed markers alike. The map is emptied only after the loop, which keeps the
// iteration valid.
void World::_clear_all_deco_markers() {
    for (auto& [key, marker] : _deco_marker_spawns)
        free_node(marker.sprite.get());
    _deco_marker_spawns.clear();
}

} // namespace vandor
