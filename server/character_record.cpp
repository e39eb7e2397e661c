/*
 * Fills in a new character from its class's level-1 values and turns a held character into the
 * records sent to the client. The functions share no state: each works only from its arguments.
 * Level-dependent maxima are computed from the class on each call, so a changed class table takes
 * effect without touching stored rows.
 */
#include "server/character_record.hpp"

#include "common/tile_rules.hpp"
#include "server/class_table.hpp"

#include <algorithm>

namespace server {

using engine::Record;

// The id stays 0 here, and fields not set below keep the struct's defaults; a caller wanting other
// gold sets it afterwards, as on_char_create does.
CharacterRecord new_character(int64_t account_id, const std::string& name, const ClassInfo& cls) {
    CharacterRecord c;
    c.account_id = account_id;
    c.name = name;
    c.class_key = cls.key;
    c.level = 1;
    c.hp = cls.max_hp(1);
    c.mp = cls.max_mp(1);
    return c;
}

Record summary_record(const CharacterRecord& c) {
    Record r = Record::object();
    r["id"] = c.id;
    r["name"] = c.name;
    r["class"] = c.class_key;
    r["level"] = c.level;
    return r;
}

Record world_enter_record(const CharacterRecord& c, const ClassInfo* cls) {
    // The floors of 1 and 0 keep the clamps below valid, since std::clamp needs its low bound not
    // above its high one. Without a class, a stored hp of -5 gives a maximum of 1.
    const int64_t max_hp = cls ? cls->max_hp(c.level) : std::max<int64_t>(1, c.hp);
    const int64_t max_mp = cls ? cls->max_mp(c.level) : std::max<int64_t>(0, c.mp);

    Record inventory = Record::array();
    for (const auto& row : c.inventory) {
        Record r = Record::object();
        r["slot"] = row.slot;
        r["slot_index"] = row.slot_index;
        r["item_name"] = row.item_name;
        r["quantity"] = row.quantity;
        r["item_data"] = row.item_data;
        inventory.push_back(std::move(r));
    }
    Record chests = Record::array();
    for (const auto& ch : c.opened_chests)
        chests.push_back(Record { { "map_id", ch.map_id }, { "x", ch.x }, { "y", ch.y } });

    // Empty when the map is not a world floor; world_x, world_y and floor then all go out as 0.
    const std::optional<int> world_floor = vandor::world_floor_of(c.map_id);
    const bool in_world = world_floor.has_value();

    Record r = Record::object();
    r["type"] = "world_enter";
    r["your_id"] = c.id;
    r["name"] = c.name;
    r["class"] = c.class_key;
    r["is_gm"] = c.is_gm;
    r["level"] = c.level;
    r["xp"] = c.xp;
    r["gold"] = c.gold;
    r["max_hp"] = max_hp;
    r["max_mp"] = max_mp;
    // With a maximum of 150, a stored 180 is sent as 150 and a stored 0 as 1, so nobody enters
    // with no hp.
    r["hp"] = std::clamp<int64_t>(c.hp, 1, max_hp);
    r["mp"] = std::clamp<int64_t>(c.mp, 0, max_mp);
    r["attack_mode"] = c.attack_mode;
    r["weapon_skill"] = c.weapon_skill;
    r["shielding_skill"] = c.shielding_skill;
    r["magic_skill"] = c.magic_skill;
    r["distance_skill"] = c.distance_skill;
    r["skull"] = 0;
    r["inventory"] = std::move(inventory);
    // The chunked world is entered when either coordinate is above 0, so a world
    // position is never sent as (0, 0).
    r["world_x"] = in_world ? std::max(1, c.pos_x) : 0;
    r["world_y"] = in_world ? std::max(1, c.pos_y) : 0;
    r["floor"] = world_floor.value_or(0);
    r["map_id"] = c.map_id;
    // The stored position unchanged, unlike world_x and world_y, which are raised to 1 on a world
    // floor.
    r["pos"] = Record { { "x", c.pos_x }, { "y", c.pos_y } };
    r["pz_rects"] = Record::array();
    r["inventory_weight"] = 0;
    // No capacity is stored with the character, so without its class there is nothing to fall back
    // on but 0.
    r["capacity"] = cls ? cls->max_capacity(c.level) : 0;
    r["opened_chests"] = std::move(chests);
    r["quests"] = c.quests;
    r["is_creator"] = false;
    r["pz_lock_until"] = 0;
    r["white_skull_until"] = 0;
    r["red_skull_until"] = 0;
    r["doors"] = Record::array();
    r["walls"] = Record::array();
    r["ground_effects"] = Record::array();
    r["players"] = Record::array();
    r["monsters"] = Record::array();
    r["dead_bodies"] = Record::array();
    r["ground_items"] = Record::array();
    return r;
}

} // namespace server
