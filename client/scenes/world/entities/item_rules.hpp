#pragma once
// ItemRulebook: the item rules beside the player. Completing an item from the item table, the tests
// whether it can be equipped or used, equipping and unequipping on the local player, the requests
// to use and to discard a backpack entry, and the saturating totals of prices and quantities.
// Static operations only; the windows reach them through ItemActions, which adds the looks.

#include "engine/core/record.hpp"

#include <cstdint>
#include <string>

namespace vandor {

class Player;

class ItemRulebook {
public:
    ItemRulebook() = delete;

    static constexpr double POTION_COOLDOWN = 1.0;

    // The item laid over the first item-table record of its name: the item's own keys win, keys
    // only the table has are added. Without a name, or with no record of that name, the item itself.
    static engine::Record item_full_data(const engine::Record& item);
    // TYPE_TO_SLOT: the equipment slot of an item type; empty when the type has none.
    static std::string slot_of_type(const std::string& type);
    // The item's own type has a slot.
    static bool is_equippable(const engine::Record& item);
    // Own type "potion", own usable flag, own heal or mana above 0, or the completed record's.
    static bool is_usable(const engine::Record& item);

    static void equip(Player& player, int64_t idx);
    static void unequip(Player& player, const std::string& slot_key);
    static void use(Player& player, int64_t idx);
    static void discard(Player& player, int64_t idx);

    // Totals of prices and quantities from outside: they saturate instead of wrapping.
    static int64_t saturating_mul(int64_t a, int64_t b);
    static int64_t saturating_add(int64_t a, int64_t b);

    // Whether the backpack still holds at `idx` the very entry a menu, a drop or a row was made
    // for: a choice made on a stale index must not act on whatever moved into its place.
    static bool entry_still_at(const Player& player, int64_t idx, const engine::Record& entry);
};

} // namespace vandor
