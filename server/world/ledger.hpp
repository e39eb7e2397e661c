#pragma once
// The ledger of gold and items: what a character carries (gold, backpack, equipment), keeps
// in the bank, and what lies on the ground changes only by acts of the server. Every act
// writes the holdings of the characters it touched in one transaction and is answered after
// the commit. A client's save may rearrange its things (moves, splits, equipping, hotbar) but
// never create or destroy them: its rows are taken only when every item's total matches the
// ledger's, and its gold never.
//
// Acts are written in the order they are made, each on top of the ones before. When a write
// fails, its act and every act made after it that is not yet written are undone, the last
// first: the gold, rows and bank of everyone they touched go back to what the database holds
// (the last commit), each act's own undo puts back what else it changed (the market's book,
// the ground), and each is refused.

#include "server/world/ground_items.hpp"
#include "server/world/inventory.hpp"

#include <functional>
#include <map>
#include <optional>
#include <unordered_map>

namespace server::world {

// A whole number read from a message: `fallback` when the key is absent; nullopt when the
// value is not a whole number (a text, a fraction, NaN, beyond 64 bits).
std::optional<int64_t> whole_number(const Record& msg, std::string_view key, int64_t fallback);

class Ledger {
public:
    static constexpr int64_t MAX_GOLD = 999'999'999'999;

    Ledger(WorldState& w, Inventory& inventory, GroundItems& items)
        : _w(w)
        , _inventory(inventory)
        , _items(items)
        , _chain(std::make_shared<ActChain>()) {}

    // Entry: what the ledger last wrote for the character wins over an older database row
    // while a write of it is still under way.
    void on_enter(Player& p);
    // The character leaves: the ledger forgets it once its writes are done (the database then
    // holds it all).
    void on_leave(Player& p);
    // A save of a character in play: gold and rows as described above; `proposed` is changed
    // in place (its holdings become the world's to write).
    void check_save(Player& p, CharacterRecord& proposed);
    // After the world took a save: the arrangement is written when its rows changed.
    void after_save(Player& p);

    // The character's bank, read from storage at its first use.
    Bank& bank(Player& p);
    // An act the caller has made in memory: the records of `players` (their banks too when
    // with_bank), and with `undo` whatever else it changed. Their backpacks are numbered the
    // client's way (rows in order from 0), then their holdings and the market's changes are
    // written in one transaction; `then(first player, ok)` runs on the world's thread after
    // the commit, when the first player is still in play.
    void commit(const std::vector<Player*>& players, bool with_bank, std::function<void(Player&, bool)> then,
                MarketChanges market = {}, std::function<void()> undo = {});
    // Runs `then` on the world's thread once no write of market claims of the character (new
    // ones for it, its delivered ones taken away) is under way: at once when none is.
    void when_claims_written(int64_t character_id, std::function<void()> then);

    // The acts of a player's own hands on its things.
    void on_drop_item(Player& p, const Record& msg, TimePoint now);
    void on_pickup(Player& p, const Record& msg, TimePoint now);
    void on_use_item(Player& p, const Record& msg, TimePoint now);

    // Units of `name` in the backpack.
    static int64_t carried(const CharacterRecord& c, std::string_view name);
    // Where a removal starts, as the client walks its backpack for the same act: the market
    // and a quest take from the first rows, a bank deposit from the last.
    enum class From { First, Last };
    // Takes `qty` units of `name` out of the backpack, walking the rows from `from`. False,
    // and nothing taken, when it holds fewer.
    static bool take(CharacterRecord& c, std::string_view name, int64_t qty, From from);
    // Each item's units over the backpack and the equipment (the hotbar only points at them).
    static std::map<std::string, int64_t> totals(const CharacterRecord& c);

    // The item record the server hands out for `qty` units of a catalogue name (the
    // catalogue's, never a client's), or the given fallback record when the catalogue lacks it.
    Record item_record(std::string_view name, int64_t qty, const Record& fallback) const;

private:
    struct Entry {
        std::shared_ptr<const CharacterRecord> written; // as last handed to the store
        std::shared_ptr<const CharacterRecord> stored;  // as the database holds it (the last commit)
        Bank bank;
        std::shared_ptr<const Bank> stored_bank; // likewise, once the bank is read
        int pending { 0 };                       // writes not yet committed
        bool in_play { true };                   // false once the character left
    };
    // One act handed to the store and not yet answered.
    struct Act {
        std::vector<int64_t> ids;                                    // the characters it writes
        std::vector<std::shared_ptr<const CharacterRecord>> records; // what it writes of each
        std::vector<std::shared_ptr<const Bank>> banks;              // null: that bank untouched
        std::vector<int64_t> claims_of;                              // characters whose claims it writes
        std::function<void()> undo;
        bool undone { false };
    };
    Entry& entry(Player& p);
    // commit without numbering the backpacks (a save's arrangement is written as it came).
    void write(const std::vector<Player*>& players, bool with_bank, std::function<void(Player&, bool)> then,
               MarketChanges market, std::function<void()> undo);
    void finished(uint64_t act, uint64_t ticket, bool ok, const std::function<void(Player&, bool)>& then);
    // Undoes the act and every later one not yet answered, the last first.
    void roll_back(uint64_t from);
    // The character's gold, rows and bank as the database holds them.
    void restore(int64_t character_id);

    WorldState& _w;
    Inventory& _inventory;
    GroundItems& _items;
    // Characters in play, or still being written, by id.
    std::unordered_map<int64_t, Entry> _entries;
    std::map<uint64_t, Act> _acts; // by the order they were made
    uint64_t _next_act { 0 };
    std::shared_ptr<ActChain> _chain;
    std::unordered_map<int64_t, int> _claim_writes; // by character: writes of its claims under way
    std::unordered_map<int64_t, std::vector<std::function<void()>>> _claim_waiters;
    bool _rows_saved { false }; // the save just checked brought a new arrangement
};

} // namespace server::world
