// The typed readers of the content records: defaults, clamps and what broken records give.
#include "common/content_records.hpp"

#include <gtest/gtest.h>

using engine::Record;
using namespace vandor;

namespace {
// A text that fails to parse marks the test as failed but still yields an empty object, so the
// caller can go on. ASSERT_TRUE would not compile here, since it returns without a value and this
// function has a result.
Record parse(const char* text) {
    auto r = engine::parse_record(text);
    EXPECT_TRUE(r.has_value()) << text;
    return r.value_or(Record::object());
}
} // namespace

TEST(ContentRecords, SpellDefaultsFollowTheEffect) {
    // One row holds what a spell of that effect gets when its record names nothing but the effect.
    // A 0 or "" means that the effect brings no default for the field.
    struct Case {
        const char* effect;
        double damage, tick_damage, radius;
        const char* element;
        double duration, range;
        const char* projectile;
        double heal_percent, scale_per_level;
    };
    const Case cases[] = {
        { "heal", 0, 0, 0, "holy", 0, 0, "", 0.18, 0 },
        { "aoe_damage", 25, 0, 3, "magic", 0, 0, "", 0, 0 },
        { "heal_companion", 0, 0, 0, "holy", 0, 0, "", 0.25, 0 },
        { "targeted_damage", 50, 0, 0, "fire", 0, 8, "fire_bolt", 0, 0 },
        { "haste", 0, 0, 0, "", 12, 0, "", 0, 0 },
        { "taunt", 0, 0, 4, "", 5, 0, "", 0, 0 },
        { "targeted_heal", 0, 0, 0, "holy", 0, 7, "", 0.25, 0 },
        { "buff_shield", 0, 0, 0, "holy", 10, 0, "", 0, 0 },
        { "buff_mana_shield", 0, 0, 0, "energy", 8, 0, "", 0, 0.01 },
        { "buff_berserker", 0, 0, 0, "physical", 8, 0, "", 0, 0.02 },
        { "heal_armor", 0, 0, 0, "holy", 5, 0, "", 0.08, 0 },
        { "buff_group_shield", 0, 0, 5, "holy", 6, 0, "", 0, 0.03 },
        { "targeted_damage_purge", 30, 0, 0, "holy", 0, 8, "holy_arrow", 0, 0 },
        { "targeted_damage_mark", 35, 0, 0, "nature", 0, 8, "nature_blast", 0, 0 },
        { "dot_aoe", 0, 15, 4, "fire", 5, 0, "", 0, 0 },
        { "wall", 0, 0, 0, "energy", 6, 0, "", 0, 0 },
        { "aoe_stun", 100, 0, 6, "physical", 0, 0, "", 0, 0 },
        { "aoe_heal_shield", 0, 0, 6, "", 5, 0, "", 0, 0 },
        { "aoe_dot", 80, 20, 7, "energy", 4, 0, "", 0, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.effect);
        // Wrong-typed keys read as absent.
        Record r = { { "effect", c.effect }, { "damage", "muito" }, { "radius", nullptr },
                     { "element", 3 },       { "duration", true },  { "range", Record::array() } };
        // All five wrong-typed values must be passed over, so "muito" as damage leaves aoe_damage
        // at its 25 and not at 0. The remaining fields are not in the record at all and must give
        // the same kind of default.
        auto s = vandor::SpellConfig::read("k", r);
        EXPECT_TRUE(s.is_known_effect());
        EXPECT_DOUBLE_EQ(s.damage, c.damage);
        EXPECT_DOUBLE_EQ(s.tick_damage, c.tick_damage);
        EXPECT_DOUBLE_EQ(s.radius, c.radius);
        EXPECT_EQ(s.element, c.element);
        EXPECT_DOUBLE_EQ(s.duration, c.duration);
        EXPECT_DOUBLE_EQ(s.range, c.range);
        EXPECT_EQ(s.projectile_type, c.projectile);
        EXPECT_DOUBLE_EQ(s.base_heal_percent, c.heal_percent);
        EXPECT_DOUBLE_EQ(s.scale_per_level, c.scale_per_level);
    }
    // Pins the size of the effect list, so adding or removing an effect fails here until this
    // number and the table above are looked at again.
    EXPECT_EQ(vandor::SpellConfig::effects().size(), 20u);
}

