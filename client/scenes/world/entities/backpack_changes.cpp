/*
 * Applies deliveries, removals and sales to the player's backpack record and gold. Additions build
 * a catalogue record and pass it to the player's own merge, while removals and sales edit the
 * backpack array in place and raise the inventory event themselves. Entries are matched by name,
 * and each quantity read from the backpack goes through one clamp, so counting and removing agree.
 */
#include "client/scenes/world/entities/backpack_changes.hpp"

#include "client/scenes/world/entities/player.hpp"
#include "client/services/events.hpp"
#include "client/services/game_data.hpp"
#include "client/services/services.hpp"
#include "engine/core/scene_tree.hpp"

#include <algorithm>
#include <vector>

namespace vandor {

namespace rec = engine::rec;
using engine::Record;

namespace {

// Quantities come from the server: kept within a range where sums and differences cannot overflow.
constexpr int64_t MAX_UNITS = int64_t(1) << 40;

// A negative quantity becomes 0 here, so it can never raise a total or the amount left to take.
int64_t units(int64_t n) { return std::clamp<int64_t>(n, 0, MAX_UNITS); }

int64_t quantity_of(const Record& entry) { return units(rec::i(entry, "quantity", 1)); }

bool has_name(const Record& entry, const std::string& name) {
    return entry.is_object() && rec::s(entry, "name") == name;
}

} // namespace

void set_player_gold(Player& player, int64_t gold) {
    player.player_gold = gold;
    events().player_gold_changed.emit(gold);
}

Record catalogue_item(const std::string& name) {
    const Record& found = game_data().item_by_name(name);
    // An empty record counts as not found; the name is set below in either case, so the merge
    // always gets a named item.
    Record item = found.is_object() && !found.empty() ? found : Record::object();
    item["name"] = name;
    return item;
}

void add_catalogue_item(Player& player, const std::string& name, int64_t qty) {
    if (name.empty() || qty <= 0) return;
    Record item = catalogue_item(name);
    item["quantity"] = units(qty);
    player._add_to_backpack(item);
}

void add_claim_items(Player& player, const Record& claim) {
    if (!claim.is_object()) return;
    for (const Record& entry : rec::list(claim, "items"))
        if (entry.is_object())
            add_catalogue_item(player, rec::s(entry, "name"), rec::i(entry, "quantity", 1));
}

void apply_market_delivery(Player& player, const Record& msg) {
    add_claim_items(player, rec::obj(msg, "claim"));
    // A reply without current_gold reads as -1 and leaves the gold alone; 0 is a real balance and
    // is set.
    if (const int64_t gold = rec::i(msg, "current_gold", -1); gold >= 0) set_player_gold(player, gold);
}

void remove_from_backpack_by_name(Player& player, const std::string& name, int64_t qty, WalkFrom from) {
    if (name.empty() || qty <= 0) return;
    Record& bag = player.backpack;
    int64_t left = units(qty);
    if (bag.is_array()) {
        // Indices of the name's entries in walking order; erasing from the back keeps the rest valid.
        std::vector<size_t> order;
        for (size_t i = 0; i < bag.size(); ++i)
            if (has_name(bag[i], name)) order.push_back(i);
        if (from == WalkFrom::Last) std::reverse(order.begin(), order.end());
        std::vector<size_t> gone;
        // With stacks of 5, 3 and 4 and 7 to take, First drops the 5 and lowers the 3 to 1; Last
        // drops the 4 and the 3.
        for (size_t i : order) {
            if (left <= 0) break;
            const int64_t have = quantity_of(bag[i]);
            if (have <= left) {
                left -= have;
                gone.push_back(i);
            } else {
                bag[i]["quantity"] = have - left;
                left = 0;
            }
        }
        // Walking from the last stack collects the indices in falling order, so they are sorted
        // before the erasing, which runs from the highest down.
        std::sort(gone.begin(), gone.end());
        for (size_t k = gone.size(); k > 0; --k)
            bag.erase(gone[k - 1]);
    }
    // Raised even when no entry matched; only an empty name or a count of 0 or less returns
    // without it.
    events().inventory_updated.emit();
}

int64_t backpack_count_of(const Player& player, const std::string& name) {
    if (name.empty()) return 0;
    int64_t n = 0;
    for (const Record& entry : player.backpack)
        if (has_name(entry, name)) n += quantity_of(entry);
    return n;
}

bool apply_confirmed_sale(Player& player, int64_t recorded_index, int64_t slot_index, const std::string& name,
                          int64_t qty, bool removed_all) {
    Record& bag = player.backpack;
    // Both indices may be stale or out of range, so each is checked for bounds and name before
    // use. The sign test comes first because the cast would turn a negative index into a huge one.
    const auto holds = [&](int64_t i) {
        return bag.is_array() && i >= 0 && uint64_t(i) < bag.size() && has_name(bag[size_t(i)], name);
    };
    int64_t index = holds(recorded_index) ? recorded_index : holds(slot_index) ? slot_index : -1;
    for (size_t i = 0; index < 0 && bag.is_array() && i < bag.size(); ++i)
        if (has_name(bag[i], name)) index = int64_t(i);
    if (index >= 0) {
        // Only this one entry pays: if it holds 3 and qty is 5 it is erased, and other stacks of
        // the name keep their units.
        const int64_t left = quantity_of(bag[size_t(index)]) - units(qty);
        if (removed_all || left <= 0)
            bag.erase(size_t(index));
        else
            bag[size_t(index)]["quantity"] = left;
    }
    events().inventory_updated.emit();
    return index >= 0;
}

bool is_handed_item(const Record& item) { return item.is_object() && !rec::s(item, "name").empty(); }

} // namespace vandor
