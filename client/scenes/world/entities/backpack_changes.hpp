#pragma once
// The changes that the server's trade and delivery replies make to the local player's backpack
// and gold. The trade windows apply them to their own replies, and the game controller applies
// the same ones when a reply arrives after its window was closed, so both roads change the
// backpack alike.

#include "engine/core/record.hpp"

#include <cstdint>
#include <string>

namespace engine {
class Node;
}

namespace vandor {

class Player;

// Sets the player's gold and raises player_gold_changed with it.
void set_player_gold(Player& player, int64_t gold);

// The first item-table record of that name, copied whole, or a record holding only the name.
engine::Record catalogue_item(const std::string& name);

// A delivered item: the catalogue's record with that quantity, merged into the backpack.
// Nothing for an empty name or a quantity of 0 or less.
void add_catalogue_item(Player& player, const std::string& name, int64_t qty);

// Every item of a market claim ({items: [{name, quantity}]}) added with add_catalogue_item; an
// entry without a quantity delivers 1. Anything that is not such a record adds nothing.
void add_claim_items(Player& player, const engine::Record& claim);

// A market_auto_deliver: the claim's items, then the gold when current_gold is 0 or more.
void apply_market_delivery(Player& player, const engine::Record& msg);

// Where a removal starts: the market takes from the first stacks, a bank deposit from the last.
enum class WalkFrom { First, Last };

// The one removal of n units of a name: walking the backpack from one end, an entry that holds
// no more than what is left to take goes whole, a larger one is lowered. Raises
// inventory_updated. Fewer units than asked take every entry of the name; nothing for an empty
// name or a count of 0 or less.
void remove_from_backpack_by_name(Player& player, const std::string& name, int64_t qty,
                                  WalkFrom from = WalkFrom::First);

// The units of a name in the backpack (a missing quantity counts 1).
int64_t backpack_count_of(const Player& player, const std::string& name);

// A confirmed shop sale takes out what the server sold: the entry the press recorded when it
// still holds the name, else the reply's slot when it does, else the first entry of the name.
// removed_all takes the entry whole, else it loses qty units and goes when none is left.
// Raises inventory_updated. False when the backpack holds no entry of the name.
bool apply_confirmed_sale(Player& player, int64_t recorded_index, int64_t slot_index, const std::string& name,
                          int64_t qty, bool removed_all);

// An item the server hands over (a purchase, a withdrawal): a record with a name, else nothing.
bool is_handed_item(const engine::Record& item);

} // namespace vandor
