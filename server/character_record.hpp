#pragma once
// A stored character and the records the client receives about it:
// the character-list entry and the whole world-entry record.

#include "engine/core/record.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace server {

struct ClassInfo;

constexpr const char* START_MAP_ID = "mapa_vandor";
constexpr int START_POS_X = 15;
constexpr int START_POS_Y = 18;

struct InventoryRow {
    std::string slot; // "backpack", "hotbar" or an equipment slot name
    int slot_index { 0 };
    std::string item_name;
    int64_t quantity { 1 };
    engine::Record item_data = engine::Record::object();
    bool operator==(const InventoryRow&) const = default;
};

struct ChestRow {
    std::string map_id;
    int x { 0 };
    int y { 0 };
    bool operator==(const ChestRow&) const = default;
};

// What the world keeps of a character's fights with other players between sessions: the ends
// of its protection-zone lock and of its skulls, and when it killed players unjustly (Unix
// seconds; 0 for none).
struct PvpState {
    static constexpr size_t MAX_KILLS = 16;
    int64_t pz_lock_until { 0 };
    int64_t white_skull_until { 0 };
    int64_t red_skull_until { 0 };
    std::vector<int64_t> unjust_kills;
    bool operator==(const PvpState&) const = default;

    engine::Record to_record() const;
    // Missing or mistyped keys read as 0; the kill list is bounded.
    static PvpState from_record(const engine::Record& r);
};

struct CharacterRecord {
    int64_t id { 0 };
    int64_t account_id { 0 };
    std::string name;
    std::string class_key;
    bool is_gm { false };
    int64_t level { 1 };
    int64_t xp { 0 };
    int64_t hp { 100 };
    int64_t mp { 50 };
    int64_t gold { 0 };
    int attack_mode { 1 };
    int64_t weapon_skill { 0 };
    int64_t shielding_skill { 0 };
    int64_t magic_skill { 0 };
    int64_t distance_skill { 0 };
    std::string map_id { START_MAP_ID };
    int pos_x { START_POS_X };
    int pos_y { START_POS_Y };
    std::vector<InventoryRow> inventory;
    std::vector<ChestRow> opened_chests;
    // The client's quest progress as it saved it, returned as it came.
    engine::Record quests = engine::Record::object();
    // Seconds in the world over all sessions (the world counts them; a save never sets them).
    int64_t played_seconds { 0 };
    // Gold and inventory rows are the world ledger's, written by its own acts: a save of a
    // character in play leaves them to it.
    bool holdings_by_world { false };
    PvpState pvp;
};

// A fresh level-1 character of the class, on the start map at full points.
CharacterRecord new_character(int64_t account_id, const std::string& name, const ClassInfo& cls);

engine::Record summary_record(const CharacterRecord& c);
// cls may be null when the class has left the content; the stored points then stand as maxima.
engine::Record world_enter_record(const CharacterRecord& c, const ClassInfo* cls);

} // namespace server