TEST(ContentRecords, SpellCommonKeysAndFlags) {
    // Without a name the key is shown, but name itself stays unset, so code can still tell a given
    // name from the fallback. The same goes for cooldown, where unset differs from 0. An effect of
    // "" is not known and is refused in a protection zone.
    auto empty = vandor::SpellConfig::read("raio", Record::object());
    EXPECT_EQ(empty.display_name(), "raio");
    EXPECT_FALSE(empty.name.has_value());
    EXPECT_EQ(empty.effect, "");
    EXPECT_FALSE(empty.is_known_effect());
    EXPECT_FALSE(empty.allowed_in_protection_zone());
    EXPECT_EQ(empty.mana_cost, 0);
    EXPECT_FALSE(empty.cooldown.has_value());
    EXPECT_EQ(empty.volley_count, 8);
    EXPECT_EQ(empty.lightrain_count, 9);
    EXPECT_EQ(empty.pillar_count, 7);
    EXPECT_EQ(empty.lightning_count, 11);
    EXPECT_EQ(empty.wall_width, 3);
    EXPECT_EQ(empty.quantity, 1);
    EXPECT_EQ(empty.divine_heal_tier, "basic");
    EXPECT_DOUBLE_EQ(empty.mark_bonus, 0.25);
    EXPECT_DOUBLE_EQ(empty.max_redirect, 0.6);
    EXPECT_EQ(empty.chosen_visual(), "");

    auto s = vandor::SpellConfig::read("x", parse(R"({"name": "Chuva", "effect": "aoe_damage",
        "mana_cost": 12.9, "cooldown": 3, "visual_slash": true, "visual_volley": "yes",
        "visual_fire_vortex": true, "volley_count": 1e12, "lightning_count": -5})"));
    EXPECT_EQ(s.display_name(), "Chuva");
    EXPECT_EQ(s.mana_cost, 12);
    // The fallback of -1 can't equal the expected value, so an unset cooldown shows up as a failed
    // comparison. The value_or calls further down serve the same purpose.
    EXPECT_DOUBLE_EQ(s.cooldown.value_or(-1), 3.0);
    // Only a real boolean sets a flag; the text "yes" does not.
    EXPECT_FALSE(s.visuals.volley);
    // The first set flag in the effect's order wins.
    EXPECT_EQ(s.chosen_visual(), "visual_slash");
    // Counts are held in a range at both ends: 1e12 is brought down to 64 or less, and -5 is
    // raised to 0 instead of falling back to the default of 11.
    EXPECT_LE(s.volley_count, 64);
    EXPECT_EQ(s.lightning_count, 0);

    auto armor =
        vandor::SpellConfig::read("p", parse(R"({"effect": "heal_armor", "visual_armor_ring": true})"));
    // The ring flag picks no visual for heal_armor when it stands alone. With visual_vital_heal
    // beside it, that one is chosen.
    EXPECT_EQ(armor.chosen_visual(), "");
    armor = vandor::SpellConfig::read(
        "p", parse(R"({"effect": "heal_armor", "visual_armor_ring": true, "visual_vital_heal": true})"));
    EXPECT_EQ(armor.chosen_visual(), "visual_vital_heal");
    EXPECT_TRUE(armor.allowed_in_protection_zone());
    // A flag of another effect picks nothing.
    auto heal = vandor::SpellConfig::read("h", parse(R"({"effect": "heal", "visual_slash": true})"));
    EXPECT_EQ(heal.chosen_visual(), "");
    auto mark = vandor::SpellConfig::read("m", parse(R"({"effect": "targeted_damage_mark"})"));
    EXPECT_TRUE(mark.needs_enemy_target());
    EXPECT_FALSE(mark.allowed_in_protection_zone());
}

