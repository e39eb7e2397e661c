#pragma once
// Applies a client's char_save to the stored character. Every field is type-checked:
// a missing or mistyped field keeps the stored value, numbers are clamped to what the
// game can reach, lists are bounded, and malformed rows are dropped.

#include "engine/core/record.hpp"

#include <cstdint>

namespace server {

struct CharacterRecord;
struct ClassInfo;

namespace save_limits {
constexpr int64_t MAX_LEVEL = 1000;
constexpr int64_t MAX_XP = 1'000'000'000'000'000;
constexpr int64_t MAX_GOLD = 999'999'999'999;
constexpr int64_t MAX_SKILL = 1'000'000'000'000;
constexpr int64_t MAX_POINTS = 10'000'000; // hp/mp when the class is unknown
constexpr int MAX_COORD = 65535;
constexpr int MIN_FLOOR = -16;
constexpr int MAX_FLOOR = 16;
constexpr size_t MAX_MAP_ID = 64;
constexpr size_t MAX_INVENTORY_ROWS = 512;
constexpr int MAX_BACKPACK_INDEX = 1023;
constexpr int HOTBAR_SLOTS = 12;
constexpr size_t MAX_ITEM_NAME = 64;
constexpr int64_t MAX_QUANTITY = 1'000'000;
constexpr size_t MAX_ITEM_DATA_BYTES = 4096;
constexpr size_t MAX_OPENED_CHESTS = 4096;
constexpr size_t MAX_QUESTS_BYTES = 16384; // the quest progress as JSON
constexpr size_t MAX_QUESTS = 256;
} // namespace save_limits

// A map id the server accepts: 1 to 64 of [a-z0-9_-], and a world floor within range.
bool valid_map_id(const std::string& map_id);

// Returns the number of fields or rows that were refused (for the log).
int apply_char_save(CharacterRecord& c, const engine::Record& msg, const ClassInfo* cls);

} // namespace server
