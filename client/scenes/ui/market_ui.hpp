#pragma once
// MarketUI: the player market's window, a child of the interface layer under the node name
// "MarketUI" while it is open. The game controller hands it every market reply whole. This first
// form keeps the listings, the price statistics, the shown gold and the pending trades, and
// applies the replies to the player's gold and backpack; the search, trade and offers tabs and
// the requests come with the market's own work on this same class.

#include "engine/core/record.hpp"
#include "engine/ui/window.hpp"

#include <cstdint>
#include <map>
#include <string>

namespace vandor {

class MarketUI : public engine::Window {
public:
    MarketUI();

    void handle_server_message(const engine::Record& msg);

    // A trade waiting for its market_result: "instant_buy", "instant_sell" or "sell_list", with the
    // item's name and units.
    struct PendingAction {
        std::string kind;
        std::string name;
        int64_t quantity { 0 };
    };
    void note_pending(const std::string& request_id, PendingAction action) {
        _pending[request_id] = std::move(action);
    }
    size_t pending_count() const { return _pending.size(); }

    // The text of a refused result's code; a code outside the table is shown as it came.
    static std::string _translate_error(const std::string& code);

    engine::Record _my_listings = engine::Record::array();
    engine::Record _search_results = engine::Record::array();
    engine::Record _price_stats = engine::Record::object();
    int64_t _current_gold { 0 };

private:
    void handle_market_result(const engine::Record& msg);
    void take_gold(int64_t gold);

    std::map<std::string, PendingAction> _pending;
};

} // namespace vandor
