#include "server/world/zone.hpp"

#include "common/chunk_codec.hpp"
#include "common/tile_rules.hpp"

#include <algorithm>

namespace server::world {
namespace {

// Tiles nobody walks on that nothing hides behind.
bool clear_id(int id) {
    switch (id) {
    case vandor::T_WOODEN_GRATE:
    case vandor::T_IRON_GRATE:
    case vandor::T_WOOD_FENCE:
    case vandor::T_IRON_BARS:
    case vandor::T_WATER_DEEP:
    case vandor::T_LAVA:
    case vandor::T_OCEAN_DEEP:
    case vandor::T_OCEAN_SHALLOW:
    case vandor::T_RIVER_WATER:
    case vandor::T_WATER_LILY:
    case vandor::T_SWAMP_WATER:
    case vandor::T_FROZEN_LAKE:
    case vandor::T_WATERFALL_TOP:
        return true;
    default:
        return false;
    }
}

} // namespace

Zone::Zone(std::string map_id, std::optional<int> floor, const vandor::TileGrid& grid,
           const vandor::TileGrid* deco)
    : _map_id(std::move(map_id))
    , _floor(floor)
    , _grid(grid)
    , _deco(deco && !deco->empty() ? deco : nullptr)
    , _chunks_w((grid.w + vandor::CHUNK_SIZE - 1) / vandor::CHUNK_SIZE)
    , _chunks_h((grid.h + vandor::CHUNK_SIZE - 1) / vandor::CHUNK_SIZE)
    , _cells(size_t(std::max(0, grid.w)) * size_t(std::max(0, grid.h)), 0) {
    for (int y = 0; y < grid.h; ++y)
        for (int x = 0; x < grid.w; ++x) {
            const int id = grid.at(x, y);
            uint8_t& c = cell(x, y);
            if (!vandor::is_passable_id(id)) c |= CELL_BLOCKED;
            if (clear_id(id)) c |= CELL_CLEAR;
            if (vandor::is_stair_id(id) || vandor::is_teleport_id(id)) c |= CELL_PASSAGE;
        }
}

bool Zone::passable(int x, int y) const {
    if (!_grid.contains(x, y)) return false;
    const uint8_t c = _cells[size_t(y) * size_t(_grid.w) + size_t(x)];
    if (c & (CELL_BLOCKED | CELL_WALL)) return false;
    if (!(c & CELL_DOOR)) return true;
    auto it = _door_index.find(cell_key(x, y));
    return it == _door_index.end() || _doors[it->second].open;
}

bool Zone::see_through(int x, int y) const {
    if (!_grid.contains(x, y)) return false;
    const uint8_t c = _cells[size_t(y) * size_t(_grid.w) + size_t(x)];
    if ((c & CELL_BLOCKED) && !(c & CELL_CLEAR)) return false;
    if (!(c & CELL_DOOR)) return true;
    auto it = _door_index.find(cell_key(x, y));
    return it == _door_index.end() || _doors[it->second].open;
}

void Zone::mark_pz() {
    for (const PzArea& a : pz)
        for (int y = std::max(0, a.y); y < std::min(_grid.h, a.y + a.h); ++y)
            for (int x = std::max(0, a.x); x < std::min(_grid.w, a.x + a.w); ++x)
                cell(x, y) |= CELL_PZ;
}

Monster* Zone::monster(int64_t id) {
    auto it = _monster_ids.find(id);
    return it == _monster_ids.end() ? nullptr : it->second;
}

Monster* Zone::monster_at(int x, int y) {
    auto it = _monster_cells.find(cell_key(x, y));
    return it == _monster_cells.end() ? nullptr : it->second;
}

void Zone::add_monster(std::unique_ptr<Monster> m) {
    _monster_ids[m->id] = m.get();
    monsters.push_back(std::move(m));
}

void Zone::occupy(Monster& m, int old_x, int old_y) {
    auto it = _monster_cells.find(cell_key(old_x, old_y));
    if (it != _monster_cells.end() && it->second == &m) _monster_cells.erase(it);
    _monster_cells[cell_key(m.x, m.y)] = &m;
}

bool Zone::add_wall(const Wall& w) {
    if (!_grid.contains(w.x, w.y)) return false;
    _walls[cell_key(w.x, w.y)] = w;
    cell(w.x, w.y) |= CELL_WALL;
    return true;
}

void Zone::remove_wall(int x, int y) {
    if (!_walls.erase(cell_key(x, y))) return;
    cell(x, y) &= uint8_t(~CELL_WALL);
}

const Wall* Zone::wall_at(int x, int y) const {
    auto it = _walls.find(cell_key(x, y));
    return it == _walls.end() ? nullptr : &it->second;
}

std::optional<std::pair<int, int>> Zone::passable_near(int x, int y, int radius) const {
    if (passable(x, y)) return std::pair { x, y };
    for (int r = 1; r <= radius; ++r)
        for (int dy = -r; dy <= r; ++dy)
            for (int dx = -r; dx <= r; ++dx) {
                if (std::max(std::abs(dx), std::abs(dy)) != r) continue; // the ring only
                if (passable(x + dx, y + dy)) return std::pair { x + dx, y + dy };
            }
    return std::nullopt;
}

ChunkSlot* Zone::find_slot(int cx, int cy) {
    auto it = _slots.find(cell_key(cx, cy));
    return it == _slots.end() ? nullptr : &it->second;
}

void Zone::add_door(const Door& d) {
    const uint64_t key = cell_key(d.x, d.y);
    if (_door_index.count(key)) return;
    if (_grid.contains(d.x, d.y)) cell(d.x, d.y) |= CELL_DOOR;
    _door_index.emplace(key, _doors.size());
    _doors.push_back(d);
}

void Zone::add_chest(const Chest& c) { _chests.emplace(cell_key(c.x, c.y), c); }

Door* Zone::door_at(int x, int y) {
    auto it = _door_index.find(cell_key(x, y));
    return it == _door_index.end() ? nullptr : &_doors[it->second];
}

const Chest* Zone::chest_at(int x, int y) const {
    auto it = _chests.find(cell_key(x, y));
    return it == _chests.end() ? nullptr : &it->second;
}

const Stair* Zone::stair_at(int x, int y) const {
    auto it = _stairs.find(cell_key(x, y));
    return it == _stairs.end() ? nullptr : &it->second;
}

GroundItem* Zone::item(int64_t id) {
    auto it = _items.find(id);
    return it == _items.end() ? nullptr : &it->second;
}

const std::vector<int64_t>* Zone::pile_at(int x, int y) const {
    auto it = _piles.find(cell_key(x, y));
    return it == _piles.end() ? nullptr : &it->second;
}

void Zone::put_item(GroundItem item) {
    _piles[cell_key(item.x, item.y)].push_back(item.id);
    slot(vandor::chunk_of_tile(item.x), vandor::chunk_of_tile(item.y)).items.push_back(item.id);
    const int64_t id = item.id;
    _items.emplace(id, std::move(item));
}

bool Zone::take_item(int64_t id, GroundItem* out) {
    auto it = _items.find(id);
    if (it == _items.end()) return false;
    const GroundItem& g = it->second;
    auto erase_id = [id](std::vector<int64_t>& v) {
        if (auto at = std::find(v.begin(), v.end(), id); at != v.end()) v.erase(at);
    };
    if (auto pile = _piles.find(cell_key(g.x, g.y)); pile != _piles.end()) {
        erase_id(pile->second);
        if (pile->second.empty()) _piles.erase(pile);
    }
    erase_id(slot(vandor::chunk_of_tile(g.x), vandor::chunk_of_tile(g.y)).items);
    if (out) *out = std::move(it->second);
    _items.erase(it);
    return true;
}

} // namespace server::world
