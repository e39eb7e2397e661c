#pragma once
// The content tables, read once at start-up through res:// (so a mounted content pack's table
// replaces the built-in one) and held unchanged for the whole run.

#include "common/content_records.hpp"
#include "engine/core/record.hpp"

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vandor {

class GameData {
public:
    // The tables in the order they are read. Every table keeps the key order of its file.
    Record monsters = Record::object();
    Record spells = Record::object();
    Record classes = Record::object();
    Record npcs = Record::object();
    Record maps_config = Record::object();
    Record items = Record::object();
    Record world_data = Record::object();
    Record region_tiers = Record::array(); // the `regions` list of its file

    // Reads all eight files. A file that is missing or broken is logged and gives an empty
    // table; the others still load. Calling it again reads everything afresh.
    void load();

    // Icon of the catalogue item with this display name (the last entry of that name wins);
    // empty when none.
    std::string icon_path(std::string_view item_name) const;
    // Picture of an empty equipment slot ("weapon", "head", ...); empty when none.
    std::string slot_icon(std::string_view slot_key) const;

    // Raw records by key; a key that the table lacks gives an empty record.
    const Record& monster(std::string_view type) const { return entry(monsters, type); }
    const Record& spell(std::string_view key) const { return entry(spells, key); }
    const Record& class_record(std::string_view key) const { return entry(classes, key); }
    const Record& npc(std::string_view type) const { return entry(npcs, type); }
    const Record& map_record(std::string_view id) const { return entry(maps_config, id); }
    const Record& item(std::string_view id) const { return entry(items, id); }
    // The first catalogue entry in file order with this display name; empty record when none.
    const Record& item_by_name(std::string_view name) const;

    // Typed readers with their defaults.
    MonsterConfig monster_config(std::string_view type) const {
        return MonsterConfig::read(type, monster(type));
    }
    SpellConfig spell_config(std::string_view key) const { return SpellConfig::read(key, spell(key)); }
    ClassConfig class_config(std::string_view key) const { return ClassConfig::read(key, class_record(key)); }
    NpcConfig npc_config(std::string_view type) const { return NpcConfig::read(type, npc(type)); }
    MapConfig map_config(std::string_view id) const { return MapConfig::read(id, map_record(id)); }
    WorldData world() const { return WorldData::read(world_data); }
    // Transport destinations sorted by display_order.
    std::vector<RegionTier> regions() const { return RegionTier::read_sorted(region_tiers); }

    static const Record& entry(const Record& table, std::string_view key);

private:
    // Reads one file as a JSON object; logs and gives an empty object when it cannot.
    static Record read_table(const std::string& path);
    void build_icon_index();

    std::unordered_map<std::string, std::string> _icon_index;
};

} // namespace vandor
