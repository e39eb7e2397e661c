// The tile model: the grid, passability, the entity grid, reading a fixed map's files, the
// backdrop, drawing a fixed map, the decoration layer and the decoration sprites and markers.
#include "client/scenes/world/world.hpp"
#include "common/map_files.hpp"
#include "common/map_packed_data.hpp"
#include "engine/core/log.hpp"
#include "engine/platform/files.hpp"
#include "engine/render/color_rect_2d.hpp"
#include "engine/render/sprite_2d.hpp"
#include "engine/render/texture.hpp"
#include "engine/render/tile_map_layer.hpp"

namespace vandor {

using engine::Vec2i;

namespace {

// The content path of a map file as res://, or nullopt when it would leave the content root.
std::optional<std::string> content_file(std::string_view file) {
    return engine::files::normalize("res://" + map_content_path(file));
}

} // namespace

bool World::is_passable(int gx, int gy) const {
    const std::optional<int> id = tile_at(gx, gy);
    if (!id) return false;
    if (_closed_doors.contains({ gx, gy })) return false;
    return is_passable_id(*id);
}

void World::set_entity_pos(Vec2i old_cell, Vec2i new_cell) {
    const Vec2i none { -1, -1 };
    if (old_cell != none) {
        auto it = _entity_grid.find(cell_key(old_cell));
        if (it != _entity_grid.end() && --it->second <= 0) _entity_grid.erase(it);
    }
    if (new_cell != none) ++_entity_grid[cell_key(new_cell)];
}

bool World::is_entity_at(Vec2i cell) const { return _entity_grid.contains(cell_key(cell)); }

void World::clear_grid() {
    map_data.clear();
    map_width = 0;
    map_height = 0;
}

void World::_parse_map(const std::string& file) {
    clear_grid();
    const std::optional<std::string> path = content_file(file);
    if (!path) {
        engine::log::error("World: caminho de mapa fora do conteudo: " + file);
        return;
    }
    const std::string shown = path->substr(6); // as the content folder names it, without res://
    TileGrid grid;
    if (is_json_map_file(file)) {
        std::optional<std::string> text = engine::files::read_text(*path);
        if (!text) {
            engine::log::error("World: nao encontrou mapa: " + shown);
            return;
        }
        std::optional<TileGrid> parsed = parse_json_map(*text);
        if (!parsed) {
            engine::log::error("World: JSON de mapa invalido: " + shown);
            return;
        }
        grid = std::move(*parsed);
    } else {
        std::optional<std::string> text = engine::files::read_text(*path);
        if (!text || text->empty()) {
            const TileGrid* packed = MapPackedData::tiles(packed_key_for(file));
            if (!packed) {
                engine::log::error("World: nao encontrou mapa: " + shown);
                return;
            }
            grid = *packed;
        } else {
            grid = parse_text_map(*text);
        }
    }
    // Rows shorter than the first were padded with void by the reader.
    map_data.reserve(size_t(grid.h));
    for (int y = 0; y < grid.h; ++y) {
        auto row = grid.row(y);
        map_data.emplace_back(row.begin(), row.end());
    }
    map_height = int(map_data.size());
    map_width = map_data.empty() ? 0 : int(map_data.front().size());
}

void World::_parse_deco(const std::string& file) {
    deco_data = {};
    const std::optional<std::string> path = content_file(deco_file_for(file));
    if (!path) return;
    if (std::optional<std::string> text = engine::files::read_text(*path)) deco_data = parse_deco_json(*text);
}

void World::_add_background() {
    if (_backdrop) free_node(_backdrop);
    auto bg = std::make_unique<engine::ColorRect2D>("Backdrop");
    bg->set_color({ 0.05f, 0.05f, 0.05f, 1.0f });
    bg->set_z_index(-10);
    if (_chunk_mode) {
        bg->set_position({ -CHUNKED_BACKDROP_HALF, -CHUNKED_BACKDROP_HALF });
        bg->set_size({ 2 * CHUNKED_BACKDROP_HALF, 2 * CHUNKED_BACKDROP_HALF });
    } else {
        bg->set_position({ 0, 0 });
        bg->set_size({ float(map_width) * TILE_SIZE, float(map_height) * TILE_SIZE });
    }
    _backdrop = static_cast<engine::ColorRect2D*>(add_child(std::move(bg)));
    move_child(_backdrop, 0);
}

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
            _ground->erase_cell({ x, y });
            _ensure_deco_marker(x, y, d.marker);
            break;
        case TileDrawKind::Tile:
            _ground->set_cell({ x, y }, 0, { d.column, 0 });
            break;
        }
    }
}

engine::Task World::_populate_tilemaps() {
    _ground->clear();
    _walls->clear();
    const int64_t cells = int64_t(map_width) * int64_t(map_height);
    const bool batched = cells >= LARGE_MAP_CELLS;
    for (int y = 0; y < map_height; ++y) {
        draw_fixed_row(y);
        const bool last = y + 1 == map_height;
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
    const int rows = std::min(deco_data.h, map_height);
    const int cols = std::min(deco_data.w, map_width);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x)
            if (const int id = deco_data.at(x, y, 0); id > 0) deco->set_cell({ x, y }, 0, { id, 0 });
}

engine::TileMapLayer* World::deco_layer() const { return _deco.get(); }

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
    sprite->set_offset({ 0, float(row->oy) / sprite->scale().y });
    return static_cast<engine::Sprite2D*>(parent->add_child(std::move(sprite)));
}

engine::Sprite2D* World::deco_marker_at(Vec2i cell) const {
    auto it = _deco_marker_spawns.find(cell_key(cell));
    return it == _deco_marker_spawns.end() ? nullptr : it->second.sprite.get();
}

void World::_ensure_deco_marker(int wx, int wy, std::string_view kind, bool streamed) {
    const int64_t key = cell_key({ wx, wy });
    if (auto it = _deco_marker_spawns.find(key); it != _deco_marker_spawns.end()) {
        if (it->second.sprite) return;
        _deco_marker_spawns.erase(it);
    }
    if (engine::Sprite2D* s = _spawn_deco_sprite(kind, { wx, wy }, _objects))
        _deco_marker_spawns.emplace(key, DecoMarker { s, streamed });
}

void World::_despawn_deco_marker(int wx, int wy) {
    auto it = _deco_marker_spawns.find(cell_key({ wx, wy }));
    if (it == _deco_marker_spawns.end()) return;
    free_node(it->second.sprite.get());
    _deco_marker_spawns.erase(it);
}

void World::_clear_all_deco_markers() {
    for (auto& [key, marker] : _deco_marker_spawns)
        free_node(marker.sprite.get());
    _deco_marker_spawns.clear();
}

} // namespace vandor
