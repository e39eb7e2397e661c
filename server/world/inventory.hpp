#pragma once
// What a character carries, as the world keeps it: the last save plus what the server has
// granted since (pickups, chest loot) and less what it has used. From it come the carried
// weight, the equipment totals and the maxima of points, all computed from the item
// catalogue (an item's own numbers from the client are never used).

#include "server/world/world_state.hpp"

namespace server::world {

// Equipment item types: never stacked in the backpack.
bool is_equipment_type(std::string_view type);

// The catalogue entry of an id as an item record: its keys, `item_id` and, when given, `quantity`.
Record catalogue_item(const ItemInfo& info, int64_t quantity = 0);

// What the worn equipment adds up to, from the catalogue.
struct EquipTotals {
    int64_t armor { 0 };
    int64_t block_base { 0 };
    int64_t block { 0 }; // block_base raised 5 % per shielding level
    int64_t weapon_damage { 0 };
    double weapon_range { 1.5 }; // of the weapon worn, 1.5 without one
    int64_t damage_bonus { 0 };
    int64_t crit_bonus { 0 }; // percent
    int64_t hp_bonus { 0 };
    int64_t mp_bonus { 0 };
    int64_t hp_regen { 0 }; // points per second
    int64_t mp_regen { 0 };
    int64_t fire_resist { 0 }; // percent
    bool shield { false };     // something is worn in the shield slot
};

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
    EquipTotals totals(const CharacterRecord& c) const;
    // The equip_stats_update message of a record.
    Record equip_stats(const CharacterRecord& c) const;
    // Carried weight in tenths of a unit (the catalogue's weights have one decimal).
    int64_t weight_tenths(const CharacterRecord& c) const;

    bool can_carry(const Player& p, const Record& item) const;
    // Puts a granted item into the backpack by the client's own rule: non-equipment stacks on
    // the first row of its name, anything else is a new row after the last. False when there
    // is no room for another row.
    bool grant(Player& p, const Record& item);
    // Numbers the backpack as the client does after every change: its rows in their order,
    // from 0 with no gap, each row's record holding its quantity (what the client reads).
    static void number_backpack(CharacterRecord& c);
    // Takes the backpack (and with `equipment` what is worn) out of p's record, as item records
    // of the catalogue with their quantities (a death's drop). The hotbar stays.
    std::vector<Record> take_all(Player& p, bool equipment);

    // A player_use_item: true when an item was used up (the ledger writes it).
    bool on_use_item(Player& p, const Record& msg, TimePoint now);

private:
    WorldState& _w;
};

} // namespace server::world
