/*
 * Keeps one map's doors, chests and ground items, and answers what stands on a tile. Lookups go
 * through cell_key, and the finders return null when nothing is there. Each ground item is stored
 * once by id, while its pile and its chunk slot hold only that id, so put_item and take_item must
 * change all three together.
 */
#include "server/world/zone.hpp"

#include "common/chunk_codec.hpp"
#include "common/tile_rules.hpp"

#include <algorithm>

namespace server::world {

// Chunk counts round up, so a side one tile longer than a chunk takes two.
Zone::Zone(std::string map_id, std::optional<int> floor, const vandor::TileGrid& grid,
           const vandor::TileGrid* deco)
    : _map_id(std::move(map_id))
    , _floor(floor)
    , _grid(grid)
    , _deco(deco && !deco->empty() ? deco : nullptr)
    , _chunks_w((grid.w + vandor::CHUNK_SIZE - 1) / vandor::CHUNK_SIZE)
    , _chunks_h((grid.h + vandor::CHUNK_SIZE - 1) / vandor::CHUNK_SIZE) {}

// A tile off the grid is not passable, and a closed door blocks a tile the grid allows.
bool Zone::passable(int x, int y) const {
    if (!_grid.contains(x, y) || !vandor::is_passable_id(_grid.at(x, y))) return false;
    auto it = _door_index.find(cell_key(x, y));
    return it == _door_index.end() || _doors[it->second].open;
}

std::optional<std::pair<int, int>> Zone::passable_near(int x, int y, int radius) const {
    if (passable(x, y)) return std::pair { x, y };
    // Searches ring by ring outward, so the first hit is at the smallest step distance; within a
    // ring, lower y and then lower x win.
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
    // The first door on a cell stays; a second is ignored.
    if (_door_index.count(key)) return;
    // The size before push_back is the index the new door will get.
    _door_index.emplace(key, _doors.size());
    _doors.push_back(d);
}

void Zone::add_chest(const Chest& c) { _chests.emplace(cell_key(c.x, c.y), c); }

Door* Zone::door_at(int x, int y) {
    auto it = _door_index.find(cell_key(x, y));
    // Points into the vector, so a later add_door may invalidate it.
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
    // The position and id are read before the item is moved into _items below.
    _piles[cell_key(item.x, item.y)].push_back(item.id);
    slot(vandor::chunk_of_tile(item.x), vandor::chunk_of_tile(item.y)).items.push_back(item.id);
    const int64_t id = item.id;
    _items.emplace(id, std::move(item));
}

bool Zone::take_item(int64_t id, GroundItem* out) {
    auto it = _items.find(id);
    if (it == _items.end()) return false;
    // A reference into _items: pile and slot are cleared through it before the item is moved out
    // and erased.
    const GroundItem& g = it->second;
    auto erase_id = [id](std::vector<int64_t>& v) {
        if (auto at = std::find(v.begin(), v.end(), id); at != v.end()) v.erase(at);
    };
    if (auto pile = _piles.find(cell_key(g.x, g.y)); pile != _piles.end()) {
        erase_id(pile->second);
        // Empty piles are removed, so pile_at gives null once the last item is taken.
        if (pile->second.empty()) _piles.erase(pile);
    }
    erase_id(slot(vandor::chunk_of_tile(g.x), vandor::chunk_of_tile(g.y)).items);
    if (out) *out = std::move(it->second);
    _items.erase(it);
    return true;
}

} // namespace server::world