TEST(ContentRecords, ClassDefaultsAndLists) {
    auto c = vandor::ClassConfig::read("druid", Record::object());
    EXPECT_EQ(c.display_name(), "druid");
    EXPECT_FALSE(c.color.has_value());
    EXPECT_FALSE(c.hframes.has_value());
    EXPECT_EQ(c.vframes, 4);
    EXPECT_FALSE(c.has_dir_rows);
    EXPECT_EQ(c.dir_rows.up, 0);
    EXPECT_EQ(c.dir_rows.left, 1);
    EXPECT_EQ(c.dir_rows.down, 2);
    EXPECT_EQ(c.dir_rows.right, 3);
    EXPECT_DOUBLE_EQ(c.sprite_scale, 1.0);
    EXPECT_EQ(c.sprite_offset, (engine::Vec2 { 0, 0 }));
    EXPECT_EQ(c.base_health.value_or(100), 100);
    EXPECT_EQ(c.hp_per_level.value_or(15), 15);
    // An empty spell list means no restriction, so any name counts as known. As soon as the record
    // lists spells, only those are known, as the checks on "b" and "c" below show.
    EXPECT_TRUE(c.knows_spell("anything"));
    EXPECT_FALSE(c.spell_level("anything").has_value());

    c = vandor::ClassConfig::read("k", parse(R"({"name": 5, "color": [1, "x", 0], "hframes": 9.7,
        "dir_rows": {"down": 0, "up": "2"}, "sprite_offset": [3, -4], "base_health": 150,
        "primary_skills": ["distance", 3, "magic"], "spells": ["a", null, "b"],
        "spell_levels": {"b": 12.5, "a": "x", "c": 3}})"));
    EXPECT_EQ(c.display_name(), "k");
    // One bad component drops the whole colour; [1, "x", 0] is not patched up to 1, 0, 0.
    EXPECT_FALSE(c.color.has_value());
    EXPECT_EQ(c.hframes.value_or(0), 9);
    // The rows are read member by member: down takes its 0 in place of the default 2, and up,
    // given as text, falls back to 0.
    EXPECT_TRUE(c.has_dir_rows);
    EXPECT_EQ(c.dir_rows.down, 0);
    EXPECT_EQ(c.dir_rows.up, 0);
    EXPECT_EQ(c.sprite_offset, (engine::Vec2 { 3, -4 }));
    EXPECT_EQ(c.base_health.value_or(0), 150);
    // Both hold at once, because primary_skills names "distance" and "magic". The 3 between them
    // is skipped without ending the list.
    EXPECT_TRUE(c.is_ranged());
    EXPECT_TRUE(c.is_magic());
    EXPECT_EQ(c.spells, (std::vector<std::string> { "a", "b" }));
    EXPECT_TRUE(c.knows_spell("b"));
    // A level alone does not teach a spell: "c" has level 3 but is missing from the list, so it is
    // not known, though its level can still be asked for.
    EXPECT_FALSE(c.knows_spell("c"));
    EXPECT_EQ(c.spell_level("b").value_or(0), 12);
    // "a" is known but its level is text, so it has none. For "b", 12.5 is cut to 12.
    EXPECT_FALSE(c.spell_level("a").has_value());
    EXPECT_EQ(c.spell_level("c").value_or(0), 3);
}

