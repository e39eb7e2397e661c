#pragma once
// The cells that block whatever their tile: closed doors and spell walls. Each cell counts its
// reasons (a closed door, and every wall standing on it), so the end of one wall never reopens a
// cell that a newer wall or a closed door still blocks.
//
// `contains` is asked for every cell the path search looks at, nearly always of a cell that is
// not blocked: a flat table counts the blocked cells by their position modulo 64 x 64, so most
// answers come from it without a look into the hash.

#include "engine/core/math.hpp"

#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace vandor {

class BlockedCells {
public:
    bool contains(engine::Vec2i cell) const { return _per_slot[slot(cell)] != 0 && in_hash(cell); }
    size_t size() const { return _cells.size(); }
    bool empty() const { return _cells.empty(); }

    // A closed door blocks its cell; an open one takes only the door's reason away.
    void set_door(engine::Vec2i cell, bool closed);
    bool has_door(engine::Vec2i cell) const;
    // A wall that stands on the cell until remove_wall with the same id.
    void add_wall(engine::Vec2i cell, uint64_t wall_id);
    // False when that wall no longer blocks the cell (it ended, or the set was emptied since).
    bool remove_wall(engine::Vec2i cell, uint64_t wall_id);
    // The walls standing on a cell, oldest first.
    std::vector<uint64_t> walls_at(engine::Vec2i cell) const;

    void clear() {
        _cells.clear();
        _per_slot.fill(0);
    }

private:
    struct Reasons {
        bool door { false };
        std::vector<uint64_t> walls;
    };
    static int64_t key(engine::Vec2i c) { return (int64_t(c.x) << 32) ^ int64_t(uint32_t(c.y)); }
    static size_t slot(engine::Vec2i c) {
        return (size_t(uint32_t(c.y) & 63) << 6) | size_t(uint32_t(c.x) & 63);
    }
    bool in_hash(engine::Vec2i cell) const;
    // The cell's reasons, made (and counted) when it had none.
    Reasons& reasons_of(engine::Vec2i cell);
    void drop_if_free(engine::Vec2i cell, std::unordered_map<int64_t, Reasons>::iterator it);

    std::unordered_map<int64_t, Reasons> _cells;
    std::array<uint32_t, 64 * 64> _per_slot {}; // blocked cells per slot
};

} // namespace vandor
