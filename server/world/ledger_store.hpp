#pragma once
// What the ledger of gold and items needs of storage: each act of the ledger (a purchase, a
// deposit, a trade) writes the holdings of every character it touched in one transaction,
// and its answer goes out only after that commit. The bank is read once per character.

#include "server/character_record.hpp"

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

class LedgerStore {
public:
    virtual ~LedgerStore() = default;
    // Writes every part in one transaction; done(ok) runs after the commit, on any thread.
    virtual void write_holdings(std::vector<Holdings> /*parts*/, std::function<void(bool)> done) {
        done(true);
    }
    virtual Bank load_bank(int64_t /*character_id*/) { return Bank { true, 0, {} }; }
    virtual void add_bug_report(int64_t /*character_id*/, std::string /*text*/) {}
};

} // namespace server::world
