/*
 * Turns the class file's JSON into a table looked up by key, and works out a class's maxima for a
 * level. load reads the file and passes its text to from_json_text, which drops unusable entries
 * and bounds the numbers. An unreadable file or text gives an empty table instead of an exception,
 * so find then returns null for every key.
 */
#include "server/class_table.hpp"

#include "common/content_records.hpp"
#include "common/content_table.hpp"
#include "server/server_log.hpp"

#include <algorithm>
#include <fmt/format.h>
#include <fstream>
#include <sstream>

namespace server {
namespace {

// Class values are small; anything wild in the file is pulled back into range.
constexpr int64_t MAX_STAT = 1'000'000;

// The default stands in only for an absent value: -20 becomes 0, not the default.
int64_t stat(std::optional<int> value, int64_t def) {
    return std::clamp<int64_t>(value.value_or(def), 0, MAX_STAT);
}

// The size limit counts bytes. Capitals, blanks and accented letters are refused, so "dark_mage"
// passes and "Dark Mage" does not.
bool valid_key(const std::string& key) {
    if (key.empty() || key.size() > 32) return false;
    return std::all_of(key.begin(), key.end(),
                       [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; });
}

} // namespace

// Level 1 gets the base alone: base 100 with 15 per level gives 100 + 9 * 15 = 235 at level 10.
// The floor of 1 is relied on by world_enter_record's clamp.
int64_t ClassInfo::max_hp(int64_t level) const {
    return std::max<int64_t>(1, base_health + (level - 1) * hp_per_level);
}
int64_t ClassInfo::max_mp(int64_t level) const {
    return std::max<int64_t>(0, base_mana + (level - 1) * mana_per_level);
}
// Loaded values are never below 0, so from level 1 up this needs no floor.
int64_t ClassInfo::max_capacity(int64_t level) const { return capacity + (level - 1) * capacity_per_level; }

// The records are read by the client's own reader of the class table, so both sides agree on
// every key and its type; the server's defaults are a new character's.
ClassTable ClassTable::from_json_text(const std::string& text) {
    ClassTable table;
    auto parsed = vandor::parse_table_text(text);
    if (!parsed) {
        slog::error("[server] classes.json: not a JSON object; no classes loaded");
        return table;
    }
    for (auto it = parsed->begin(); it != parsed->end(); ++it) {
        const std::string& key = it.key();
        // The object test comes first so that only objects reach ClassConfig::read. A plain text
        // "_comment" is skipped without a warning.
        if (!it->is_object() || !valid_key(key)) {
            if (key != "_comment") slog::warn(fmt::format("[server] classes.json: skipping entry '{}'", key));
            continue;
        }
        const vandor::ClassConfig cfg = vandor::ClassConfig::read(key, *it);
        ClassInfo c;
        c.key = key;
        c.name = cfg.display_name();
        c.base_health = stat(cfg.base_health, 100);
        c.base_mana = stat(cfg.base_mana, 50);
        c.hp_per_level = stat(cfg.hp_per_level, 0);
        c.mana_per_level = stat(cfg.mana_per_level, 0);
        c.capacity = stat(cfg.capacity, 400);
        c.capacity_per_level = stat(cfg.capacity_per_level, 10);
        c.base_damage = stat(cfg.base_damage, 5);
        c.damage_per_level = stat(cfg.damage_per_level, 0);
        // Kept as read, without the bounds stat puts on the fields above.
        c.config = cfg;
        table._classes.emplace(key, std::move(c));
    }
    return table;
}

ClassTable ClassTable::load(const std::string& content_dir) {
    std::string path = content_dir + "/data/classes.json";
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        slog::error(fmt::format("[server] cannot read {}; no classes loaded", path));
        return {};
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    ClassTable table = from_json_text(ss.str());
    slog::print(fmt::format("[server] {} classes loaded from {}", table.size(), path));
    return table;
}

// The pointer leads into the table's own map, so it must not outlive the table.
const ClassInfo* ClassTable::find(const std::string& key) const {
    auto it = _classes.find(key);
    return it == _classes.end() ? nullptr : &it->second;
}

} // namespace server