TEST(ContentRecords, MonsterDefaultsAndFacingRows) {
    auto m = vandor::MonsterConfig::read("slime", Record::object());
    // Unlike classes and spells, a monster without a name shows a fixed word and not its key. Its
    // sprite_scale also stays unset, where a class gets 1.0.
    EXPECT_EQ(m.display_name(), "Enemy");
    EXPECT_FALSE(m.name.has_value());
    EXPECT_EQ(m.health, 20);
    EXPECT_EQ(m.attack_element, "physical");
    EXPECT_EQ(m.hframes, 9);
    EXPECT_EQ(m.vframes, 4);
    EXPECT_FALSE(m.sprite_scale.has_value());
    EXPECT_EQ(m.color, (engine::Color { 1, 1, 1, 1 }));
    EXPECT_EQ(m.xp, 10);
    EXPECT_EQ(m.damage_min, 3);
    EXPECT_EQ(m.damage_max, 8);
    EXPECT_EQ(m.gold_max, 5);
    EXPECT_DOUBLE_EQ(m.attack_range, 1.2);
    EXPECT_FALSE(m.ranged);
    EXPECT_DOUBLE_EQ(m.resistance("fire"), 1.0);
    EXPECT_TRUE(m.loot_table.empty());
    // Without dir_rows: left row 1, right row 3.
    EXPECT_EQ(m.dir_rows.left, 1);
    EXPECT_EQ(m.dir_rows.right, 3);

    m = vandor::MonsterConfig::read("x", parse(R"({"dir_rows": {"up": 3, "down": 0},
        "sprite_scale": 2, "color": [0.5, 2.0, -1], "resistances": {"fire": 0.5, "ice": "x"},
        "loot_table": [{"name": "Osso", "chance": 0.4}, {"name": "Ouro", "chance": 7}, "bad", {"name": "Pó"}]})"));
    // A dir_rows that leaves out left and right draws right on row 1 and left on row 3.
    EXPECT_TRUE(m.has_dir_rows);
    EXPECT_EQ(m.dir_rows.up, 3);
    EXPECT_EQ(m.dir_rows.down, 0);
    EXPECT_EQ(m.dir_rows.right, 1);
    EXPECT_EQ(m.dir_rows.left, 3);
    EXPECT_DOUBLE_EQ(m.sprite_scale.value_or(0), 2.0);
    // Numbers outside 0 to 1 are clamped, 2.0 to 1 and -1 to 0, and a missing fourth component
    // gives full alpha.
    EXPECT_EQ(m.color, (engine::Color { 0.5f, 1.0f, 0.0f, 1.0f }));
    EXPECT_DOUBLE_EQ(m.resistance("fire"), 0.5);
    // A resistance that is not a number counts as not listed, and what is not listed gives 1.0.
    EXPECT_DOUBLE_EQ(m.resistance("ice"), 1.0);
    // Four entries give three drops, since "bad" is no object. Later entries move up, so the one
    // without a chance sits at index 2.
    ASSERT_EQ(m.loot_table.size(), 3u);
    EXPECT_DOUBLE_EQ(m.loot_table[0].chance, 0.4);
    // Chances are held within 0 to 1: 7 becomes 1, and a missing chance reads as 0, not as
    // certain.
    EXPECT_DOUBLE_EQ(m.loot_table[1].chance, 1.0);
    EXPECT_DOUBLE_EQ(m.loot_table[2].chance, 0.0);
    EXPECT_EQ(m.loot_table[2].item.value("name", ""), "Pó");
}

TEST(ContentRecords, MonsterFacingRowsDependOnWhetherTheRecordIsThere) {
    struct Case {
        const char* record;
        bool has_rows;
        // Listed as up, left, down, right, the order in which the checks below read them.
        vandor::DirRows rows;
    } cases[] = {
        { "{}", false, { 0, 1, 2, 3 } },
        { R"({"dir_rows": 5})", false, { 0, 1, 2, 3 } },
        { R"({"dir_rows": [1, 2]})", false, { 0, 1, 2, 3 } },
        // Present but empty: every member is missing, so right is row 1 and left row 3.
        { R"({"dir_rows": {}})", true, { 0, 3, 2, 1 } },
        { R"({"dir_rows": {"left": 1}})", true, { 0, 1, 2, 1 } },
    };
    for (const Case& c : cases) {
        auto m = vandor::MonsterConfig::read("m", parse(c.record));
        // Only an object counts as present. A number or a list gives the plain rows, while an
        // empty object already swaps left and right. With just left given as 1, right still takes
        // its own fallback of 1, so both share a row.
        EXPECT_EQ(m.has_dir_rows, c.has_rows) << c.record;
        EXPECT_EQ(m.dir_rows.up, c.rows.up) << c.record;
        EXPECT_EQ(m.dir_rows.left, c.rows.left) << c.record;
        EXPECT_EQ(m.dir_rows.down, c.rows.down) << c.record;
        EXPECT_EQ(m.dir_rows.right, c.rows.right) << c.record;
    }
}

