#pragma once
// Chest: one chest of the loaded map or floor, in the group "chests" for its whole life and in
// "interactables" while it can still be opened. It draws nothing itself: its closed or open tile
// is painted on the world's ground layer through the world. Using it (a press on it, the interact
// key, the end of a walk to it) asks the server with chest_open and shows it open at once; the
// server answers with the loot (grant_loot) or a refusal (deny_open). When no answer comes within
// a few seconds the chest shows closed again and can be asked for once more.
//
// States: closed (closed tile, interactable), requested (open tile, waiting), granted (recorded in
// opened_chests of Events under the world's map id), denied (open, unrecorded), opened before
// (a recorded chest set up again starts open and silent).

#include "client/scenes/world/entities/interactable.hpp"
#include "common/content_records.hpp"
#include "engine/core/node.hpp"
#include "engine/core/record.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace vandor {

class World;

class Chest : public Interactable {
public:
    // How long a requested chest waits for the server's answer before it closes again.
    static constexpr double ANSWER_TIMEOUT = 5.0;

    // The tile of a chest kind, closed and open (unknown kinds look like wood).
    static int CLOSED_TILE(std::string_view chest_type);
    static int OPEN_TILE(std::string_view chest_type);

    Chest();

    void setup(int gx, int gy, const std::string& ctype, const std::vector<ChestLoot>& loot_data, World* wr);
    void interact(Player* player) override;
    void grant_loot(const engine::Record& server_loot = engine::Record::array());
    void deny_open();

    // Waiting for the server's answer to chest_open.
    bool is_requested() const { return _requested; }

    engine::Vec2i grid_pos;
    std::string chest_type { "wood" };
    std::vector<ChestLoot> loot; // the configured loot, given when the server names none
    bool is_open { false };
    int chest_floor { 0 };
    engine::NodeRef<World> world_ref;

protected:
    bool takes_presses() const override { return !is_open; }

private:
    void paint();
    engine::Task wait_for_answer();

    bool _requested { false };
};

} // namespace vandor
