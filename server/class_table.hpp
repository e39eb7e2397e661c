#pragma once
// The playable classes as the server needs them: which keys exist, the base values a new
// character starts with, and what its fighting is bounded by. Read once from <content>/data/classes.json.

#include "common/content_records.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace server {

struct ClassInfo {
    std::string key;
    std::string name;
    int64_t base_health { 100 };
    int64_t base_mana { 50 };
    int64_t hp_per_level { 0 };
    int64_t mana_per_level { 0 };
    int64_t capacity { 400 };
    int64_t capacity_per_level { 10 };
    // What the character's own client reads of its class when it fights: base damage and its
    // gain per level (5 and 0 when absent), skills, spells and their levels.
    int64_t base_damage { 5 };
    int64_t damage_per_level { 0 };
    vandor::ClassConfig config;

    int64_t max_hp(int64_t level) const;
    int64_t max_mp(int64_t level) const;
    int64_t max_capacity(int64_t level) const;
};

class ClassTable {
public:
    // A missing or broken file gives an empty table (logged); bad records are skipped.
    static ClassTable load(const std::string& content_dir);
    static ClassTable from_json_text(const std::string& text);

    const ClassInfo* find(const std::string& key) const;
    size_t size() const { return _classes.size(); }

private:
    std::map<std::string, ClassInfo> _classes;
};

} // namespace server
