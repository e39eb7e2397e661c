#pragma once
// PlayerBackpack: the local character's backpack. It keeps the items carried and the potion
// cooldown; it is the one rule by which anything enters the backpack, runs the pickup key (the
// server is asked for the nearest item on the ground), the interact key (what stands beside the
// character is talked to, opened or toggled) and the use of an item from the hotbar, which
// happens on the client and reports only the new health. It is given the Player it serves, whose
// tile, health, mana and item catalogue it uses; the Player keeps its own names for these
// operations as one-line forwarders.

#include "engine/core/record.hpp"

namespace vandor {

class Player;

class PlayerBackpack {
public:
    using Record = engine::Record;

    explicit PlayerBackpack(Player& player)
        : _player(player) {}
    PlayerBackpack(const PlayerBackpack&) = delete;
    PlayerBackpack& operator=(const PlayerBackpack&) = delete;

    Record items = Record::array(); // ItemData records, no empty entries
    double potion_cooldown { 0 };   // seconds before another potion may be used

    // An item joins the backpack: equipment as an entry of its own, anything else on the first
    // entry of its name.
    void add(const Record& item_data);
    void try_pickup();
    void try_interact();
    // The item of a hotbar slot used: food feeds, a potion heals and restores mana.
    void use_item(const Record& slot);
    void try_feed_with_item(int food_idx);

private:
    Player& _player;
};

} // namespace vandor