TEST(ContentRecords, SheetSizesAndRangesFromBrokenFilesStayUsable) {
    auto m = vandor::MonsterConfig::read(
        "x", parse(R"({"hframes": 0, "vframes": 1e9, "dir_rows": {"up": -4, "down": 1e12},
        "damage_min": 9, "damage_max": 2, "gold_min": 50, "gold_max": -1})"));
    // Frame counts stay within 1 to 64, so code that divides a sheet by them never meets 0.
    EXPECT_EQ(m.hframes, 1);
    EXPECT_EQ(m.vframes, 64);
    EXPECT_EQ(m.dir_rows.up, 0);
    // A facing row can't point past the sheet: with vframes cut to 64 the last row is 63. A
    // negative row becomes 0.
    EXPECT_EQ(m.dir_rows.down, 63);
    EXPECT_EQ(m.damage_min, 9);
    // When the range is upside down the lower bound wins and the upper one is raised to it: 9 to 2
    // becomes 9 to 9, and gold 50 to -1 becomes 50 to 50.
    EXPECT_EQ(m.damage_max, 9);
    EXPECT_EQ(m.gold_max, 50);
    auto c = vandor::ClassConfig::read("k", parse(R"({"hframes": -3, "vframes": 0})"));
    // A frame count that is present but too small becomes 1. It does not turn into an unset value,
    // which is kept for records without the key.
    EXPECT_EQ(c.hframes.value_or(0), 1);
    EXPECT_EQ(c.vframes, 1);
}

TEST(ContentRecords, NpcAndQuestDefaults) {
    struct Case {
        const char* type;
        const char* record;
        vandor::NpcService service;
    };
    // The type is looked at first, so the auctioneer is a market even with a shop list. After that
    // a shop goes before quests, as the ferreiro has both. A shop or quests value that is not a
    // list counts as having none.
    const Case cases[] = {
        { "auctioneer", R"({"shop": [{"name": "Espada"}]})", vandor::NpcService::Market },
        { "transporter", "{}", vandor::NpcService::Transport },
        { "banqueiro", "{}", vandor::NpcService::Bank },
        { "ferreiro", R"({"shop": [{"name": "Espada"}], "quests": [{"id": "q"}]})",
          vandor::NpcService::Shop },
        { "sabio", R"({"quests": [{"id": "q"}]})", vandor::NpcService::Quests },
        { "aldeao", R"({"shop": "x", "quests": {}})", vandor::NpcService::None },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(vandor::NpcConfig::read(c.type, parse(c.record)).service(), c.service);
    }
    // Underscores become spaces, and each word gets a capital first letter with the rest in lower
    // case, whatever the type used.
    EXPECT_EQ(vandor::NpcConfig::name_from_type("mestre_de_ARMAS"), "Mestre De Armas");
    EXPECT_EQ(vandor::NpcConfig::name_from_type(""), "");

    auto q = vandor::QuestConfig::read(Record::object());
    EXPECT_EQ(q.id, "");
    EXPECT_FALSE(q.title.has_value());
    EXPECT_FALSE(q.quest_type.has_value());
    EXPECT_FALSE(q.kills_needed.has_value());
    EXPECT_FALSE(q.gather_needed.has_value());
    EXPECT_EQ(q.target_radius, 3);
    EXPECT_EQ(q.reward_gold, 0);
    q = vandor::QuestConfig::read(parse(R"({"id": "q1", "quest_type": "gather", "target_item": "Osso",
        "gather_needed": 5, "kills_needed": "3", "reward_gold": 5000000000, "target_wx": 12.9})"));
    EXPECT_EQ(q.quest_type.value_or(""), "gather");
    EXPECT_EQ(q.gather_needed.value_or(0), 5);
    // The text "3" is not converted, so the count stays unset and can't be mistaken for a quest
    // that needs 0 kills.
    EXPECT_FALSE(q.kills_needed.has_value());
    // The reward does not fit 32 bits, so the field has to be wider than an int.
    EXPECT_EQ(q.reward_gold, 5000000000LL);
    EXPECT_EQ(q.target_wx, 12);
}

