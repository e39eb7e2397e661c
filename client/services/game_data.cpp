/*
 * Loads the JSON content tables and answers lookups on them by key or by display name. load()
 * fills the raw records first, parses the typed tables from them, empties the caches of defaults
 * and builds the name indexes last, because those indexes refer into the finished item table.
 * Lookups by key end in config() for typed records or entry() for raw ones, and both give a
 * fallback reference when the key is missing.
 */
#include "client/services/game_data.hpp"

#include "engine/core/log.hpp"
#include "engine/platform/files.hpp"

namespace vandor {

namespace rec = engine::rec;

namespace {
// Keys missing from a table whose defaults are kept apart; past this every missing key shares one
// record, which only loses the key as a fallback name.
constexpr size_t MAX_ABSENT_KEYS = 256;
} // namespace

// Both failures return an empty object rather than stopping, so load() goes on to the next table
// and later lookups in this one fall back to defaults.
Record GameData::read_table(const std::string& path) {
    auto text = engine::files::read_text(path);
    if (!text) {
        engine::log::error("GameData: nao encontrou " + path);
        return Record::object();
    }
    auto parsed = parse_table_text(*text);
    if (!parsed) {
        engine::log::error("GameData: JSON invalido em " + path);
        return Record::object();
    }
    return std::move(*parsed);
}

void GameData::load() {
    monsters = read_table("res://data/monsters.json");
    spells = read_table("res://data/spells.json");
    classes = read_table("res://data/classes.json");
    npcs = read_table("res://data/npcs.json");
    maps_config = read_table("res://data/maps/maps.json");
    items = read_table("res://data/items.json");
    world_data = read_table("res://data/maps/world_data.json");
    Record regions_file = read_table("res://data/maps/region_tiers.json");
    const Record& regions = rec::list(regions_file, "regions");
    // regions refers into the local regions_file, so the list is copied out before that record
    // goes away; anything but a list becomes an empty one.
    region_tiers = regions.is_array() ? regions : Record::array();

    // Must come before the typed read and the indexes: otherwise the note would be treated as an
    // item, and erasing later could disturb the entries that _item_by_name points to.
    items.erase("_comment");

    _monster_configs = ContentTable<MonsterConfig>::read(monsters);
    _spell_configs = ContentTable<SpellConfig>::read(spells);
    _class_configs = ContentTable<ClassConfig>::read(classes);
    _npc_configs = ContentTable<NpcConfig>::read(npcs);
    _map_configs = ContentTable<MapConfig>::read(maps_config);
    _item_configs = ContentTable<ItemConfig>::read(items);
    _world = WorldData::read(world_data);
    _regions = RegionTier::read_sorted(region_tiers);
    // Dropping the kept defaults gives each cache its full room again, and ends the life of
    // references handed out for missing keys before this load.
    _absent_monsters = {};
    _absent_spells = {};
    _absent_classes = {};
    _absent_npcs = {};
    _absent_maps = {};
    _absent_items = {};
    build_item_indexes();
}

// Assignment lets a later duplicate win, while emplace leaves an existing key alone. With two
// entries named "Ring", icons a.png then b.png, icon_path gives b.png but item_by_name gives the
// first entry.
void GameData::build_item_indexes() {
    _icon_index.clear();
    _item_by_name.clear();
    _item_config_by_name.clear();
    size_t position = 0;
    for (const auto& [id, e] : items.items()) {
        // Counted before the unnamed entries are skipped, so it stays the position in the whole
        // table: if entry 0 has no name, the next one is still recorded as 1.
        const size_t at = position++;
        std::string name = rec::s(e, "name");
        if (name.empty()) continue;
        // A later entry of the same name replaces the earlier one here...
        _icon_index[name] = rec::s(e, "icon");
        // ...while a lookup by name takes the first.
        if (e.is_object()) _item_by_name.emplace(name, &e);
        _item_config_by_name.emplace(name, at);
    }
}

// A const lookup of a missing key can write here, which is why the caches are mutable. std::map
// never moves its nodes, so references given earlier survive later insertions. Once 256 missing
// keys are kept, those still get their own record and a 257th gets beyond_bound.
template <class T>
const T& GameData::config(const ContentTable<T>& table, Absent<T>& absent, std::string_view key) {
    if (const T* found = table.find(key)) return *found;
    auto it = absent.records.find(key);
    if (it != absent.records.end()) return it->second;
    if (absent.records.size() >= MAX_ABSENT_KEYS) return absent.beyond_bound;
    return absent.records.emplace(std::string(key), T::read(key, rec::empty_obj())).first->second;
}

const MonsterConfig& GameData::monster_config(std::string_view type) const {
    return config(_monster_configs, _absent_monsters, type);
}
const SpellConfig& GameData::spell_config(std::string_view key) const {
    return config(_spell_configs, _absent_spells, key);
}
const ClassConfig& GameData::class_config(std::string_view key) const {
    return config(_class_configs, _absent_classes, key);
}
const NpcConfig& GameData::npc_config(std::string_view type) const {
    return config(_npc_configs, _absent_npcs, type);
}
const MapConfig& GameData::map_config(std::string_view id) const {
    return config(_map_configs, _absent_maps, id);
}
const ItemConfig& GameData::item_config(std::string_view id) const {
    return config(_item_configs, _absent_items, id);
}

const ItemConfig* GameData::item_config_by_name(std::string_view name) const {
    if (name.empty()) return nullptr;
    auto it = _item_config_by_name.find(std::string(name));
    // A position past the end of the typed table counts as not found instead of being read.
    if (it == _item_config_by_name.end() || it->second >= _item_configs.size()) return nullptr;
    return &_item_configs.entries()[it->second];
}

std::string GameData::icon_path(std::string_view item_name) const {
    if (item_name.empty()) return {};
    auto it = _icon_index.find(std::string(item_name));
    return it == _icon_index.end() ? std::string() : it->second;
}

// The slot pictures live in the item table under prefixed keys: "weapon" is looked up as
// "ui_slot_weapon".
std::string GameData::slot_icon(std::string_view slot_key) const {
    return rec::s(entry(items, "ui_slot_" + std::string(slot_key)), "icon");
}

const Record& GameData::item_by_name(std::string_view name) const {
    if (name.empty()) return rec::empty_obj();
    auto it = _item_by_name.find(std::string(name));
    return it == _item_by_name.end() ? rec::empty_obj() : *it->second;
}

// A value that is not an object counts as missing, so callers can read fields from the result
// without checking its type.
const Record& GameData::entry(const Record& table, std::string_view key) {
    if (!table.is_object()) return rec::empty_obj();
    auto it = table.find(key);
    if (it == table.end() || !it->is_object()) return rec::empty_obj();
    return *it;
}

} // namespace vandor
