/*
 * Keeps a hash of blocked cells, where an entry lasts as long as its cell has a closed door, a
 * wall id or both. Adding goes through reasons_of() and removal through drop_if_free(), which keep
 * the per-slot entry counts in step.
 */
#include "client/scenes/world/blocked_cells.hpp"

#include <algorithm>

namespace vandor {

bool BlockedCells::in_hash(engine::Vec2i cell) const { return _cells.find(key(cell)) != _cells.end(); }

// The caller must add a reason at once: a new entry is empty but already counts as blocked.
BlockedCells::Reasons& BlockedCells::reasons_of(engine::Vec2i cell) {
    const auto [it, made] = _cells.try_emplace(key(cell));
    if (made) ++_per_slot[slot(cell)];
    return it->second;
}

// A cell with a closed door and wall 7 stays when the door opens and goes when wall 7 is removed.
// After the erase, `it` is invalid.
void BlockedCells::drop_if_free(engine::Vec2i cell, std::unordered_map<int64_t, Reasons>::iterator it) {
    if (it->second.door || !it->second.walls.empty()) return;
    --_per_slot[slot(cell)];
    _cells.erase(it);
}

void BlockedCells::set_door(engine::Vec2i cell, bool closed) {
    if (closed) {
        reasons_of(cell).door = true;
        return;
    }
    auto it = _cells.find(key(cell));
    if (it == _cells.end()) return;
    it->second.door = false;
    drop_if_free(cell, it);
}

bool BlockedCells::has_door(engine::Vec2i cell) const {
    auto it = _cells.find(key(cell));
    return it != _cells.end() && it->second.door;
}

// Ids are not compared: one added twice takes two removals.
void BlockedCells::add_wall(engine::Vec2i cell, uint64_t wall_id) {
    reasons_of(cell).walls.push_back(wall_id);
}

bool BlockedCells::remove_wall(engine::Vec2i cell, uint64_t wall_id) {
    auto it = _cells.find(key(cell));
    if (it == _cells.end()) return false;
    auto& walls = it->second.walls;
    auto w = std::find(walls.begin(), walls.end(), wall_id);
    if (w == walls.end()) return false;
    walls.erase(w);
    drop_if_free(cell, it);
    return true;
}

std::vector<uint64_t> BlockedCells::walls_at(engine::Vec2i cell) const {
    auto it = _cells.find(key(cell));
    return it == _cells.end() ? std::vector<uint64_t> {} : it->second.walls;
}

} // namespace vandor
