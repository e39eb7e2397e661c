#pragma once
// Items lying on the ground: the content's item spawns of the fixed maps (put back a while
// after they were taken), and later loot. Picking up is first come, first served in the
// loop's order; the pile of a tile is listed on request.

#include "server/world/inventory.hpp"
#include "server/world/presence.hpp"

namespace server::world {

class GroundItems {
public:
    static constexpr Seconds RESPAWN_AFTER { 300.0 };
    static constexpr int PICKUP_RANGE = 1;      // tiles on each axis, as the client's pickup key
    static constexpr int PILE_QUERY_RANGE = 25; // tiles on each axis, as the pile inspector
    static constexpr size_t MAX_PILE_LISTED = 100;
    static constexpr size_t MAX_ITEMS_PER_ZONE = 50000;

    GroundItems(WorldState& w, Presence& presence, Inventory& inventory)
        : _w(w)
        , _presence(presence)
        , _inventory(inventory) {}

    // Puts an item on (x, y) and shows it to whoever sees that tile. Returns its id, or 0 when
    // the zone holds too many items already or the record has no name.
    int64_t drop(Zone& z, int x, int y, Record item, int spawn = -1);
    // Takes an item off the ground (those who see it are told); nothing when it is gone.
    void remove(Zone& z, int64_t id);
    // Places the content's item spawns of a zone.
    void seed(Zone& z);

    // A pickup_item: the item of that name on that tile, within reach and within the capacity,
    // moves into the backpack (the others are told it left the ground; the picker is told
    // what it carries). The item taken, or nothing when refused.
    std::optional<GroundItem> pick_up(Player& p, const Record& msg, TimePoint now);
    // An item taken by pick_up back on its tile, on top of its pile (a content spawn live again).
    void put_back(Zone& z, GroundItem g);
    void on_pile_query(Player& p, const Record& msg, TimePoint now);
    // Puts taken item spawns back when their time has come.
    void tick(TimePoint now);

private:
    struct Respawn {
        Zone* zone;
        size_t spawn;
        TimePoint at;
    };
    WorldState& _w;
    Presence& _presence;
    Inventory& _inventory;
    std::vector<Respawn> _respawns;
};

} // namespace server::world
