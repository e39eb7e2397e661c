#pragma once
// The messages of play that the game controller sends: readiness, chunk requests, the
// character's save, map changes and leaving the character. (A character switch sends
// char_select, the account's message.)

#include "engine/core/record.hpp"

#include <cstdint>
#include <string>

namespace vandor::msg {

// client_ready {}: the world is built; the server may send the zone's population.
engine::Record client_ready();
// chunk_request {cx, cy, floor}
engine::Record chunk_request(int cx, int cy, int floor);

// The character as char_save carries it.
struct CharSave {
    int64_t level { 1 };
    int64_t xp { 0 };
    int64_t hp { 100 };
    int64_t mp { 50 };
    int64_t gold { 0 };
    std::string map_id { "mapa_vandor" };
    int64_t pos_x { 39 };
    int64_t pos_y { 29 };
    int64_t attack_mode { 1 };
    int64_t weapon_skill { 0 };
    int64_t shielding_skill { 0 };
    int64_t magic_skill { 0 };
    int64_t distance_skill { 0 };
    engine::Record inventory = engine::Record::array();     // InventoryRow list
    engine::Record opened_chests = engine::Record::array(); // {map_id, x, y} list
    engine::Record quests = engine::Record::object();       // quest id -> QuestProgress
};
// char_save {level, xp, hp, mp, gold, map_id, pos_x, pos_y, attack_mode, weapon_skill,
// shielding_skill, magic_skill, distance_skill, inventory, opened_chests, quests}, in this order.
// The active quests live on the client only; the save is where the server keeps them.
engine::Record char_save(const CharSave& s);

// map_change {map_id, x, y} and, for a respawn only, is_respawn true.
engine::Record map_change(const std::string& map_id, int x, int y, bool is_respawn = false);
// char_deselect {}: leave the character; the server answers with char_list.
engine::Record char_deselect();

} // namespace vandor::msg
