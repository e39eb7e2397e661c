#pragma once
// The players' market: sell offers (the units held in escrow) and buy orders (the gold held),
// filled at once, whole or in part, by other players. Listing costs 1% of the total (at least
// 1 gold, kept); a sale pays 5% of its proceeds. Offers and orders last seven days; then, or
// when cancelled, what they hold goes back. Each act is one transaction with both sides' gold
// and items and the fees; the other side is paid in it too: online at once (notification_push,
// market_auto_deliver), offline at its next entry (notification_backlog, goods over capacity
// in the bank). Each request_id is acted on once.

#include "server/world/ledger.hpp"

#include <deque>
#include <set>
#include <unordered_set>

namespace server::world {

class Market {
public:
    static constexpr int64_t MAX_UNITS = 9'999;
    static constexpr int64_t MAX_PRICE = 1'000'000;
    static constexpr size_t MAX_ACTIVE = 10;
    static constexpr int64_t MIN_LEVEL = 5;
    static constexpr int64_t MIN_PLAYED_SECONDS = 2 * 3600; // or this long in the world
    static constexpr int64_t LIFETIME_S = 7 * 24 * 3600;
    static constexpr size_t PAGE_SIZE = 50;
    static constexpr size_t MAX_REQUEST_ID = 64;

    Market(WorldState& w, Ledger& ledger, Inventory& inventory);

    // Reads the open listings, the last week's trades and the request ids acted on.
    void load();
    // A character enters: what waits for it (gold, goods, notices) is delivered, once no write
    // of its claims is under way.
    void on_enter(Player& p);

    void on_open(Player& p, const Record& msg, TimePoint now);
    void on_search(Player& p, const Record& msg, TimePoint now);
    void on_my_listings(Player& p, const Record& msg, TimePoint now);
    void on_instant_buy(Player& p, const Record& msg, TimePoint now);
    void on_instant_sell(Player& p, const Record& msg, TimePoint now);
    void on_list_sell(Player& p, const Record& msg, TimePoint now);
    void on_post_buy_order(Player& p, const Record& msg, TimePoint now);
    void on_cancel(Player& p, const Record& msg, TimePoint now);
    // Expired listings go back to their owners.
    void tick(TimePoint now);

    // The search as the market_search_result lists it (tests and benchmarks).
    Record search(std::string_view name_part, std::string_view side, size_t page, size_t page_size) const;
    size_t listing_count() const { return _listings.size(); }
    // Adds a listing as if posted (benchmarks fill the market with it).
    void add_listing(MarketListing l);

    // Unix seconds; tests move it.
    std::function<int64_t()> clock;

    // Below the level and the time in the world a character needs to post offers.
    static bool new_trader(const Player& p, TimePoint now) {
        return p.record.level < MIN_LEVEL && p.played_seconds(now) < MIN_PLAYED_SECONDS;
    }

private:
    struct Book {
        std::string folded_name; // the item's name with its case folded, for the name search
        std::set<std::pair<int64_t, int64_t>> sell; // (price, id), cheapest first
        std::set<std::pair<int64_t, int64_t>> buy;  // (-price, id), dearest first
    };

    // The common checks of a request with a request_id: the id (once), the rate. Fills `id`;
    // false when refused (answered).
    bool admit(Player& p, const Record& msg, TimePoint now, std::string& id);
    // admit, then what a new offer or order needs: a trader past the newcomer's gate, room for
    // another active listing.
    bool admit_posting(Player& p, const Record& msg, TimePoint now, std::string& id);
    // The message's backpack `slot_index` holds an item of another name.
    static bool slot_holds_another(const Player& p, const Record& msg, std::string_view name);
    void refuse(Player& p, const std::string& request_id, std::string_view error);
    void answer(Player& p, const std::string& request_id, Record data);
    // The request is acted on: it is never acted on again (the act writes it with its changes).
    void acted_on(const Player& p, const std::string& request_id, MarketChanges& ch);
    // Takes `qty` units worth `total` out of a listing (gone when none are left) and records
    // the trade, both in the act's changes.
    void fill(std::map<int64_t, MarketListing>::iterator it, int64_t qty, int64_t total, MarketChanges& ch);
    Record listing_record(const MarketListing& l) const;
    Record mine(const Player& p) const;
    void index(const MarketListing& l);
    void unindex(const MarketListing& l);
    int64_t now_s() const { return clock(); }
    // Hands units to a character in play: the backpack when they fit, else the bank.
    // Returns "inventory" or "bank".
    std::string deliver(Player& p, const std::string& name, int64_t qty);
    Player* online(int64_t character_id);
    void notify(Player& p, std::string_view kind, const std::string& message, Record payload);
    // A new offer or order of p, already paid for: listed, written, answered.
    void post(Player& p, const std::string& request_id, MarketListing l, MarketChanges ch);
    // What waits for p in the database, handed over in one act.
    void deliver_claims(Player& p);
    // What an act that was not written undoes besides the holdings (the ledger restores those),
    // step by step; all_of runs them last first.
    using Undo = std::vector<std::function<void()>>;
    static std::function<void()> all_of(Undo steps);
    // The request may come again.
    Undo undo_request(const Player& p, const std::string& request_id);
    // The listing back as it was, and when `traded` the trade its fill recorded gone.
    std::function<void()> undo_fill(const MarketListing& before, bool traded);
    void drop_listing(int64_t id);
    // Gives back what a listing holds (cancel, expiry); changes gains the rows to write.
    void give_back(const MarketListing& l, MarketChanges& changes, std::vector<Player*>& touched,
                   Record& claim_items, bool& used_bank);

    WorldState& _w;
    Ledger& _ledger;
    Inventory& _inventory;
    std::map<int64_t, MarketListing> _listings;
    std::map<std::string, Book, std::less<>> _books; // by item name
    std::unordered_map<int64_t, size_t> _active;     // listings per owner
    std::map<std::string, std::deque<MarketTrade>, std::less<>> _trades;
    std::unordered_set<std::string> _requests; // "character:request_id"
    std::unordered_map<int64_t, RateBudget> _rates;
    int64_t _next_id { 1 };
    int64_t _next_sweep { 0 };
};

} // namespace server::world
