#pragma once
// GroundItem: one item lying on a tile, under Entities/GroundItems and in the group
// "ground_items"; several on one tile make a pile. The world places them for the server's ground
// items (with its db_id), for dropped items and for a fixed map's item spawns. This first form
// stands on its tile's centre and shows the item's icon with its shadow; the name label, the bob
// and the pointer (pickup, pile inspector) come with the ground item's own work on this class.

#include "engine/core/record.hpp"
#include "engine/render/node_2d.hpp"

#include <cstdint>

namespace vandor {

class GroundItem : public engine::Node2D {
public:
    static constexpr float TARGET_WORLD_SIZE = 11.0f; // pixels of the icon's longer side

    GroundItem();

    void setup(const engine::Record& data, engine::Vec2 spawn_pos);

    engine::Vec2i grid_pos() const;

    engine::Record item_data = engine::Record::object();
    int64_t db_id { 0 };

protected:
    void enter_tree() override;
};

} // namespace vandor