TEST(ContentRecords, MapWorldRegionAndItemDefaults) {
    auto m = vandor::MapConfig::read("cave", parse(R"({
        "npcs": [{"type": "a", "x": 1, "y": 2}, {"type": "b", "x": 1}],
        "item_spawns": [{"item_id": "pocao", "qty": 0, "x": 3, "y": 4}, {"item_id": "osso"}],
        "spawn_points": [{"type": "rat"}, {}],
        "objects": [{"type": "chest", "x": 5, "y": 6, "loot": [{"item_id": "ouro", "qty": -2}, {"qty": 3}]}, {"type": "door"}],
        "connections": {"stair_down": {"map": "deep"}, "east_border": {"entry_pos": [1, 1]},
                        "teleport_in": {"map": "town", "entry_pos": [7, 8]}}})"));
    EXPECT_EQ(m.file, "maps/mapa_vandor.txt");
    EXPECT_EQ(m.name, "cave");
    // An npc needs both x and y, so "b" is dropped. Item spawns, spawn points and objects are kept
    // with parts missing, as the counts below show.
    ASSERT_EQ(m.npcs.size(), 1u);
    EXPECT_EQ(m.npcs[0].type, "a");
    ASSERT_EQ(m.item_spawns.size(), 2u);
    // Quantities are at least 1: a 0, a negative or a missing qty all give 1.
    EXPECT_EQ(m.item_spawns[0].qty, 1);
    EXPECT_EQ(m.item_spawns[1].qty, 1);
    ASSERT_EQ(m.spawn_points.size(), 2u);
    EXPECT_EQ(m.spawn_points[1].type, "");
    ASSERT_EQ(m.objects.size(), 2u);
    // A loot entry without an item_id is dropped, even though it has a quantity.
    ASSERT_EQ(m.objects[0].loot.size(), 1u);
    EXPECT_EQ(m.objects[0].loot[0].qty, 1);
    EXPECT_EQ(m.objects[0].chest_type, "wood");
    EXPECT_FALSE(m.objects[1].x.has_value());
    EXPECT_EQ(m.objects[1].dir, "v");
    EXPECT_FALSE(m.objects[1].open);
    // A connection needs a target map, so east_border is left out and looking it up gives a null
    // pointer. One without entry_pos arrives at 2,2.
    ASSERT_EQ(m.connections.size(), 2u);
    ASSERT_NE(m.connection("stair_down"), nullptr);
    EXPECT_EQ(m.connection("stair_down")->entry_pos, (engine::Vec2i { 2, 2 }));
    EXPECT_EQ(m.connection("teleport_in")->entry_pos, (engine::Vec2i { 7, 8 }));
    EXPECT_EQ(m.connection("east_border"), nullptr);

    auto w = vandor::WorldData::read(parse(R"({"npcs": [{"type": "a", "x": 1, "y": 2, "floor": -1}],
        "connections": [{"kind": "stair_down"}, 5,
            {"kind": "stair_up", "target_x": 4, "target_y": "5", "target_floor": -1},
            {"kind": "teleport", "target_map": "mapa_vandor", "target_x": 16}], "objects": "x"})"));
    ASSERT_EQ(w.npcs.size(), 1u);
    EXPECT_EQ(w.npcs[0].floor, -1);
    // Only the 5 is skipped. Unlike the map's connections, these are kept without a target, and
    // the missing parts stay unset for the caller to test.
    ASSERT_EQ(w.connections.size(), 3u);
    EXPECT_FALSE(w.connections[0].entry_floor.has_value());
    EXPECT_FALSE(w.connections[0].target_floor.has_value());
    EXPECT_EQ(w.connections[1].target_x, 4);
    EXPECT_FALSE(w.connections[1].target_y.has_value()); // not a number
    EXPECT_EQ(w.connections[1].target_floor, -1);
    EXPECT_EQ(w.connections[1].target_map, "");
    EXPECT_EQ(w.connections[2].target_map, "mapa_vandor");
    EXPECT_TRUE(w.objects.empty());

    auto regions = vandor::RegionTier::read_sorted(parse(R"([
        {"id": "b", "display_order": 2}, {"display_order": 1}, {"id": "a", "display_order": 1, "cost": 50}, 7])"));
    // Sorted by display_order, so "b" with 2 moves from first to last. The two entries with 1 come
    // out in the order they had in the list. A region without a display name shows its id, and "?"
    // when it has no id either.
    ASSERT_EQ(regions.size(), 3u);
    EXPECT_EQ(regions[0].display_name, "?");
    EXPECT_EQ(regions[0].min_level, 1);
    EXPECT_EQ(regions[1].id, "a");
    EXPECT_EQ(regions[1].display_name, "a");
    EXPECT_EQ(regions[1].cost, 50);
    EXPECT_EQ(regions[2].id, "b");

    auto it = vandor::ItemConfig::read(
        parse(R"({"name": "Arco", "type": "weapon", "weight": "x", "damage": 7.8})"));
    EXPECT_EQ(it.damage, 7);
    // An unreadable weight gives 0, while a missing weapon_range gives 1.5.
    EXPECT_DOUBLE_EQ(it.weight, 0.0);
    EXPECT_DOUBLE_EQ(it.weapon_range, 1.5);
    EXPECT_EQ(it.quantity, 1);
    EXPECT_TRUE(it.is_equippable());
    EXPECT_EQ(vandor::ItemConfig::slot_of_type("armor"), "chest");
    EXPECT_EQ(vandor::ItemConfig::slot_of_type("staff"), "weapon");
    EXPECT_EQ(vandor::ItemConfig::slot_of_type("potion"), "");
    EXPECT_EQ(vandor::ItemConfig::slot_of_type("ui"), "");
}

