#pragma once
// Typed views of the content records (classes, spells, monsters, NPCs, quests, fixed maps,
// world data, transport regions, catalogue items). Every reader takes a record as it came from
// a file, never throws, and gives each missing or wrong-typed key its default. Where different
// screens use different defaults for the same key the field is optional, and each caller
// chooses its own fallback with value_or().

#include "engine/core/math.hpp"
#include "engine/core/record.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vandor {

using engine::Record;

// Sheet row of each facing.
struct DirRows {
    int up { 0 };
    int left { 1 };
    int down { 2 };
    int right { 3 };
};

// Colour [r, g, b] with components 0..1; nullopt for anything else.
std::optional<engine::Color> read_color(const Record& r, std::string_view key);
// Position or offset [x, y]; nullopt for anything else.
std::optional<engine::Vec2> read_vec2(const Record& r, std::string_view key);
// A whole number clamped into the int range.
int read_int(const Record& r, std::string_view key, int def);

struct ClassConfig {
    std::string key;
    std::optional<std::string> name; // display name; callers fall back to the key
    std::string description;
    std::optional<engine::Color> color; // creation card white, character cards grey, windows gold
    std::string sprite;                 // empty: no sprite
    std::optional<int> hframes;         // players 9, creation card 5; 1..64 when present
    int vframes { 4 };                  // 1..64
    DirRows dir_rows;                   // absent members keep up 0, left 1, down 2, right 3
    bool has_dir_rows { false };        // the record held a non-empty dir_rows
    double sprite_scale { 1.0 };
    engine::Vec2 sprite_offset { 0, 0 };
    // Defaults differ between the local player, a level-up and the creation card.
    std::optional<int> base_health;
    std::optional<int> base_mana;
    std::optional<int> base_damage;
    std::optional<int> hp_per_level;
    std::optional<int> mana_per_level;
    std::optional<int> damage_per_level;
    std::vector<std::string> primary_skills;
    std::vector<std::string> spells;                       // in order
    std::vector<std::pair<std::string, int>> spell_levels; // in file order
    // What a character of the class carries; the server's to apply.
    std::optional<int> capacity;
    std::optional<int> capacity_per_level;

    static ClassConfig read(std::string_view key, const Record& r);

    // The name, or the key when the record has none (or an empty one).
    std::string display_name() const { return name && !name->empty() ? *name : key; }
    bool has_primary_skill(std::string_view skill) const;
    bool is_ranged() const { return has_primary_skill("distance"); }
    bool is_magic() const { return has_primary_skill("magic"); }
    bool knows_spell(std::string_view spell_key) const; // true for every spell when the list is empty
    std::optional<int> spell_level(std::string_view spell_key) const;
};

// The visual_* flags of a spell; each is false when absent.
struct SpellVisuals {
    bool vital_heal { false };
    bool energy_heal { false };
    bool divine_heal { false };
    bool volley { false };
    bool lightrain { false };
    bool slash { false };
    bool blessed_strike { false };
    bool chain_lightning { false };
    bool fire_vortex { false };
    bool arcane_missile { false };
    bool nature_companion { false };
    bool conjure_burst { false };
    bool taunt { false };
    bool armor_ring { false };
    bool aegis { false };
    bool electric_wall { false };
    bool earthquake { false };
    bool cathedral { false };
    bool lightning_rain { false };
};

struct SpellConfig {
    // The twenty effects the client knows.
    static const std::vector<std::string>& effects();
    // Every visual flag key, as it stands in the file.
    static const std::vector<std::string>& visual_flags();

    std::string key;
    std::optional<std::string> name; // callers fall back to the key, "a magia" or "magia"
    std::string description;
    std::string effect;
    int mana_cost { 0 };
    std::optional<double> cooldown; // casting test 2.0, hotbar and spell book 0.0
    double range { 0.0 };           // tiles; 8 for targeted damage, 7 for a targeted heal

