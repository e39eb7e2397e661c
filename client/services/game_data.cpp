#include "client/services/game_data.hpp"

#include "engine/core/log.hpp"
#include "engine/platform/files.hpp"

namespace vandor {

namespace rec = engine::rec;

namespace {
constexpr int MAX_TABLE_DEPTH = 64;
}

Record GameData::read_table(const std::string& path) {
    auto text = engine::files::read_text(path);
    if (!text) {
        engine::log::error("GameData: nao encontrou " + path);
        return Record::object();
    }
    // A table nested absurdly deep is as broken as bad JSON: reading it would recurse off the stack.
    auto parsed = engine::parse_record_bounded(*text, MAX_TABLE_DEPTH);
    // Every table file holds one object; anything else is as broken as bad JSON.
    if (!parsed || !parsed->is_object()) {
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
    region_tiers = regions.is_array() ? regions : Record::array();

    items.erase("_comment");
    build_icon_index();
}

void GameData::build_icon_index() {
    _icon_index.clear();
    for (const auto& [id, e] : items.items()) {
        std::string name = rec::s(e, "name");
        if (name.empty()) continue;
        // A later entry of the same name replaces the earlier one here.
        _icon_index[name] = rec::s(e, "icon");
    }
}

std::string GameData::icon_path(std::string_view item_name) const {
    if (item_name.empty()) return {};
    auto it = _icon_index.find(std::string(item_name));
    return it == _icon_index.end() ? std::string() : it->second;
}

std::string GameData::slot_icon(std::string_view slot_key) const {
    return rec::s(entry(items, "ui_slot_" + std::string(slot_key)), "icon");
}

const Record& GameData::item_by_name(std::string_view name) const {
    if (name.empty()) return rec::empty_obj();
    for (const auto& [id, e] : items.items()) {
        if (e.is_object() && rec::s(e, "name") == name) return e;
    }
    return rec::empty_obj();
}

const Record& GameData::entry(const Record& table, std::string_view key) {
    if (!table.is_object()) return rec::empty_obj();
    auto it = table.find(key);
    if (it == table.end() || !it->is_object()) return rec::empty_obj();
    return *it;
}

} // namespace vandor
