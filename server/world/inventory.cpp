#include "server/world/inventory.hpp"

#include "server/char_save.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace server::world {
namespace {

namespace rec = engine::rec;

constexpr std::array<std::string_view, 10> EQUIP_TYPES = { "weapon", "staff", "shield", "head", "chest",
                                                           "armor",  "legs",  "boots",  "ring", "amulet" };
constexpr std::array<std::string_view, 8> EQUIP_SLOTS = { "weapon", "shield", "head", "chest",
                                                          "legs",   "boots",  "ring", "amulet" };

bool is_equip_slot(std::string_view slot) {
    return std::find(EQUIP_SLOTS.begin(), EQUIP_SLOTS.end(), slot) != EQUIP_SLOTS.end();
}

int64_t item_quantity(const Record& item) {
    return std::clamp<int64_t>(rec::i(item, "quantity", 1), 1, save_limits::MAX_QUANTITY);
}

template <typename Fn> void each_equipped(const WorldContent& content, const CharacterRecord& c, Fn fn) {
    for (const InventoryRow& row : c.inventory)
        if (is_equip_slot(row.slot))
            if (const ItemInfo* info = content.item_by_name(row.item_name)) fn(row, info->config);
}

} // namespace

bool is_equipment_type(std::string_view type) {
    return std::find(EQUIP_TYPES.begin(), EQUIP_TYPES.end(), type) != EQUIP_TYPES.end();
}

int64_t skill_level(int64_t counter) {
    if (counter <= 0) return 0;
    return static_cast<int64_t>(std::sqrt(static_cast<double>(counter) / 50.0));
}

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

int64_t Inventory::hp_bonus(const CharacterRecord& c) const {
    int64_t sum = 0;
    each_equipped(*_w.content, c,
                  [&](const InventoryRow&, const vandor::ItemConfig& it) { sum += it.hp_bonus; });
    return sum;
}

int64_t Inventory::mp_bonus(const CharacterRecord& c) const {
    int64_t sum = 0;
    each_equipped(*_w.content, c,
                  [&](const InventoryRow&, const vandor::ItemConfig& it) { sum += it.mp_bonus; });
    return sum;
}

Record Inventory::equip_stats(const CharacterRecord& c) const {
    int64_t armor = 0, block_base = 0, weapon_dmg = 0, damage_bonus = 0, crit_bonus = 0, hp = 0, mp = 0,
            hp_regen = 0, mp_regen = 0, fire = 0;
    each_equipped(*_w.content, c, [&](const InventoryRow& row, const vandor::ItemConfig& it) {
        armor += it.armor;
        block_base += it.block;
        if (row.slot == "weapon") weapon_dmg += it.damage;
        damage_bonus += it.damage_bonus;
        crit_bonus += it.crit_bonus;
        hp += it.hp_bonus;
        mp += it.mp_bonus;
        hp_regen += it.hp_regen;
        mp_regen += it.mp_regen;
        fire += it.fire_resist;
    });
    const int64_t block = static_cast<int64_t>(
        static_cast<double>(block_base) * (1.0 + 0.05 * static_cast<double>(skill_level(c.shielding_skill))));
    Record resists = Record::object();
    if (fire > 0) resists["fire"] = fire;
    return Record {
        { "type", "equip_stats_update" }, { "armor", armor },           { "block", block },
        { "block_base", block_base },     { "weapon_dmg", weapon_dmg }, { "damage_bonus", damage_bonus },
        { "crit_bonus", crit_bonus },     { "hp_bonus", hp },           { "mp_bonus", mp },
        { "hp_regen", hp_regen },         { "mp_regen", mp_regen },     { "resists", std::move(resists) }
    };
}

void Inventory::compute(Player& p) const {
    const ClassInfo* cls = _w.classes.find(p.record.class_key);
    const int64_t level = std::max<int64_t>(1, p.record.level);
    p.max_hp = std::max<int64_t>(1, (cls ? cls->max_hp(level) : std::max<int64_t>(1, p.record.hp)) +
                                        hp_bonus(p.record));
    p.max_mp = std::max<int64_t>(0, (cls ? cls->max_mp(level) : std::max<int64_t>(0, p.record.mp)) +
                                        mp_bonus(p.record));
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
    return weight_tenths(p.record) + each * item_quantity(item) <= p.capacity * 10;
}

bool Inventory::grant(Player& p, const Record& item) {
    const std::string name = rec::s(item, "name");
    if (name.empty()) return false;
    const int64_t qty = item_quantity(item);
    auto& rows = p.record.inventory;
    if (!is_equipment_type(rec::s(item, "type", "misc"))) {
        for (InventoryRow& row : rows)
            if (row.slot == "backpack" && row.item_name == name) {
                row.quantity = std::min<int64_t>(save_limits::MAX_QUANTITY, row.quantity + qty);
                return true;
            }
    }
    if (rows.size() >= MAX_ROWS) return false;
    std::vector<bool> used(save_limits::MAX_BACKPACK_INDEX + 1, false);
    for (const InventoryRow& row : rows)
        if (row.slot == "backpack" && row.slot_index >= 0 &&
            row.slot_index <= save_limits::MAX_BACKPACK_INDEX)
            used[static_cast<size_t>(row.slot_index)] = true;
    auto free_index = std::find(used.begin(), used.end(), false);
    if (free_index == used.end()) return false;
    InventoryRow row;
    row.slot = "backpack";
    row.slot_index = static_cast<int>(free_index - used.begin());
    row.item_name = name;
    row.quantity = qty;
    row.item_data = item;
    rows.push_back(std::move(row));
    return true;
}

void Inventory::on_use_item(Player& p, const Record& msg, TimePoint now) {
    const std::string name = rec::s(msg, "item_name");
    if (name.empty() || name.size() > save_limits::MAX_ITEM_NAME)
        return _w.refuse(p, "use_item", "bad item name");
    if (now < p.item_ready_at) return _w.refuse(p, "use_item", "item used too soon");
    auto& rows = p.record.inventory;
    auto row = std::find_if(rows.begin(), rows.end(), [&](const InventoryRow& r) {
        return r.slot == "backpack" && r.item_name == name;
    });
    if (row == rows.end()) return _w.refuse(p, "use_item", "item not carried");
    const ItemInfo* info = _w.content->item_by_name(name);
    const int64_t heal = info ? std::max(0, info->config.heal) : 0;
    const int64_t mana = info ? std::max(0, info->config.mana) : 0;
    if (heal == 0 && mana == 0) return _w.refuse(p, "use_item", "item cannot be used");

    p.item_ready_at = now + std::chrono::duration_cast<WorldClock::duration>(ITEM_COOLDOWN);
    p.hp = std::min(p.max_hp, p.hp + heal);
    p.mp = std::min(p.max_mp, p.mp + mana);
    p.record.hp = p.hp;
    p.record.mp = p.mp;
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
}

void Inventory::on_hp_update(Player& p, const Record& msg, TimePoint) {
    // The client's own report after a heal it applied itself; the combat system will check
    // these against what the server has seen happen. Until then it is only kept in range.
    if (rec::has(msg, "hp")) p.hp = std::clamp<int64_t>(rec::i(msg, "hp", p.hp), 0, p.max_hp);
    if (rec::has(msg, "mp")) p.mp = std::clamp<int64_t>(rec::i(msg, "mp", p.mp), 0, p.max_mp);
    p.record.hp = std::max<int64_t>(1, p.hp);
    p.record.mp = p.mp;
}

} // namespace server::world
