#pragma once
// The content tables, read once at start-up through res:// (so a mounted content pack's table
// replaces the built-in one) and held unchanged for the whole run.
//
// Each table is kept twice: as the file's records (items travel as records and are completed from
// their catalogue entry, shops merge over it) and as typed records (content_records.hpp) parsed
// once by load(). Product code reads the typed ones; the references they return stay valid until
// the next load().

#include "common/content_records.hpp"
#include "common/content_table.hpp"
#include "engine/core/record.hpp"

#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vandor {

class GameData {
public:
    // The tables in the order they are read. Every table keeps the key order of its file.
    // Nothing writes them after load(): the indexes below point into them.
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

    // Typed tables, in file order.
    const ContentTable<MonsterConfig>& monster_configs() const { return _monster_configs; }
    const ContentTable<SpellConfig>& spell_configs() const { return _spell_configs; }
    const ContentTable<ClassConfig>& class_configs() const { return _class_configs; }
    const ContentTable<NpcConfig>& npc_configs() const { return _npc_configs; }
    const ContentTable<MapConfig>& map_configs() const { return _map_configs; }
    const ContentTable<ItemConfig>& item_configs() const { return _item_configs; }

    // One typed record by key; a key that the table lacks gives the record's defaults for it.
    const MonsterConfig& monster_config(std::string_view type) const;
    const SpellConfig& spell_config(std::string_view key) const;
    const ClassConfig& class_config(std::string_view key) const;
    const NpcConfig& npc_config(std::string_view type) const;
    const MapConfig& map_config(std::string_view id) const;
    const ItemConfig& item_config(std::string_view id) const;
    // The first catalogue entry in file order with this display name; nullptr when none.
    const ItemConfig* item_config_by_name(std::string_view name) const;
    const WorldData& world() const { return _world; }
    // Transport destinations sorted by display_order.
    const std::vector<RegionTier>& regions() const { return _regions; }

    // Raw records by key; a key that the table lacks gives an empty record.
    const Record& monster(std::string_view type) const { return entry(monsters, type); }
    const Record& spell(std::string_view key) const { return entry(spells, key); }
    const Record& class_record(std::string_view key) const { return entry(classes, key); }
    const Record& npc(std::string_view type) const { return entry(npcs, type); }
    const Record& map_record(std::string_view id) const { return entry(maps_config, id); }
    const Record& item(std::string_view id) const { return entry(items, id); }
    // The first catalogue entry in file order with this display name; empty record when none.
    const Record& item_by_name(std::string_view name) const;

    static const Record& entry(const Record& table, std::string_view key);

private:
    // The defaults of keys that a table lacks, made on first asking and kept so that a reference
    // to them stays valid. Bounded, since the keys may come from the server.
    template <class T> struct Absent {
        std::map<std::string, T, std::less<>> records;
        T beyond_bound { T::read("", engine::rec::empty_obj()) }; // every key past the bound
    };
    template <class T>
    static const T& config(const ContentTable<T>& table, Absent<T>& absent, std::string_view key);

    // Reads one file as a JSON object; logs and gives an empty object when it cannot.
    static Record read_table(const std::string& path);
    void build_item_indexes();

    std::unordered_map<std::string, std::string> _icon_index;
    std::unordered_map<std::string, const Record*> _item_by_name; // first entry of each name
    std::unordered_map<std::string, size_t> _item_config_by_name; // position in _item_configs

    ContentTable<MonsterConfig> _monster_configs;
    ContentTable<SpellConfig> _spell_configs;
    ContentTable<ClassConfig> _class_configs;
    ContentTable<NpcConfig> _npc_configs;
    ContentTable<MapConfig> _map_configs;
    ContentTable<ItemConfig> _item_configs;
    WorldData _world;
    std::vector<RegionTier> _regions;

    mutable Absent<MonsterConfig> _absent_monsters;
    mutable Absent<SpellConfig> _absent_spells;
    mutable Absent<ClassConfig> _absent_classes;
    mutable Absent<NpcConfig> _absent_npcs;
    mutable Absent<MapConfig> _absent_maps;
    mutable Absent<ItemConfig> _absent_items;
};

} // namespace vandor
