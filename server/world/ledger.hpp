#pragma once
// The ledger of gold and items: what a character carries (gold, backpack, equipment), keeps
// in the bank, and what lies on the ground changes only by acts of the server. Every act
// writes the holdings of the characters it touched in one transaction and is answered after
// the commit. A client's save may rearrange its things (moves, splits, equipping, hotbar) but
// never create or destroy them: its rows are taken only when every item's total matches the
// ledger's, and its gold never.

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
        , _items(items) {}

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
    // Writes the holdings of `players` (their banks too when with_bank) in one transaction;
    // then `then(first player, ok)` runs on the world's thread after the commit, when the
    // first player is still in play.
    void commit(const std::vector<Player*>& players, bool with_bank, std::function<void(Player&, bool)> then,
                MarketChanges market = {});

    void on_drop_item(Player& p, const Record& msg, TimePoint now);

    // Units of `name` in the backpack.
    static int64_t carried(const CharacterRecord& c, std::string_view name);
    // Takes `qty` units of `name` out of the backpack, from the last rows to the first (the
    // client's own order). False, and nothing taken, when it holds fewer.
    static bool take(CharacterRecord& c, std::string_view name, int64_t qty);
    // Each item's units over the backpack and the equipment (the hotbar only points at them).
    static std::map<std::string, int64_t> totals(const CharacterRecord& c);

    // The item record the server hands out for `qty` units of a catalogue name (the
    // catalogue's, never a client's), or the given fallback record when the catalogue lacks it.
    Record item_record(std::string_view name, int64_t qty, const Record& fallback) const;

private:
    struct Entry {
        std::shared_ptr<const CharacterRecord> written; // as last handed to the store
        Bank bank;
        int pending { 0 };    // writes not yet committed
        bool in_play { true }; // false once the character left
    };
    Entry& entry(Player& p);

    WorldState& _w;
    Inventory& _inventory;
    GroundItems& _items;
    // Characters with a ledger act since they entered (or still being written), by id.
    std::unordered_map<int64_t, Entry> _entries;
    bool _rows_saved { false }; // the save just checked brought a new arrangement
};

} // namespace server::world
