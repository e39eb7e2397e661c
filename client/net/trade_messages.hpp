#pragma once
// The messages of items and trade: using and dropping a backpack item, the shop, the bank, the
// transporter and the player market. Each builder writes its fields in the order given here.

#include "engine/core/record.hpp"

#include <cstdint>
#include <string>

namespace vandor::msg {

// player_use_item {item_name}
engine::Record player_use_item(const std::string& item_name);
// drop_item {slot_index, item_name, item}: the entry's index before its removal and the entry.
engine::Record drop_item(int slot_index, const std::string& item_name, const engine::Record& item);

// shop_buy {npc_type, item_name, qty}
engine::Record shop_buy(const std::string& npc_type, const std::string& item_name, int qty);
// shop_sell {npc_type, item_name, qty}
engine::Record shop_sell(const std::string& npc_type, const std::string& item_name, int64_t qty);

// bank_open {}
engine::Record bank_open();
// bank_deposit_gold {amount}, bank_withdraw_gold {amount}
engine::Record bank_deposit_gold(int64_t amount);
engine::Record bank_withdraw_gold(int64_t amount);
// bank_deposit_item {item_name, qty}
engine::Record bank_deposit_item(const std::string& item_name, int64_t qty);
// bank_withdraw_item {bank_index, item_name, qty}
engine::Record bank_withdraw_item(int64_t bank_index, const std::string& item_name, int64_t qty);

// npc_teleport {region_id}
engine::Record npc_teleport(const std::string& region_id);

// market_open {}
engine::Record market_open();
// market_search {item_name, side, page, page_size}
engine::Record market_search(const std::string& item_name, const std::string& side, int page, int page_size);
// market_instant_buy {request_id, listing_id, quantity}
engine::Record market_instant_buy(const std::string& request_id, int64_t listing_id, int64_t quantity);
// market_instant_sell {request_id, buy_order_id, slot, slot_index, expected_item_name, quantity}
engine::Record market_instant_sell(const std::string& request_id, int64_t buy_order_id, int slot_index,
                                   const std::string& expected_item_name, int64_t quantity);
// market_list_sell {request_id, slot, slot_index, expected_item_name, quantity, price_per_unit}
engine::Record market_list_sell(const std::string& request_id, int slot_index,
                                const std::string& expected_item_name, int64_t quantity,
                                int64_t price_per_unit);
// market_post_buy_order {request_id, item_name, quantity, price_per_unit}
engine::Record market_post_buy_order(const std::string& request_id, const std::string& item_name,
                                     int64_t quantity, int64_t price_per_unit);
// market_my_listings {}
engine::Record market_my_listings();
// market_cancel {request_id, listing_id}
engine::Record market_cancel(const std::string& request_id, int64_t listing_id);

} // namespace vandor::msg
