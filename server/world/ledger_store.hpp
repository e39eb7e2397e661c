#pragma once
// What the ledger of gold and items needs of storage: each act of the ledger (a purchase, a
// deposit, a trade) writes the holdings of every character it touched in one transaction,
// and its answer goes out only after that commit. The bank is read once per character.

#include "server/character_record.hpp"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace server::world {

// A character's bank: gold and the stacks kept there (slot "bank", slot_index its place).
struct Bank {
    bool loaded { false };
    int64_t gold { 0 };
    std::vector<InventoryRow> items;
};

// One character's part of a ledger act.
struct Holdings {
    CharacterRecord character;                     // gold, inventory and the rest as the world holds them
    std::shared_ptr<const CharacterRecord> before; // as last written (only changed rows are written)
    std::shared_ptr<const Bank> bank;              // null: the bank is not touched
};

// The market's rows: offers and orders, trades (for the averages), what waits for an
// offline character (gold, goods, the notices) and the request ids already acted on.
struct MarketListing {
    int64_t id { 0 };
    std::string side; // "sell" or "buy"
    int64_t owner { 0 };
    std::string owner_name;
    std::string item_name;
    int64_t quantity { 0 };
    int64_t price { 0 };      // gold per unit
    int64_t expires_at { 0 }; // unix seconds
};
struct MarketTrade {
    std::string item_name;
    int64_t price { 0 };
    int64_t quantity { 0 };
    int64_t at { 0 }; // unix seconds
};
struct MarketClaim {
    int64_t character_id { 0 };
    int64_t gold { 0 };
    std::vector<std::pair<std::string, int64_t>> items;
    std::string message;
    int64_t id { 0 }; // its row, once stored
};
struct MarketChanges {
    std::vector<MarketListing> upsert;
    std::vector<int64_t> remove;
    std::vector<MarketTrade> trades;
    std::vector<MarketClaim> claims;
    std::vector<std::pair<int64_t, int64_t>> claims_taken; // (character, claim id) delivered
    std::vector<std::pair<int64_t, std::string>> requests;
    bool empty() const {
        return upsert.empty() && remove.empty() && trades.empty() && claims.empty() && claims_taken.empty() &&
               requests.empty();
    }
};
struct MarketSnapshot {
    std::vector<MarketListing> listings;
    std::vector<MarketTrade> trades; // of the last seven days
    std::vector<std::pair<int64_t, std::string>> requests;
};

// The acts are written in the order they were made, each on top of the ones before it: once
// one fails, none after it may be written either (the world undoes them all). The acts of one
// such run share this flag; the store sets it at the first failure and fails every act that
// finds it set.
struct ActChain {
    std::atomic<bool> broken { false };
};

class LedgerStore {
public:
    virtual ~LedgerStore() = default;
    // Writes every part and the market's changes in one transaction; done(ok) runs after the
    // commit, on any thread. Refused (and the chain broken) when the chain is broken already.
    virtual void write_act(std::vector<Holdings> /*parts*/, MarketChanges /*market*/,
                           std::shared_ptr<ActChain> chain, std::function<void(bool)> done) {
        done(!chain || !chain->broken);
    }
    virtual MarketSnapshot load_market() { return {}; }
    virtual std::vector<MarketClaim> load_claims(int64_t /*character_id*/) { return {}; }
    virtual Bank load_bank(int64_t /*character_id*/) { return Bank { true, 0, {} }; }
    virtual void add_bug_report(int64_t /*character_id*/, std::string /*text*/) {}
};

} // namespace server::world
