/*
 * Remembers why a cell is blocked: a closed door, the ids of walls, or both. An entry lasts only
 * while it has a reason, so opening a door or removing a wall ends in drop_if_free(). Lookups use
 * find(), which adds no entry.
 */
#include "client/scenes/game/blocked_cells.hpp"

#include <algorithm>

namespace vandor {

void BlockedCells::drop_if_free(std::unordered_map<int64_t, Reasons>::iterator it) {
    // The erase invalidates the iterator, so callers make this their last use of it.
    if (!it->second.door && it->second.walls.empty()) _cells.erase(it);
}

void BlockedCells::set_door(engine::Vec2i cell, bool closed) {
    if (closed) {
        _cells[key(cell)].door = true;
        return;
    }
    auto it = _cells.find(key(cell));
    if (it == _cells.end()) return;
    it->second.door = false;
    drop_if_free(it);
}

bool BlockedCells::has_door(engine::Vec2i cell) const {
    auto it = _cells.find(key(cell));
    return it != _cells.end() && it->second.door;
}

void BlockedCells::add_wall(engine::Vec2i cell, uint64_t wall_id) {
    // An id added twice is kept twice and takes two remove_wall() calls to clear.
    _cells[key(cell)].walls.push_back(wall_id);
}

bool BlockedCells::remove_wall(engine::Vec2i cell, uint64_t wall_id) {
    auto it = _cells.find(key(cell));
    if (it == _cells.end()) return false;
    auto& walls = it->second.walls;
    auto w = std::find(walls.begin(), walls.end(), wall_id);
    if (w == walls.end()) return false;
    walls.erase(w);
    drop_if_free(it);
    return true;
}

std::vector<uint64_t> BlockedCells::walls_at(engine::Vec2i cell) const {
    auto it = _cells.find(key(cell));
    return it == _cells.end() ? std::vector<uint64_t> {} : it->second.walls;
}

} // namespace vandor
