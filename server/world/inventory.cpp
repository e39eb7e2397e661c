/*
 * Works out what a character carries and wears from its inventory rows, and changes those rows
 * when items are gained, used or lost. Weights, bonuses and healing are looked up in the catalogue
 * by the row's item name, not read from its item_data, and a name the catalogue lacks adds
 * nothing. compute puts the results on the player and announce sends what differs from the last
 * message, so after a change of rows compute has to run before announce.
 */
#include "server/world/inventory.hpp"

#include "common/combat_rules.hpp"
#include "server/char_save.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace server::world {
namespace {

namespace rec = engine::rec;

// Item types, as opposed to the slots below: staff and armor are types without a slot of that
// name, so one list cannot stand in for the other.
constexpr std::array<std::string_view, 10> EQUIP_TYPES = { "weapon", "staff", "shield", "head", "chest",
                                                           "armor",  "legs",  "boots",  "ring", "amulet" };
constexpr std::array<std::string_view, 8> EQUIP_SLOTS = { "weapon", "shield", "head", "chest",
                                                          "legs",   "boots",  "ring", "amulet" };

bool is_equip_slot(std::string_view slot) {
    return std::find(EQUIP_SLOTS.begin(), EQUIP_SLOTS.end(), slot) != EQUIP_SLOTS.end();
}

// A missing quantity means 1, and 0 or less is raised to 1, so a record cannot lower the weight or
// shrink a stack.
int64_t item_quantity(const Record& item) {
    return std::clamp<int64_t>(rec::i(item, "quantity", 1), 1, save_limits::MAX_QUANTITY);
}

template <typename Fn> void each_equipped(const WorldContent& content, const CharacterRecord& c, Fn fn) {
    for (const InventoryRow& row : c.inventory)
        if (is_equip_slot(row.slot))
            if (const ItemInfo* info = content.item_by_name(row.item_name)) fn(row, info->config);
}

} // namespace

Record catalogue_item(const ItemInfo& info, int64_t quantity) {
    Record item = info.record;
    item["item_id"] = info.id;
    if (quantity > 0) item["quantity"] = quantity;
    return item;
}

bool is_equipment_type(std::string_view type) {
    return std::find(EQUIP_TYPES.begin(), EQUIP_TYPES.end(), type) != EQUIP_TYPES.end();
}

// Weights are summed as whole tenths, so the total gathers no floating-point drift. Rounding is
// per piece: 0.25 gives 2.5, rounds to 3, and a stack of four counts 12 tenths. A worn item counts
// once, whatever quantity its row has.
int64_t Inventory::weight_tenths(const CharacterRecord& c) const {
    int64_t total = 0;
    for (const InventoryRow& row : c.inventory) {
        if (row.slot != "backpack" && !is_equip_slot(row.slot)) continue; // the hotbar only points at items
        const ItemInfo* info = _w.content->item_by_name(row.item_name);
        if (!info) continue;
        const int64_t each = std::llround(std::max(0.0, info->config.weight) * 10.0);
        total += each * (row.slot == "backpack" ? std::max<int64_t>(1, row.quantity) : 1);
    }
    return total;
}

EquipTotals Inventory::totals(const CharacterRecord& c) const {
    EquipTotals t;
    each_equipped(*_w.content, c, [&](const InventoryRow& row, const vandor::ItemConfig& it) {
        t.armor += it.armor;
        t.block_base += it.block;
        // Damage and range come from the weapon slot alone, while armour, block and the bonuses
        // add up over all worn items.
        if (row.slot == "weapon") {
            t.weapon_damage += it.damage;
            t.weapon_range = it.weapon_range;
        }
        if (row.slot == "shield") t.shield = true;
        t.damage_bonus += it.damage_bonus;
        t.crit_bonus += it.crit_bonus;
        t.hp_bonus += it.hp_bonus;
        t.mp_bonus += it.mp_bonus;
        t.hp_regen += it.hp_regen;
        t.mp_regen += it.mp_regen;
        t.fire_resist += it.fire_resist;
    });
    // Shielding adds 5 % of the base per skill level and the fraction is cut: a base of 7 at level
    // 3 gives 8.05, so 8.
    t.block = static_cast<int64_t>(
        static_cast<double>(t.block_base) *
        (1.0 + 0.05 * static_cast<double>(vandor::combat::skill_level(c.shielding_skill))));
    return t;
}

