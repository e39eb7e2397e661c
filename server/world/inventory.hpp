#pragma once
// What a character carries, as the world keeps it: the last save plus what the server has
// granted since (pickups, chest loot) and less what it has used. From it come the carried
// weight, the equipment totals and the maxima of points, all computed from the item
// catalogue (an item's own numbers from the client are never used).

#include "server/world/world_state.hpp"

namespace server::world {

// Equipment item types: never stacked in the backpack.
bool is_equipment_type(std::string_view type);
// The trained level of a skill counter: 0 for 0 or less, else the whole part of sqrt(c / 50).
int64_t skill_level(int64_t counter);

class Inventory {
public:
    static constexpr Seconds ITEM_COOLDOWN { 0.8 }; // the client waits 1.0 s between uses
    static constexpr size_t MAX_ROWS = 512;

    explicit Inventory(WorldState& w)
        : _w(w) {}

    // Recomputes maxima, weight and capacity from the record.
    void compute(Player& p) const;
    // Sends inventory_weight and equip_stats_update where they changed since last sent (both
    // when `force`).
    void announce(Player& p, bool force);
    void refresh(Player& p, bool force) {
        compute(p);
        announce(p, force);
    }
    // The equip_stats_update message of a record.
    Record equip_stats(const CharacterRecord& c) const;
    // Carried weight in tenths of a unit (the catalogue's weights have one decimal).
    int64_t weight_tenths(const CharacterRecord& c) const;
    int64_t hp_bonus(const CharacterRecord& c) const;
    int64_t mp_bonus(const CharacterRecord& c) const;

    bool can_carry(const Player& p, const Record& item) const;
    // Puts a granted item into the backpack by the client's own rule (non-equipment stacks
    // on the first row of its name). False when there is no room for another row.
    bool grant(Player& p, const Record& item);

    void on_use_item(Player& p, const Record& msg, TimePoint now);
    void on_hp_update(Player& p, const Record& msg, TimePoint now);

private:
    WorldState& _w;
};

} // namespace server::world
