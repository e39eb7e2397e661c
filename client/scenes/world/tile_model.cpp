// The tile model: the grid and its reads, passability, the entity grid, and the reading of a fixed
// map's files.
#include "client/scenes/world/tile_model.hpp"

#include "common/map_files.hpp"
#include "common/map_packed_data.hpp"
#include "common/tile_rules.hpp"
#include "engine/core/log.hpp"
#include "engine/platform/files.hpp"

#include <algorithm>

namespace vandor {

using engine::Vec2i;

namespace {

// The content path of a map file as res://, or nullopt when it would leave the content root.
std::optional<std::string> content_file(std::string_view file) {
    return engine::files::normalize("res://" + map_content_path(file));
}

} // namespace

bool TileModel::is_passable(int gx, int gy) const {
    // A cell without a tile id counts as blocked, and a closed door blocks even a tile that could
    // be walked on.
    const std::optional<int> id = tile_at(gx, gy);
    if (!id) return false;
    if (closed_doors.contains({ gx, gy })) return false;
    return is_passable_id(*id);
}

void TileModel::set_entity_pos(Vec2i old_cell, Vec2i new_cell) {
    // (-1, -1) stands for no cell: as the old cell it means an entity enters, as the new one that
    // it leaves.
    const Vec2i none { -1, -1 };
    if (old_cell != none) {
        auto it = _entity_grid.find(cell_key(old_cell));
        // The grid counts entities per cell, so one leaving a shared cell keeps it occupied. A
        // count that reaches 0 is erased, and an old cell that was never entered is passed over.
        if (it != _entity_grid.end() && --it->second <= 0) _entity_grid.erase(it);
    }
    if (new_cell != none) ++_entity_grid[cell_key(new_cell)];
}

void TileModel::clear_grid() {
    map_data.clear();
    map_width = 0;
    map_height = 0;
}

void TileModel::parse_map(const std::string& file) {
    // Cleared before anything can fail, so each early return leaves an empty 0 by 0 map instead of
    // the previous one.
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
        // Only text maps have a fallback: a missing or empty file is replaced by the packed tiles,
        // which are copied because the table keeps its own.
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
    // Each row becomes its own vector, which lets grow_grid_to widen one row alone.
    for (int y = 0; y < grid.h; ++y) {
        auto row = grid.row(y);
        map_data.emplace_back(row.begin(), row.end());
    }
    map_height = int(map_data.size());
    map_width = map_data.empty() ? 0 : int(map_data.front().size());
}

void TileModel::parse_deco(const std::string& file) {
    // Emptied first, so a map without a readable decoration file does not keep the last map's
    // decorations; unlike a missing map, this is not logged.
    deco_data = {};
    const std::optional<std::string> path = content_file(deco_file_for(file));
    if (!path) return;
    if (std::optional<std::string> text = engine::files::read_text(*path)) deco_data = parse_deco_json(*text);
}

// Both coordinates must be 0 or more, as wy indexes the rows unchecked. From an empty grid, (4, 2)
// makes three rows of 5 zeros.
void TileModel::grow_grid_to(int wx, int wy) {
    map_width = std::max(map_width, wx + 1);
    while (int(map_data.size()) <= wy)
        map_data.emplace_back(size_t(map_width), 0);
    map_height = int(map_data.size());
    auto& row = map_data[size_t(wy)];
    // Only the row asked for is widened: after (4, 2), a call with (7, 1) sets map_width to 8 but
    // leaves rows 0 and 2 at 5 cells. Readers must go by a row's own size, not by map_width.
    if (int(row.size()) < wx + 1) row.resize(size_t(wx) + 1, 0);
}

} // namespace vandor
