#pragma once
// Chest: one chest of the loaded map or floor, in the group "chests" (and "interactables" while it
// can still be opened). It draws nothing itself: its closed or open tile is painted on the world's
// ground layer through the world. The world hands it the server's answers (grant_loot,
// deny_open); pressing it and asking the server come with the chest's own work on this class.

#include "common/content_records.hpp"
#include "engine/core/node.hpp"
#include "engine/core/record.hpp"
#include "engine/render/node_2d.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace vandor {

class World;

class Chest : public engine::Node2D {
public:
    // The tile of a chest kind, closed and open (unknown kinds look like wood).
    static int CLOSED_TILE(std::string_view chest_type);
    static int OPEN_TILE(std::string_view chest_type);

    Chest();

    void setup(int gx, int gy, const std::string& ctype, const std::vector<ChestLoot>& loot_data, World* wr);
    void grant_loot(const engine::Record& server_loot = engine::Record::array());
    void deny_open();

    engine::Vec2i grid_pos;
    std::string chest_type { "wood" };
    std::vector<ChestLoot> loot; // the configured loot, given when the server names none
    bool is_open { false };
    int chest_floor { 0 };
    engine::NodeRef<World> world_ref;

private:
    void paint();
};

} // namespace vandor
