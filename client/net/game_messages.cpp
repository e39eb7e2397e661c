/*
 * Turns the game controller's state into messages. The builders copy what they are given and keep
 * nothing between calls; only char_save checks the shape of some fields, and only map_change
 * leaves a field out.
 */
#include "client/net/game_messages.hpp"

#include "client/net/transport_messages.hpp"

namespace vandor::msg {

using engine::Record;

Record client_ready() { return with_type("client_ready"); }

Record chunk_request(int cx, int cy, int floor) {
    Record m = with_type("chunk_request");
    m["cx"] = cx;
    m["cy"] = cy;
    m["floor"] = floor;
    return m;
}

Record char_save(const CharSave& s) {
    Record m = with_type("char_save");
    m["level"] = s.level;
    m["xp"] = s.xp;
    m["hp"] = s.hp;
    m["mp"] = s.mp;
    m["gold"] = s.gold;
    m["map_id"] = s.map_id;
    m["pos_x"] = s.pos_x;
    m["pos_y"] = s.pos_y;
    m["attack_mode"] = s.attack_mode;
    m["weapon_skill"] = s.weapon_skill;
    m["shielding_skill"] = s.shielding_skill;
    m["magic_skill"] = s.magic_skill;
    m["distance_skill"] = s.distance_skill;
    // Anything that is not an array, such as a null record, goes out as an empty list, so the
    // field keeps its type.
    m["inventory"] = s.inventory.is_array() ? s.inventory : Record::array();
    m["opened_chests"] = s.opened_chests.is_array() ? s.opened_chests : Record::array();
    // Quests are keyed by id, so the fallback here is an empty object.
    m["quests"] = s.quests.is_object() ? s.quests : Record::object();
    return m;
}

Record map_change(const std::string& map_id, int x, int y, bool is_respawn) {
    Record m = with_type("map_change");
    m["map_id"] = map_id;
    m["x"] = x;
    m["y"] = y;
    // An ordinary change has no is_respawn key at all, so a reader must take its absence as false.
    if (is_respawn) m["is_respawn"] = true;
    return m;
}

Record char_deselect() { return with_type("char_deselect"); }

} // namespace vandor::msg
