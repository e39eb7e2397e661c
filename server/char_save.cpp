/*
 * Copies a client's save message into the stored character field by field and counts what it turns
 * down. Small readers return an empty optional for a missing or mistyped value, which leaves the
 * stored one in place. Numbers out of range are mostly clamped, while identifiers and places out
 * of range are refused. Lists are built aside and then replace the stored list whole, so an empty
 * list clears it and a value that is not a list changes nothing.
 */
#include "server/char_save.hpp"

#include "common/tile_rules.hpp"
#include "server/character_record.hpp"
#include "server/class_table.hpp"
#include "server/name_rules.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>

namespace server {
namespace {

using engine::Record;
using namespace save_limits;

constexpr std::array<const char*, 8> EQUIPMENT_SLOTS = { "weapon", "shield", "head", "chest",
                                                         "legs",   "boots",  "ring", "amulet" };

bool is_equipment_slot(const std::string& s) {
    return std::find_if(EQUIPMENT_SLOTS.begin(), EQUIPMENT_SLOTS.end(),
                        [&](const char* e) { return s == e; }) != EQUIPMENT_SLOTS.end();
}

// A whole number under the key, or nothing when the key is missing or not a number.
std::optional<int64_t> whole(const Record& msg, const char* key) {
    auto it = msg.find(key);
    if (it == msg.end() || !it->is_number()) return std::nullopt;
    // NaN and infinity have no whole value, so they count as not a number.
    if (it->is_number_float() && !std::isfinite(it->get<double>())) return std::nullopt;
    return engine::rec::as_i(*it);
}

std::optional<std::string> text(const Record& msg, const char* key) {
    auto it = msg.find(key);
    if (it == msg.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

// Returns nothing for a row that breaks a rule, and the caller drops that row alone. A bad index
// is refused rather than clamped, since clamping could put the item in another row's place.
std::optional<InventoryRow> read_row(const Record& v) {
    if (!v.is_object()) return std::nullopt;
    InventoryRow row;
    row.slot = engine::rec::s(v, "slot");
    const bool backpack = row.slot == "backpack";
    const bool hotbar = row.slot == "hotbar";
    if (!backpack && !hotbar && !is_equipment_slot(row.slot)) return std::nullopt;

    int64_t index = engine::rec::i(v, "slot_index", 0);
    if (backpack) {
        if (index < 0 || index > MAX_BACKPACK_INDEX) return std::nullopt;
    } else if (hotbar) {
        if (index < 0 || index >= HOTBAR_SLOTS) return std::nullopt;
    } else {
        // Equipment slots hold one item each. Forcing the index to 0 makes two "weapon" rows
        // collide in the caller's duplicate check, whatever index they were sent with.
        index = 0;
    }
    row.slot_index = static_cast<int>(index);

    row.item_name = engine::rec::s(v, "item_name");
    // The size limit of 64 counts bytes, so a name with accented letters reaches it with fewer
    // characters.
    if (row.item_name.size() > MAX_ITEM_NAME || names::utf8_length(row.item_name) < 0) return std::nullopt;

    // Only the backpack stacks: a quantity of 0 there becomes 1, and hotbar and equipment rows
    // carry 1 whatever was sent.
    row.quantity = backpack ? std::clamp<int64_t>(engine::rec::i(v, "quantity", 1), 1, MAX_QUANTITY) : 1;

    const Record& data = engine::rec::obj(v, "item_data");
    // The size is measured on the JSON text, so nested data counts in full.
    if (engine::to_json(data).size() > MAX_ITEM_DATA_BYTES) return std::nullopt;
    row.item_data = data;
    if (row.item_name.empty() && row.item_data.empty()) return std::nullopt; // an empty place
    return row;
}

} // namespace

bool valid_map_id(const std::string& map_id) {
    if (map_id.empty() || map_id.size() > MAX_MAP_ID) return false;
    for (char c : map_id)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-')) return false;
    // An id that parses as a world floor is judged by its floor number alone, from -16 to 16.
    if (auto floor = vandor::world_floor_of(map_id)) return *floor >= MIN_FLOOR && *floor <= MAX_FLOOR;
    return map_id.rfind("world_floor", 0) != 0; // "world_floorx" is neither kind
}

int apply_char_save(CharacterRecord& c, const Record& msg, const ClassInfo* cls) {
    int refused = 0;
    // Three outcomes: a number is clamped and stored without counting as refused, a missing key
    // keeps the old value silently, and a mistyped one keeps it and adds to refused. A level of
    // 5000 is thus stored as 1000.
    auto take = [&](const char* key, int64_t& field, int64_t lo, int64_t hi) {
        if (auto v = whole(msg, key))
            field = std::clamp(*v, lo, hi);
        else if (msg.contains(key))
            ++refused;
    };

    take("level", c.level, 1, MAX_LEVEL);
    take("xp", c.xp, 0, MAX_XP);
    take("gold", c.gold, 0, MAX_GOLD);
    take("weapon_skill", c.weapon_skill, 0, MAX_SKILL);
    take("shielding_skill", c.shielding_skill, 0, MAX_SKILL);
    take("magic_skill", c.magic_skill, 0, MAX_SKILL);
    take("distance_skill", c.distance_skill, 0, MAX_SKILL);
    // Points after the level, so they clamp to the maxima of the level being saved.
    const int64_t max_hp = cls ? cls->max_hp(c.level) : MAX_POINTS;
    // std::clamp needs its lower bound no higher than its upper one, so a class must give at least
    // 1 hp and 0 mp at every level.
    const int64_t max_mp = cls ? cls->max_mp(c.level) : MAX_POINTS;
    take("hp", c.hp, 1, max_hp); // a save made while dead carries the maximum anyway
    take("mp", c.mp, 0, max_mp);
    // Clamps again because the message may carry a level but no hp. A stored 200 hp becomes 180
    // when the maximum for the new level is 180.
    c.hp = std::clamp<int64_t>(c.hp, 1, max_hp);
    c.mp = std::clamp<int64_t>(c.mp, 0, max_mp);

    if (auto mode = whole(msg, "attack_mode")) {
        // A mode is a choice, not an amount, so one out of range is refused; clamping would pick a
        // different mode.
        if (*mode >= 0 && *mode <= 3)
            c.attack_mode = static_cast<int>(*mode);
        else
            ++refused;
    }

    if (auto map = text(msg, "map_id")) {
        if (valid_map_id(*map))
            c.map_id = *map;
        else
            ++refused;
    } else if (msg.contains("map_id")) {
        ++refused;
    }
    // take writes to int64_t, so the position passes through locals that start at the stored
    // values; a missing coordinate therefore stays as it was.
    int64_t x = c.pos_x, y = c.pos_y;
    take("pos_x", x, 0, MAX_COORD);
    take("pos_y", y, 0, MAX_COORD);
    c.pos_x = static_cast<int>(x);
    c.pos_y = static_cast<int>(y);

    if (msg.contains("inventory")) {
        const Record& list = msg["inventory"];
        if (!list.is_array()) {
            ++refused;
        } else {
            std::vector<InventoryRow> rows;
            std::set<std::pair<std::string, int>> seen;
            size_t n = 0;
            for (const auto& v : list) {
                // Counts rows read, refused ones included. Row 513 ends the loop and adds one to
                // refused, however many rows follow.
                if (n++ >= MAX_INVENTORY_ROWS) {
                    ++refused;
                    break;
                }
                auto row = read_row(v);
                // The first row for a place wins and later ones are refused. An invalid row never
                // reaches the set, so it does not block a good row after it.
                if (!row || !seen.emplace(row->slot, row->slot_index).second) {
                    ++refused;
                    continue;
                }
                rows.push_back(std::move(*row));
            }
            c.inventory = std::move(rows);
        }
    }

    if (msg.contains("opened_chests")) {
        const Record& list = msg["opened_chests"];
        if (!list.is_array()) {
            ++refused;
        } else {
            std::vector<ChestRow> chests;
            std::set<std::tuple<std::string, int, int>> seen;
            for (const auto& v : list) {
                // Unlike the inventory limit, this one counts chests kept, so refused and repeated
                // entries do not use it up.
                if (chests.size() >= MAX_OPENED_CHESTS) {
                    ++refused;
                    break;
                }
                ChestRow ch;
                ch.map_id = engine::rec::s(v, "map_id");
                if (!v.is_object() || !valid_map_id(ch.map_id)) {
                    ++refused;
                    continue;
                }
                ch.x = engine::rec::clamp_int(engine::rec::i(v, "x"), 0, MAX_COORD);
                ch.y = engine::rec::clamp_int(engine::rec::i(v, "y"), 0, MAX_COORD);
                // A repeated chest is skipped without counting as refused. The comparison uses the
                // clamped position, so x values of 70000 and 65535 on the same map and row are one
                // chest.
                if (seen.emplace(ch.map_id, ch.x, ch.y).second) chests.push_back(std::move(ch));
            }
            c.opened_chests = std::move(chests);
        }
    }
    if (msg.contains("quests")) {
        // Kept as the client wrote it (an object by quest id, or a list), when it is small.
        const Record& q = msg["quests"];
        // The number of entries is checked first, so a list of more than 256 is turned down
        // without being written out as JSON.
        if ((q.is_object() || q.is_array()) && q.size() <= MAX_QUESTS &&
            engine::to_json(q).size() <= MAX_QUESTS_BYTES)
            c.quests = q;
        else
            ++refused;
    }
    return refused;
}

} // namespace server