Record Inventory::equip_stats(const CharacterRecord& c) const {
    const EquipTotals t = totals(c);
    Record resists = Record::object();
    if (t.fire_resist > 0) resists["fire"] = t.fire_resist;
    return Record { { "type", "equip_stats_update" },
                    { "armor", t.armor },
                    { "block", t.block },
                    { "block_base", t.block_base },
                    { "weapon_dmg", t.weapon_damage },
                    { "damage_bonus", t.damage_bonus },
                    { "crit_bonus", t.crit_bonus },
                    { "hp_bonus", t.hp_bonus },
                    { "mp_bonus", t.mp_bonus },
                    { "hp_regen", t.hp_regen },
                    { "mp_regen", t.mp_regen },
                    { "resists", std::move(resists) } };
}

// The maxima are set before the current points are clamped to them, so losing an item with
// hp_bonus can lower hp at once. Without a known class the record's own points serve as the base
// maximum, and the capacity is 0, which can_carry reads as no limit. The weight is cut to whole
// units: 129 tenths become 12.
void Inventory::compute(Player& p) const {
    const ClassInfo* cls = _w.classes.find(p.record.class_key);
    const int64_t level = std::max<int64_t>(1, p.record.level);
    const EquipTotals t = totals(p.record);
    p.max_hp =
        std::max<int64_t>(1, (cls ? cls->max_hp(level) : std::max<int64_t>(1, p.record.hp)) + t.hp_bonus);
    p.max_mp =
        std::max<int64_t>(0, (cls ? cls->max_mp(level) : std::max<int64_t>(0, p.record.mp)) + t.mp_bonus);
    p.hp = std::clamp<int64_t>(p.hp, 0, p.max_hp);
    p.mp = std::clamp<int64_t>(p.mp, 0, p.max_mp);
    p.capacity = cls ? cls->max_capacity(level) : 0;
    p.weight = weight_tenths(p.record) / 10;
}

void Inventory::announce(Player& p, bool force) {
    if (force || p.weight != p.sent_weight || p.capacity != p.sent_capacity) {
        p.sent_weight = p.weight;
        p.sent_capacity = p.capacity;
        _w.send(p, Record { { "type", "inventory_weight" }, { "current", p.weight }, { "max", p.capacity } });
    }
    Record stats = equip_stats(p.record);
    if (force || stats != p.equip_stats) {
        _w.send(p, stats);
        p.equip_stats = std::move(stats);
    }
}

bool Inventory::can_carry(const Player& p, const Record& item) const {
    if (p.capacity <= 0) return true; // a class without a limit
    const ItemInfo* info = _w.content->item_by_name(rec::s(item, "name"));
    const int64_t each = info ? std::llround(std::max(0.0, info->config.weight) * 10.0) : 0;
    // Compared in tenths because p.weight has lost its fraction: with a capacity of 100 and 995
    // tenths carried, a piece of 0.6 makes 1001 and is refused, though p.weight says 99. Exactly
    // 1000 still passes.
    return weight_tenths(p.record) + each * item_quantity(item) <= p.capacity * 10;
}

// Equipment gets a row of its own; other items join the first backpack row of the same name, whose
// item_data keeps its old quantity until number_backpack runs again. The weight on p is not
// updated here.
bool Inventory::grant(Player& p, const Record& item) {
    const std::string name = rec::s(item, "name");
    if (name.empty()) return false;
    const int64_t qty = item_quantity(item);
    auto& rows = p.record.inventory;
    number_backpack(p.record); // "first" and "after the last" as the client counts them
    if (!is_equipment_type(rec::s(item, "type", "misc"))) {
        for (InventoryRow& row : rows)
            if (row.slot == "backpack" && row.item_name == name) {
                row.quantity = std::min<int64_t>(save_limits::MAX_QUANTITY, row.quantity + qty);
                return true;
            }
    }
    if (rows.size() >= MAX_ROWS) return false;
    // The backpack has just been numbered from 0 without gaps, so the count of its rows is the
    // next free index: four rows hold 0 to 3 and the new one gets 4.
    const auto next =
        std::count_if(rows.begin(), rows.end(), [](const InventoryRow& r) { return r.slot == "backpack"; });
    if (next > save_limits::MAX_BACKPACK_INDEX) return false;
    InventoryRow row;
    row.slot = "backpack";
    row.slot_index = static_cast<int>(next);
    row.item_name = name;
    row.quantity = qty;
    row.item_data = item;
    rows.push_back(std::move(row));
    return true;
}

