#pragma once
// The market's trades as the server confirms them, apart from the window: the pending trades
// (kept in Events, so that they outlive the window that asked), the request ids, and the one
// application of a market_result to the local player's backpack and gold. The market window and
// the game controller (for a result that arrives after its window closed) both use it.

#include "engine/core/record.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace vandor {

class Player;

struct MarketPendingAction {
    std::string kind; // "instant_buy", "instant_sell" or "sell_list"
    std::string name;
    int64_t quantity { 0 };
};

namespace market {

// Pending trades kept at most; a flood of requests that never get an answer drops the oldest.
inline constexpr size_t MAX_PENDING = 1000;

// A new version-4 UUID of the standard variant, from a generator seeded by system entropy.
std::string new_request_id();

void add_pending(const std::string& request_id, const MarketPendingAction& action);
bool has_pending(const std::string& request_id);
size_t pending_count();

// What applying a result did, for the window to show.
struct ResultOutcome {
    bool ok { false };
    std::optional<MarketPendingAction> action; // the pending trade the result answered
    std::optional<int64_t> gold;               // the gold the result set
};

// Applies a market_result: its pending trade (removed either way) when confirmed, then the
// refusal line, or the gold, the claim and the success line. Without a player only the lines.
ResultOutcome apply_result(Player* player, const engine::Record& msg);

// The text of a refused result's code; a code outside the table is shown as it came (escaped).
std::string translate_error(const std::string& code);

} // namespace market
} // namespace vandor