    // Effect keys; their defaults depend on the effect.
    double damage { 0.0 };
    double tick_damage { 0.0 };
    double radius { 0.0 };
    std::string element;
    double duration { 0.0 };
    double tick_interval { 1.0 };
    double stun_duration { 2.0 };
    std::string projectile_type;
    int slow_percent { 0 };
    double slow_duration { 0.0 };
    double resist_penetration { 0.0 };
    double mark_bonus { 0.25 };
    double mark_duration { 5.0 };
    int wall_width { 3 };
    int volley_count { 8 };
    int lightrain_count { 9 };
    int pillar_count { 7 };
    int lightning_count { 11 };
    int quantity { 1 };
    double base_heal_percent { 0.0 };
    double heal_scale_per_level { 0.005 };
    std::string divine_heal_tier { "basic" };
    int base_per_level { 8 };
    int bonus_per_skill_level { 12 };
    double base_redirect { 0.4 };
    double scale_per_level { 0.0 };
    double max_redirect { 0.6 };
    double base_boost { 0.3 };
    double armor_buff { 0.15 };
    double base_percent { 0.08 };
    double heal_percent { 0.2 };
    double shield_percent { 0.1 };
    SpellVisuals visuals;

    static SpellConfig read(std::string_view key, const Record& r);

    std::string display_name() const { return name.value_or(key); }
    bool is_known_effect() const;
    // The effects that may be cast inside a protection zone.
    bool allowed_in_protection_zone() const;
    bool needs_enemy_target() const;
    bool needs_ally_target() const { return effect == "targeted_heal"; }
    // The visual flag that picks the drawing (e.g. "visual_slash"), the first set one in the
    // effect's own order; empty for the plain element burst.
    std::string chosen_visual() const;
};

struct LootEntry {
    Record item;         // an item record naming a catalogue entry by name
    double chance { 0 }; // 0..1
};

struct MonsterConfig {
    std::string type;
    std::optional<std::string> name; // the figure says "Enemy", the transport window the type
    int health { 20 };
    std::string attack_element { "physical" };
    std::string sprite;
    int hframes { 9 }; // 1..64
    int vframes { 4 }; // 1..64
    // Without a dir_rows record left is row 1 and right row 3; inside one a missing left is
    // row 3 and a missing right row 1.
    DirRows dir_rows;
    bool has_dir_rows { false };        // the record held a dir_rows record, even an empty one
    std::optional<double> sprite_scale; // applied only when present
    engine::Vec2 sprite_offset { 0, 0 };
    engine::Color color { 1, 1, 1, 1 };
    // Fighting values of a monster the client drives itself.
    int64_t xp { 10 };
    int damage_min { 3 };
    int damage_max { 8 }; // never below damage_min
    int64_t gold_min { 0 };
    int64_t gold_max { 5 }; // never below gold_min
    double attack_range { 1.2 };
    double fire_range { 0.0 };
    int fire_wave_depth { 0 };
    int fire_wave_width { 0 };
    bool ranged { false };
    std::vector<std::pair<std::string, double>> resistances; // element -> damage multiplier
    std::vector<LootEntry> loot_table;

    static MonsterConfig read(std::string_view type, const Record& r);
    std::string display_name() const { return name.value_or("Enemy"); }
    // Damage multiplier for an element; 1.0 when not listed.
    double resistance(std::string_view element) const;
};

struct QuestConfig {
    std::string id; // empty: cannot be accepted
    std::optional<std::string> title;
    std::string description;
    std::optional<std::string> quest_type; // "kill", "gather", "explore"
    std::optional<std::string> target_name;
    std::string target_type;
    std::optional<int> kills_needed; // 1; the shop tab 0
    std::string target_item;
    std::optional<int> gather_needed; // 1; at completion 0
    int target_wx { 0 };
    int target_wy { 0 };
    int target_floor { 0 };
    int target_radius { 3 };
    int64_t reward_gold { 0 };
    int64_t reward_xp { 0 };

    static QuestConfig read(const Record& r);
};

enum class NpcService { None, Market, Transport, Bank, Shop, Quests };

struct NpcConfig {
    std::string type;
    std::optional<std::string> name;     // figure: the capitalised type; windows their own titles
    std::optional<std::string> greeting; // figure "Olá, aventureiro!"; transport its own
    std::string sprite;                  // assets/npcs/<type>.png when absent
    double scale { 1.0 };
    double offset_y { 0.0 };
    std::vector<Record> shop;
    std::vector<QuestConfig> quests;

