/*
 * Applies the item actions to a player's backpack and equipment, which are loose records. An
 * action checks its index or slot first, and those that need an item's stats complete the entry
 * from the game data, then change the player and tell the log and the event listeners. use and
 * discard also send a message to the server. Bonuses are added to and taken from the stored maxima
 * instead of being computed afresh, so each equip must be matched by one removal with the same
 * numbers.
 */
#include "client/scenes/world/entities/item_rules.hpp"

#include "client/net/trade_messages.hpp"
#include "client/scenes/world/entities/player.hpp"
#include "client/services/battle_log.hpp"
#include "client/services/events.hpp"
#include "client/services/game_data.hpp"
#include "client/services/network_manager.hpp"
#include "client/services/services.hpp"
#include "common/content_records.hpp"
#include "engine/ui/rich_text_label.hpp"

#include <algorithm>
#include <climits>
#include <fmt/printf.h>
#include <string_view>

namespace vandor {

namespace rec = engine::rec;
using engine::Record;
using engine::RichTextLabel;

namespace {

// Brings a 64-bit result into the int range by stopping at the nearest limit instead of wrapping.
int saturate(int64_t v) { return int(std::clamp<int64_t>(v, INT_MIN, INT_MAX)); }

// Whole-number stats of a record.
int64_t stat(const Record& r, std::string_view key) { return rec::i(r, key, 0); }

// Escaped because the log text is rich text: brackets in an item's name must not act as markup.
std::string shown_name(const Record& r, std::string_view fallback) {
    const std::string n = rec::s(r, "name");
    return RichTextLabel::escape(n.empty() ? fallback : std::string_view(n));
}

bool valid_index(const Player& player, int64_t idx) {
    return player.backpack.is_array() && idx >= 0 && uint64_t(idx) < player.backpack.size();
}

void raise_vitals(Player& player) {
    Events& ev = events();
    ev.player_health_changed.emit(player.player_hp, player.player_max_hp);
    ev.player_mana_changed.emit(player.player_mp, player.player_max_mp);
    ev.inventory_updated.emit();
}

// The worn piece's bonuses leave the maxima (its own stored record, not completed).
void take_off_bonuses(Player& player, const Record& piece) {
    // A maximum of 10 less a bonus of 15 gives 1, not -5: health keeps at least 1, mana at least
    // 0.
    player.player_max_hp = std::max(1, saturate(int64_t(player.player_max_hp) - stat(piece, "hp_bonus")));
    player.player_max_mp = std::max(0, saturate(int64_t(player.player_max_mp) - stat(piece, "mp_bonus")));
}

// An emptied slot holds an empty object, so being an object is not enough to count as a worn
// piece.
bool is_filled(const Record& piece) { return piece.is_object() && !piece.empty(); }

} // namespace

// The entry's own values win over the game data. An entry with hp_bonus 5 over a base with
// hp_bonus 3 and level_req 10 gives hp_bonus 5 and level_req 10. An entry with no name or an
// unknown one comes back unchanged.
Record ItemRulebook::item_full_data(const Record& item) {
    const std::string name = rec::s(item, "name");
    if (name.empty()) return item;
    const Record& base = game_data().item_by_name(name);
    if (!base.is_object() || base.empty()) return item;
    Record full = base;
    if (item.is_object())
        for (const auto& [key, value] : item.items())
            full[key] = value;
    return full;
}

std::string ItemRulebook::slot_of_type(const std::string& type) { return ItemConfig::slot_of_type(type); }

bool ItemRulebook::is_equippable(const Record& item) { return !slot_of_type(rec::s(item, "type")).empty(); }

// The entry's own fields are tried first; the game data is looked up only when they do not settle
// it.
bool ItemRulebook::is_usable(const Record& item) {
    if (rec::s(item, "type") == "potion" || rec::b(item, "usable")) return true;
    if (stat(item, "heal") > 0 || stat(item, "mana") > 0) return true;
    const Record full = item_full_data(item);
    return stat(full, "heal") > 0 || stat(full, "mana") > 0;
}

// All refusals come before the first change, so a refused item leaves backpack, equipment and
// maxima as they were.
void ItemRulebook::equip(Player& player, int64_t idx) {
    if (!valid_index(player, idx)) return;
    const Record full = item_full_data(player.backpack[size_t(idx)]);
    const std::string slot = slot_of_type(rec::s(full, "type"));
    if (slot.empty()) return battle_log(fmt::sprintf("Não pode equipar: %s", shown_name(full, "item")));
    const int64_t level_req = stat(full, "level_req");
    if (level_req > 0 && player.player_level < level_req)
        return battle_log(
            fmt::sprintf("Nível %d necessário para equipar %s.", level_req, shown_name(full, "item")));
    const std::string& cls = player.player_class;
    const std::string subtype = rec::s(full, "subtype");
    if (rec::s(full, "type") == "staff" && cls != "sorcerer")
        return battle_log("Apenas Magos podem usar cajados.");
    if (subtype == "melee" && cls != "knight")
        return battle_log("Apenas Gladiadoras podem usar armas corpo-a-corpo.");
    if (subtype == "ranged" && cls != "paladin")
        return battle_log("Apenas Arqueiros podem usar armas à distância.");

    if (!player.equipment.is_object()) player.equipment = Record::object();
    const Record old = rec::obj(player.equipment, slot);
    if (is_filled(old)) {
        take_off_bonuses(player, old);
        // The old piece goes to the end, so idx still points at the new one until it is erased
        // below: with A, B and idx 0, the backpack becomes A, B, old and then B, old.
        player.backpack.push_back(old);
    }
    player.player_max_hp = saturate(int64_t(player.player_max_hp) + stat(full, "hp_bonus"));
    player.player_max_mp = saturate(int64_t(player.player_max_mp) + stat(full, "mp_bonus"));
    // The completed record is stored, so taking the piece off later subtracts the very bonuses
    // added here. With a maximum of 100, an old bonus of 20 and a new one of 30, the result is
    // 110.
    player.equipment[slot] = full;
    player.backpack.erase(size_t(idx));
    battle_log(fmt::sprintf("Equipou: %s", shown_name(full, "item")));
    raise_vitals(player);
}

void ItemRulebook::unequip(Player& player, const std::string& slot_key) {
    if (!player.equipment.is_object()) return;
    const Record piece = rec::obj(player.equipment, slot_key);
    if (!is_filled(piece)) return;
    take_off_bonuses(player, piece);
    player.backpack.push_back(piece);
    player.equipment[slot_key] = Record::object();
    battle_log(fmt::sprintf("Desequipou: %s", shown_name(piece, "?")));
    raise_vitals(player);
}

// Only asks the server: health, mana and the backpack stay untouched here. The cooldown starts
// with the request, not with an answer, so a second use cannot be sent meanwhile.
void ItemRulebook::use(Player& player, int64_t idx) {
    if (!valid_index(player, idx)) return;
    const Record full = item_full_data(player.backpack[size_t(idx)]);
    if (stat(full, "heal") == 0 && stat(full, "mana") == 0) return;
    if (player._potion_cooldown > 0)
        return battle_log(fmt::sprintf("Aguarde %.1fs para usar outra poção.", player._potion_cooldown));
    const std::string name = rec::s(full, "name");
    if (name.empty()) return;
    net().send(msg::player_use_item(name));
    player._potion_cooldown = POTION_COOLDOWN;
}

void ItemRulebook::discard(Player& player, int64_t idx) {
    if (!valid_index(player, idx)) return;
    // A copy, since the log line and the message need the entry, the message after the erase. The
    // index sent is the one from before the removal.
    const Record entry = player.backpack[size_t(idx)];
    battle_log(fmt::sprintf("Descartou: %s", shown_name(entry, "?")));
    player.backpack.erase(size_t(idx));
    events().inventory_updated.emit();
    net().send(msg::drop_item(int(idx), rec::s(entry, "name"), entry));
}

int64_t ItemRulebook::saturating_mul(int64_t a, int64_t b) {
    int64_t out = 0;
    if (!__builtin_mul_overflow(a, b, &out)) return out;
    // An overflowing product has no zero factor, so the signs alone tell which limit it passed.
    return (a < 0) != (b < 0) ? INT64_MIN : INT64_MAX;
}

int64_t ItemRulebook::saturating_add(int64_t a, int64_t b) {
    int64_t out = 0;
    if (!__builtin_add_overflow(a, b, &out)) return out;
    // A sum overflows only when both terms have the same sign, so the sign of a is enough.
    return a < 0 ? INT64_MIN : INT64_MAX;
}

// Guards an index kept over time: after an erase, later entries move down and idx may hold another
// item. The whole record is compared, so two identical entries are not told apart.
bool ItemRulebook::entry_still_at(const Player& player, int64_t idx, const Record& entry) {
    return valid_index(player, idx) && player.backpack[size_t(idx)] == entry;
}

} // namespace vandor