// The sorted rows go back into the places that backpack rows held before, so equipment and hotbar
// rows do not move. Indices 5, 2, 2 are sorted to 2, 2, 5 and numbered 0, 1, 2; the stable sort
// keeps the two equal ones in their order.
void Inventory::number_backpack(CharacterRecord& c) {
    std::vector<size_t> at; // where the backpack rows stand among the others
    std::vector<InventoryRow> bag;
    for (size_t i = 0; i < c.inventory.size(); ++i)
        if (c.inventory[i].slot == "backpack") {
            at.push_back(i);
            bag.push_back(std::move(c.inventory[i]));
        }
    std::stable_sort(bag.begin(), bag.end(), [](const InventoryRow& a, const InventoryRow& b) {
        return a.slot_index < b.slot_index;
    });
    for (size_t k = 0; k < bag.size(); ++k) {
        bag[k].slot_index = static_cast<int>(k);
        Record& data = bag[k].item_data;
        const int64_t qty = std::max<int64_t>(1, bag[k].quantity);
        // A single item without a quantity field stays without one; a field already there is
        // brought in line with the row.
        if (data.is_object() && (data.contains("quantity") || qty != 1)) data["quantity"] = qty;
        c.inventory[at[k]] = std::move(bag[k]);
    }
}

// Empties the backpack, and the worn slots too when equipment is set; hotbar rows stay. Weight and
// maxima on p keep their old values until compute runs.
std::vector<Record> Inventory::take_all(Player& p, bool equipment) {
    std::vector<Record> out;
    auto& rows = p.record.inventory;
    for (auto it = rows.begin(); it != rows.end();) {
        const bool backpack = it->slot == "backpack";
        if (!backpack && !(equipment && is_equip_slot(it->slot))) {
            ++it;
            continue;
        }
        // The catalogue's entry where there is one: a record's own numbers are never handed on.
        if (const ItemInfo* info = _w.content->item_by_name(it->item_name))
            out.push_back(catalogue_item(*info, backpack && it->quantity > 1 ? it->quantity : 0));
        it = rows.erase(it);
    }
    return out;
}

bool Inventory::on_use_item(Player& p, const Record& msg, TimePoint now) {
    const std::string name = rec::s(msg, "item_name");
    auto refuse = [&](std::string_view why) {
        _w.refuse(p, "use_item", why);
        return false;
    };
    if (name.empty() || name.size() > save_limits::MAX_ITEM_NAME) return refuse("bad item name");
    if (now < p.item_ready_at) return refuse("item used too soon");
    auto& rows = p.record.inventory;
    auto row = std::find_if(rows.begin(), rows.end(), [&](const InventoryRow& r) {
        return r.slot == "backpack" && r.item_name == name;
    });
    if (row == rows.end()) return refuse("item not carried");
    const ItemInfo* info = _w.content->item_by_name(name);
    const int64_t heal = info ? std::max(0, info->config.heal) : 0;
    const int64_t mana = info ? std::max(0, info->config.mana) : 0;
    if (heal == 0 && mana == 0) return refuse("item cannot be used");

    // The cooldown starts after the last check, so a refused use does not cost one.
    p.item_ready_at = now + std::chrono::duration_cast<WorldClock::duration>(ITEM_COOLDOWN);
    p.hp = std::min(p.max_hp, p.hp + heal);
    p.mp = std::min(p.max_mp, p.mp + mana);
    p.record.hp = p.hp;
    p.record.mp = p.mp;
    // Worked out before erase, which invalidates row. A stored quantity of 0 or 1 ends the row.
    const int64_t remaining = std::max<int64_t>(0, row->quantity - 1);
    if (remaining == 0)
        rows.erase(row);
    else
        row->quantity = remaining;
    _w.send(p, Record { { "type", "item_consumed" }, { "item_name", name }, { "remaining", remaining } });
    _w.send(p, Record { { "type", "hp_correction" },
                        { "id", p.id },
                        { "hp", p.hp },
                        { "max_hp", p.max_hp },
                        { "mp", p.mp },
                        { "max_mp", p.max_mp } });
    refresh(p, false);
    return true;
}

} // namespace server::world