    static NpcConfig read(std::string_view type, const Record& r);
    // "old_sage" -> "Old Sage".
    static std::string name_from_type(std::string_view type);

    std::string display_name() const { return name.value_or(name_from_type(type)); }
    NpcService service() const;
};

struct ChestLoot {
    std::string item_id;
    int qty { 1 };
};

struct MapObject {
    std::string type;     // empty: nothing is placed
    std::optional<int> x; // required for doors and chests
    std::optional<int> y;
    int floor { 0 };
    bool open { false };
    std::string dir { "v" };
    std::string chest_type { "wood" };
    std::vector<ChestLoot> loot;

    static MapObject read(const Record& r);
};

struct NpcPlacement {
    std::string type;
    int x { 0 };
    int y { 0 };
    int floor { 0 };
};

struct ItemSpawn {
    std::string item_id;
    int qty { 1 };
    int x { 0 };
    int y { 0 };
};

struct SpawnPoint {
    std::string type;
};

struct MapConnection {
    std::string map;
    engine::Vec2i entry_pos { 2, 2 };
};

struct MapConfig {
    std::string id;
    std::string file { "maps/mapa_vandor.txt" };
    std::string name;
    std::vector<MapObject> objects;
    std::vector<NpcPlacement> npcs; // entries without x or y are left out
    std::vector<ItemSpawn> item_spawns;
    std::vector<SpawnPoint> spawn_points;
    std::vector<std::pair<std::string, MapConnection>> connections; // without `map` left out

    static MapConfig read(std::string_view id, const Record& r);
    const MapConnection* connection(std::string_view kind) const;
};

struct WorldConnection {
    std::string kind;
    int entry_x { 0 };
    int entry_y { 0 };
    std::optional<int> entry_floor; // teleport markers -1, minimap and world map -99
    // Where a step onto the passage leads (the server's business; the client draws passages
    // only): a tile of a world floor, or a fixed map when target_map is set.
    std::optional<int> target_x;
    std::optional<int> target_y;
    std::optional<int> target_floor;
    std::string target_map;

    static WorldConnection read(const Record& r);
};

struct WorldData {
    std::vector<MapObject> objects;
    std::vector<NpcPlacement> npcs;
    std::vector<WorldConnection> connections;

    static WorldData read(const Record& r);
    // The objects and NPCs of one floor (`floor` 0 when absent), in table order.
    std::vector<const MapObject*> objects_on_floor(int floor) const;
    std::vector<const NpcPlacement*> npcs_on_floor(int floor) const;
};

struct RegionTier {
    std::string id; // empty: the row cannot be used
    std::string display_name;
    int display_order { 0 };
    std::string primary_monster;
    int min_level { 1 };
    int64_t cost { 0 };

    static RegionTier read(const Record& r);
    // The regions of a list, sorted by display_order (ties keep list order).
    static std::vector<RegionTier> read_sorted(const Record& list);
};

struct ItemConfig {
    std::string id; // the catalogue key; empty for an item record that travels
    std::string name;
    std::string type;
    std::string subtype;
    std::string icon;
    int level_req { 0 };
    int damage { 0 };
    int armor { 0 };
    int block { 0 };
    int hp_bonus { 0 };
    int mp_bonus { 0 };
    int damage_bonus { 0 };
    int crit_bonus { 0 };
    int hp_regen { 0 };
    int mp_regen { 0 };
    int fire_resist { 0 };
    int heal { 0 };
    int mana { 0 };
    double weight { 0.0 };
    int64_t sell_price { 0 };
    int64_t buy_price { 0 };
    bool usable { false };
    bool stackable { false };
    double weapon_range { 1.5 };
    int quantity { 1 };

    static ItemConfig read(const Record& r);
    // A catalogue entry under its id.
    static ItemConfig read(std::string_view id, const Record& r);
    // The equipment slot of an item type ("weapon", "chest", ...); empty when not equippable.
    static std::string slot_of_type(std::string_view type);
    bool is_equippable() const { return !slot_of_type(type).empty(); }
};

} // namespace vandor
