/*
 * Builds the requests that move items and gold: using and dropping, shops, the bank, NPC travel
 * and the player market. Each call returns a fresh record holding its arguments as given, with no
 * range check and no state kept between calls. The market requests that trade, list or cancel also
 * carry a request_id chosen by the caller; opening, searching and viewing one's own listings do
 * not.
 */
#include "client/net/trade_messages.hpp"

#include "client/net/transport_messages.hpp"

namespace vandor::msg {

using engine::Record;

Record player_use_item(const std::string& item_name) {
    Record m = with_type("player_use_item");
    m["item_name"] = item_name;
    return m;
}

// The whole item record is nested under "item". item_name is written from its own argument and not
// read out of that record, so the caller must keep the two in agreement.
Record drop_item(int slot_index, const std::string& item_name, const Record& item) {
    Record m = with_type("drop_item");
    m["slot_index"] = slot_index;
    m["item_name"] = item_name;
    m["item"] = item;
    return m;
}

Record shop_buy(const std::string& npc_type, const std::string& item_name, int qty) {
    Record m = with_type("shop_buy");
    m["npc_type"] = npc_type;
    m["item_name"] = item_name;
    m["qty"] = qty;
    return m;
}

Record shop_sell(const std::string& npc_type, const std::string& item_name, int64_t qty) {
    Record m = with_type("shop_sell");
    m["npc_type"] = npc_type;
    m["item_name"] = item_name;
    m["qty"] = qty;
    return m;
}

Record bank_open() { return with_type("bank_open"); }

Record bank_deposit_gold(int64_t amount) {
    Record m = with_type("bank_deposit_gold");
    m["amount"] = amount;
    return m;
}

Record bank_withdraw_gold(int64_t amount) {
    Record m = with_type("bank_withdraw_gold");
    m["amount"] = amount;
    return m;
}

Record bank_deposit_item(const std::string& item_name, int64_t qty) {
    Record m = with_type("bank_deposit_item");
    m["item_name"] = item_name;
    m["qty"] = qty;
    return m;
}

// A withdrawal names the bank entry by index as well as by item name, whereas a deposit gives the
// name alone.
Record bank_withdraw_item(int64_t bank_index, const std::string& item_name, int64_t qty) {
    Record m = with_type("bank_withdraw_item");
    m["bank_index"] = bank_index;
    m["item_name"] = item_name;
    m["qty"] = qty;
    return m;
}

Record npc_teleport(const std::string& region_id) {
    Record m = with_type("npc_teleport");
    m["region_id"] = region_id;
    return m;
}

Record market_open() { return with_type("market_open"); }

// page and page_size go out as passed, so the caller settles where page numbers start and how long
// a page is.
Record market_search(const std::string& item_name, const std::string& side, int page, int page_size) {
    Record m = with_type("market_search");
    m["item_name"] = item_name;
    m["side"] = side;
    m["page"] = page;
    m["page_size"] = page_size;
    return m;
}

Record market_instant_buy(const std::string& request_id, int64_t listing_id, int64_t quantity) {
    Record m = with_type("market_instant_buy");
    m["request_id"] = request_id;
    m["listing_id"] = listing_id;
    m["quantity"] = quantity;
    return m;
}

// The buy order is picked by id and the goods by their place in the bag.
Record market_instant_sell(const std::string& request_id, int64_t buy_order_id, int slot_index,
                           const std::string& expected_item_name, int64_t quantity) {
    Record m = with_type("market_instant_sell");
    m["request_id"] = request_id;
    m["buy_order_id"] = buy_order_id;
    // The container is fixed, so slot_index must be an index into the backpack and not into
    // another container.
    m["slot"] = "backpack";
    m["slot_index"] = slot_index;
    m["expected_item_name"] = expected_item_name;
    m["quantity"] = quantity;
    return m;
}

// The price is for one unit: quantity 10 at price_per_unit 25 is sent as those two numbers, and
// the total of 250 appears nowhere in the message.
Record market_list_sell(const std::string& request_id, int slot_index, const std::string& expected_item_name,
                        int64_t quantity, int64_t price_per_unit) {
    Record m = with_type("market_list_sell");
    m["request_id"] = request_id;
    m["slot"] = "backpack";
    m["slot_index"] = slot_index;
    m["expected_item_name"] = expected_item_name;
    m["quantity"] = quantity;
    m["price_per_unit"] = price_per_unit;
    return m;
}

// Unlike a sell listing, a buy order refers to no slot, since the buyer names only the item
// wanted.
Record market_post_buy_order(const std::string& request_id, const std::string& item_name, int64_t quantity,
                             int64_t price_per_unit) {
    Record m = with_type("market_post_buy_order");
    m["request_id"] = request_id;
    m["item_name"] = item_name;
    m["quantity"] = quantity;
    m["price_per_unit"] = price_per_unit;
    return m;
}

Record market_my_listings() { return with_type("market_my_listings"); }

// listing_id selects what to cancel, while request_id only labels this request; swapping the two
// arguments does not compile, as their types differ.
Record market_cancel(const std::string& request_id, int64_t listing_id) {
    Record m = with_type("market_cancel");
    m["request_id"] = request_id;
    m["listing_id"] = listing_id;
    return m;
}

} // namespace vandor::msg
