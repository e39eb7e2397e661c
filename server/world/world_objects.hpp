#pragma once
// Doors and chests of the content. A door opens and closes for a player standing next to it
// (or in it), and everyone who sees it is told. A chest gives its loot once per character:
// the opening is written to the database first, and the loot goes out (and is written as the
// ledger's act) once it is stored, so a restart can never hand it out twice.

#include "server/world/ledger.hpp"
#include "server/world/presence.hpp"

namespace server::world {

class WorldObjects {
public:
    static constexpr int REACH = 1; // tiles on each axis, the client's 1.5-tile reach

    WorldObjects(WorldState& w, Presence& presence, Inventory& inventory, Ledger& ledger)
        : _w(w)
        , _presence(presence)
        , _inventory(inventory)
        , _ledger(ledger) {}

    void on_door_toggle(Player& p, const Record& msg, TimePoint now);
    void on_chest_open(Player& p, const Record& msg, TimePoint now);

    static bool has_opened(const CharacterRecord& c, const std::string& map_id, int x, int y);
    // The chest's loot as item records from the catalogue (unknown ids are left out).
    Record loot_of(const Chest& chest) const;

private:
    void chest_stored(uint64_t ticket, ChestRow row, bool ok);

    WorldState& _w;
    Presence& _presence;
    Inventory& _inventory;
    Ledger& _ledger;
};

} // namespace server::world