TEST(ContentRecords, WorldDataByFloor) {
    WorldData w = WorldData::read(Record::parse(R"({
        "objects": [{"type": "door", "x": 1, "y": 1},
                    {"type": "chest", "x": 2, "y": 2, "floor": -1},
                    {"type": "tree_oak", "x": 3, "y": 3, "floor": 0},
                    {"type": "lamp", "x": 4, "y": 4, "floor": -1.7}],
        "npcs": [{"type": "banqueiro", "x": 5, "y": 5}, {"type": "guard", "x": 6, "y": 6, "floor": 2}]
    })"));
    auto surface = w.objects_on_floor(0);
    ASSERT_EQ(surface.size(), 2u); // no "floor" counts as the surface; table order kept
    EXPECT_EQ(surface[0]->type, "door");
    EXPECT_EQ(surface[1]->type, "tree_oak");
    auto below = w.objects_on_floor(-1);
    // The lamp's -1.7 is cut towards zero to -1, so it joins the chest. Rounding down would put it
    // on floor -2.
    ASSERT_EQ(below.size(), 2u);
    EXPECT_EQ(below[1]->type, "lamp");
    EXPECT_TRUE(w.objects_on_floor(5).empty());
    ASSERT_EQ(w.npcs_on_floor(0).size(), 1u);
    EXPECT_EQ(w.npcs_on_floor(0)[0]->type, "banqueiro");
    EXPECT_EQ(w.npcs_on_floor(2)[0]->type, "guard");
}
