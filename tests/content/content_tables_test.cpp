// The shipped content tables, loaded the way the client loads them, and checked against each
// other: every name that one table uses must exist in the table it points into.

#include "client/services/game_data.hpp"
#include "engine/core/log.hpp"
#include "engine/platform/files.hpp"

#if __has_include("server/class_table.hpp")
#include "server/class_table.hpp"
// Set only when the server header is on the include path. The last test of the file is compiled
// under it, so a build without the server still compiles and runs the rest.
#define VANDOR_HAVE_SERVER_CLASSES 1
#endif

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;
namespace rec = engine::rec;
using engine::Record;
using vandor::GameData;

namespace {

// Inclusive upper bound for spell unlock levels, the level requirement of equippable items and the
// minimum level of regions: 60 passes, 61 fails.
constexpr int MAX_LEVEL = 60;

// The elements that damage, resistances and effect drawings know.
const std::set<std::string> ELEMENTS { "physical", "fire", "ice",   "water", "energy",
                                       "nature",   "holy", "magic", "death" };

// One load of the real content for the whole suite.
class ContentTables : public ::testing::Test {
protected:
    // GoogleTest calls this once, before the first test of the suite, so the tests share one load
    // and must leave it unchanged.
    static void SetUpTestSuite() {
        // The process id keeps two test processes that run at the same time from using, and at the
        // end deleting, the same folder.
        _user = fs::temp_directory_path() / ("vandor_content_test_" + std::to_string(::getpid()));
        fs::create_directories(_user);
        ASSERT_TRUE(engine::files::init({ VANDOR_SOURCE_DIR, _user.string() }));
        // The capture has to exist before load() runs, or the loader's messages would be missed.
        // It is local to this function, so the text of its lines is copied into _load_log for the
        // test that reads them later.
        engine::log::Capture log;
        _gd = std::make_unique<GameData>();
        _gd->load();
        for (const auto& line : log.lines())
            _load_log.push_back(line.text);
    }
    // Undoes the setup in reverse: the tables go first, then the file layer, then the folder. The
    // error_code overload of remove_all reports a failed deletion without throwing, so leftover
    // files do not fail the suite.
    static void TearDownTestSuite() {
        _gd.reset();
        engine::files::shutdown();
        std::error_code ec;
        fs::remove_all(_user, ec);
    }

    // Hands out a const reference, so that no test can alter the tables the following tests read.
    static const GameData& gd() { return *_gd; }

    // Entries without a name, such as the slot pictures, are left out. The set therefore never
    // holds an empty string, and a loot or shop entry whose name reads as empty counts as unknown.
    static std::set<std::string> item_names() {
        std::set<std::string> names;
        for (const auto& [id, e] : gd().items.items()) {
            std::string n = rec::s(e, "name");
            if (!n.empty()) names.insert(n);
        }
        return names;
    }

    // A picture path as the tables write it: a content path in the folder the art generator
    // draws that kind of picture into, a PNG, inside its root. Whether the file is there is the
    // art's own test: the pictures are generated from these tables.
    static void expect_picture(const std::string& path, const std::string& where, std::string_view folder) {
        // An ASSERT returns only from the function it stands in, so an empty path ends this helper
        // while the calling test goes on. The trace adds the owner and the path to each failure
        // reported below.
        SCOPED_TRACE(where + ": " + path);
        ASSERT_FALSE(path.empty());
        EXPECT_TRUE(path.starts_with("res://assets/")) << "pictures are content paths";
        EXPECT_TRUE(path.starts_with(folder)) << "expected under " << folder;
        EXPECT_TRUE(path.ends_with(".png"));
        EXPECT_EQ(path.find(' '), std::string::npos);
        // A path must already be spelled the way normalize() would return it; one that is merely
        // equivalent after normalizing fails.
        auto norm = engine::files::normalize(path);
        ASSERT_TRUE(norm.has_value());
        EXPECT_EQ(*norm, path) << "not in normal form";
    }

    // One copy for the whole suite: GoogleTest builds a new fixture object for each test, so
    // ordinary members would not outlive the first one.
    static inline std::unique_ptr<GameData> _gd;
    static inline fs::path _user;
    static inline std::vector<std::string> _load_log;
};

// Goes through iterators because a range-for over a Record yields the values without their keys.
// The keys are copies, in the table's own iteration order.
std::vector<std::string> keys_of(const Record& table) {
    std::vector<std::string> keys;
    for (auto it = table.begin(); it != table.end(); ++it)
        keys.push_back(it.key());
    return keys;
}

// Reads the bytes unchanged. A file that cannot be opened gives an empty string, not an exception.
std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Ids that a file names twice at its top level (a JSON parser would keep only one of them).
std::vector<std::string> duplicate_top_level_keys(const std::string& text) {
    std::vector<std::string> dups;
    std::set<std::string> seen;
    // The parser reports a key with the number of objects and arrays open around it, so depth 1
    // means the top level. In {"a":{"b":1},"a":2} both "a" keys arrive at depth 1 and "b" at depth
    // 2, and the result is just "a".
    auto cb = [&](int depth, nlohmann::ordered_json::parse_event_t ev, nlohmann::ordered_json& parsed) {
        if (ev == nlohmann::ordered_json::parse_event_t::key && depth == 1) {
            std::string k = parsed.get<std::string>();
            // insert() reports false for a key seen before. An id that occurs three times is
            // therefore listed twice.
            if (!seen.insert(k).second) dups.push_back(k);
        }
        return true;
    };
    // The callback does the work, so the parsed value is dropped. The last argument turns
    // exceptions off: malformed text ends the parse early and the duplicates found up to then are
    // returned.
    auto ignored = nlohmann::ordered_json::parse(text, cb, false);
    (void)ignored;
    return dups;
}

} // namespace

TEST_F(ContentTables, EveryShippedTableLoads) {
    // Every table, the map tables included, loads without a complaint.
    for (const auto& line : _load_log) {
        // The complaints are recognised by their wording, so these two strings must match what the
        // loader logs. Other log lines are let through.
        EXPECT_EQ(line.find("JSON invalido"), std::string::npos) << line;
        EXPECT_EQ(line.find("nao encontrou"), std::string::npos) << line;
    }
    // The emptiness checks catch a table that came out empty without one of the complaints above.
    EXPECT_FALSE(gd().maps_config.empty());
    EXPECT_FALSE(gd().world_data.empty());
    EXPECT_FALSE(gd().monsters.empty());
    EXPECT_FALSE(gd().spells.empty());
    EXPECT_FALSE(gd().npcs.empty());
    EXPECT_FALSE(gd().items.empty());
    EXPECT_FALSE(gd().region_tiers.empty());
    // The loader has to drop this key, since the item tests walk the whole table and take each
    // entry for an item.
    EXPECT_FALSE(gd().items.contains("_comment"));
    for (const char* cls : { "knight", "paladin", "sorcerer" })
        EXPECT_TRUE(gd().classes.contains(cls)) << cls;

    // Duplicates can be found only in the raw text; in the loaded tables the repeated ids have
    // already been merged into one.
    for (const char* file : { "monsters.json", "spells.json", "classes.json", "npcs.json", "items.json" }) {
        SCOPED_TRACE(file);
        EXPECT_TRUE(duplicate_top_level_keys(read_file(fs::path(VANDOR_SOURCE_DIR) / "data" / file)).empty());
    }

    auto baseline =
        engine::parse_record(read_file(fs::path(VANDOR_SOURCE_DIR) / "data" / "_pck_baseline.json"));
    ASSERT_TRUE(baseline.has_value());
    EXPECT_FALSE(rec::s(*baseline, "pck_version").empty());
}

// Checks both directions: each spell a class names must be in the spell table, and each spell of
// the table must be collected in used_spells by at least one class.
TEST_F(ContentTables, ClassesAreCompleteAndTheirSpellsExist) {
    std::set<std::string> used_spells;
    for (const auto& key : keys_of(gd().classes)) {
        SCOPED_TRACE(key);
        const Record& raw = gd().class_record(key);
        auto c = gd().class_config(key);
        EXPECT_TRUE(c.name.has_value());
        EXPECT_FALSE(c.description.empty());
        EXPECT_TRUE(c.color.has_value());
        expect_picture(c.sprite, "class " + key, "res://assets/classes/");
        // value_or(0) turns a missing frame count into 0, which fails the check instead of being
        // read from an empty optional.
        EXPECT_GT(c.hframes.value_or(0), 0);
        EXPECT_GT(c.vframes, 0);
        EXPECT_TRUE(c.has_dir_rows);
        // Direction rows are zero-based indexes into the sheet's vframes rows: with vframes at 4,
        // rows 0 to 3 pass and 4 fails.
        for (int row : { c.dir_rows.up, c.dir_rows.left, c.dir_rows.down, c.dir_rows.right }) {
            EXPECT_GE(row, 0);
            EXPECT_LT(row, c.vframes);
        }
        // contains() has to come first: raw is const, and operator[] on a const JSON object is
        // undefined for a key that is not there.
        for (const char* k : { "base_health", "base_mana", "base_damage", "hp_per_level", "mana_per_level",
                               "damage_per_level" })
            EXPECT_TRUE(raw.contains(k) && raw[k].is_number()) << k;
        EXPECT_GT(c.base_health.value_or(0), 0);
        EXPECT_FALSE(c.primary_skills.empty());
        for (const auto& skill : c.primary_skills) {
            const std::set<std::string> skills { "weapon", "distance", "shielding", "magic" };
            EXPECT_TRUE(skills.count(skill)) << skill;
        }

        // Fatal, because front() is called on this list below and needs at least one element.
        ASSERT_FALSE(c.spells.empty());
        EXPECT_LE(c.spells.size(), 12u) << "the hotbar holds twelve";
        // Carries the level of the spell before. Levels 1, 3, 3, 8 pass, as equal neighbours are
        // allowed; 1, 8, 3 fails at the 3.
        int previous = 0;
        for (const auto& sp : c.spells) {
            SCOPED_TRACE(sp);
            EXPECT_FALSE(gd().spell(sp).empty()) << "class names a spell the spell table lacks";
            auto lvl = c.spell_level(sp);
            ASSERT_TRUE(lvl.has_value()) << "no unlock level";
            EXPECT_GE(*lvl, previous) << "spells are listed in unlock order";
            EXPECT_LE(*lvl, MAX_LEVEL);
            previous = *lvl;
            used_spells.insert(sp);
        }
        // As the list is in unlock order, its first spell is the earliest one, so looking at that
        // one is enough.
        EXPECT_EQ(c.spell_level(c.spells.front()).value_or(0), 1) << "a new character has a spell";
        // The reverse of the loop above: a level given for a spell that is not in the class's list
        // fails too.
        for (const auto& [sp, lvl] : c.spell_levels)
            EXPECT_TRUE(std::find(c.spells.begin(), c.spells.end(), sp) != c.spells.end()) << sp;
    }
    for (const auto& key : keys_of(gd().spells))
        EXPECT_TRUE(used_spells.count(key)) << "no class casts " << key;
}

// Each spell is checked by itself while the effects and flags in use are collected. The two loops
// at the end then require that each effect and flag known to SpellConfig is used by some spell.
TEST_F(ContentTables, SpellsUseEveryEffectAndEveryVisual) {
    std::set<std::string> effects, flags;
    for (const auto& key : keys_of(gd().spells)) {
        SCOPED_TRACE(key);
        const Record& raw = gd().spell(key);
        auto s = gd().spell_config(key);
        EXPECT_TRUE(s.is_known_effect()) << s.effect;
        // A spell may have no element; one that is given must be in ELEMENTS.
        if (!s.element.empty()) {
            EXPECT_TRUE(ELEMENTS.count(s.element)) << s.element;
        }
        // A chat line in lower case that equals a key casts it, so keys are lower case and are
        // no word anybody would say on its own.
        std::string lower = key;
        // The lambda takes unsigned char because std::tolower is undefined for negative values,
        // which a plain char can hold for non-ASCII bytes.
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char ch) { return std::tolower(ch); });
        EXPECT_EQ(key, lower);
        EXPECT_NE(key.find('_'), std::string::npos) << "a one-word key would eat chat lines";
        EXPECT_TRUE(s.name.has_value());
        EXPECT_FALSE(s.description.empty());
        EXPECT_GT(s.mana_cost, 0);
        EXPECT_GT(s.cooldown.value_or(0), 0.0);
        effects.insert(s.effect);
        bool any_flag = false;
        for (const auto& flag : vandor::SpellConfig::visual_flags()) {
            if (!rec::b(raw, flag)) continue;
            flags.insert(flag);
            // The armour ring does not count as a visual of its own: it only accompanies
            // vital_heal on a heal_armor spell, which is checked separately below.
            if (flag != "visual_armor_ring") any_flag = true;
        }
        // A flag the effect does not read would draw nothing.
        if (any_flag) {
            EXPECT_FALSE(s.chosen_visual().empty()) << "a visual flag of another effect";
        }
        if (s.visuals.armor_ring) {
            EXPECT_TRUE(s.effect == "heal_armor" && s.visuals.vital_heal);
        }
        // The loop above asks only for known flags, so a misspelled one would go unnoticed there.
        // This one starts from the keys actually written and looks each of them up among the known
        // flags.
        for (auto it = raw.begin(); it != raw.end(); ++it)
            if (it.key().starts_with("visual_")) {
                EXPECT_TRUE(std::count(vandor::SpellConfig::visual_flags().begin(),
                                       vandor::SpellConfig::visual_flags().end(), it.key()))
                    << "unknown flag " << it.key();
            }
        // Only spells aimed at an enemy or an ally need a positive range; the others may leave it
        // at zero.
        if (s.needs_enemy_target() || s.needs_ally_target()) {
            EXPECT_GT(s.range, 0.0);
        }
    }
    for (const auto& e : vandor::SpellConfig::effects())
        EXPECT_TRUE(effects.count(e)) << "unused effect " << e;
    for (const auto& f : vandor::SpellConfig::visual_flags())
        EXPECT_TRUE(flags.count(f)) << "unused flag " << f;
}

TEST_F(ContentTables, ConjuredFoodIsACatalogueItem) {
    const Record& food = gd().item_by_name("Alimento Mágico");
    ASSERT_FALSE(food.empty());
    EXPECT_EQ(rec::s(food, "type"), "food");
    EXPECT_EQ(gd().icon_path("Alimento Mágico"), "res://assets/alimento-magico.png");
}

TEST_F(ContentTables, ItemsHaveUniqueNamesPicturesAndASaneEconomy) {
    std::map<std::string, std::string> by_name;
    int equippable = 0;
    std::set<std::string> types;
    for (const auto& [id, e] : gd().items.items()) {
        SCOPED_TRACE(id);
        // Fatal, so the whole test stops at the first entry that is not an object, before
        // ItemConfig reads it.
        ASSERT_TRUE(e.is_object());
        auto it = vandor::ItemConfig::read(e);
        // Slot pictures share the table with the items. The continue keeps them out of the name,
        // price and type checks, and out of the types collected for the coverage check below.
        if (it.type == "ui") {
            EXPECT_TRUE(id.starts_with("ui_slot_"));
            EXPECT_TRUE(it.name.empty()) << "slot pictures are not items";
            expect_picture(it.icon, id, "res://assets/UI/icons/");
            continue;
        }
        ASSERT_FALSE(it.name.empty());
        // emplace() leaves the existing entry in place when the name is taken, so the message
        // shows the id that had it first. The message is evaluated only on failure.
        EXPECT_TRUE(by_name.emplace(it.name, id).second) << "name also used by " << by_name[it.name];
        // The conjured food is the one item whose picture is accepted outside the items folder;
        // its own test pins the exact path.
        expect_picture(it.icon, id, it.name == "Alimento Mágico" ? "res://assets/" : "res://assets/items/");
        types.insert(it.type);
        EXPECT_GE(it.weight, 0.0);
        EXPECT_GE(it.sell_price, 0);
        // An item without a buy price is exempt here. With a price of 10, a sell price of 9 passes
        // and 10 fails.
        if (it.buy_price > 0) {
            EXPECT_LT(it.sell_price, it.buy_price) << "selling back would print gold";
        }
        if (it.is_equippable()) {
            ++equippable;
            EXPECT_FALSE(it.stackable);
            EXPECT_GE(it.level_req, 0);
            EXPECT_LE(it.level_req, MAX_LEVEL);
        }
        if (it.type == "weapon") {
            EXPECT_GT(it.damage, 0);
        }
        // The sum lets a potion restore health, mana or both, but not nothing.
        if (it.type == "potion") {
            EXPECT_GT(it.heal + it.mana, 0);
        }
        if (!it.subtype.empty()) {
            EXPECT_EQ(it.type, "weapon");
            EXPECT_TRUE(it.subtype == "melee" || it.subtype == "ranged") << it.subtype;
        }
    }
    EXPECT_GT(equippable, 0);
    for (const char* t :
         { "weapon", "staff", "shield", "head", "legs", "boots", "ring", "amulet", "potion", "food", "misc" })
        EXPECT_TRUE(types.count(t)) << "no item of type " << t;
    // Body armour may be listed under either type name; one of them is enough.
    EXPECT_TRUE(types.count("chest") || types.count("armor"));

    for (const char* slot :
         { "weapon", "shield", "head", "chest", "legs", "boots", "ring", "amulet", "backpack", "utility" }) {
        SCOPED_TRACE(slot);
        EXPECT_FALSE(gd().slot_icon(slot).empty());
        EXPECT_EQ(rec::s(gd().item(std::string("ui_slot_") + slot), "type"), "ui");
    }

    // Each class finds a weapon at level 1.
    auto has_weapon = [&](auto pred) {
        for (const auto& [id, e] : gd().items.items()) {
            auto it = vandor::ItemConfig::read(e);
            // An item with a level requirement of 0 counts as well as one with 1. The predicate is
            // a template parameter because each lambda passed in has its own type.
            if (it.level_req <= 1 && pred(it)) return true;
        }
        return false;
    };
    EXPECT_TRUE(
        has_weapon([](const vandor::ItemConfig& i) { return i.type == "weapon" && i.subtype == "melee"; }));
    EXPECT_TRUE(
        has_weapon([](const vandor::ItemConfig& i) { return i.type == "weapon" && i.subtype == "ranged"; }));
    EXPECT_TRUE(has_weapon([](const vandor::ItemConfig& i) { return i.type == "staff"; }));
}

TEST_F(ContentTables, MonstersAreCompleteAndDropCatalogueItems) {
    const auto names = item_names();
    for (const char* t : { "rat", "harpia", "dragon", "draconato", "skeleton", "naga", "kraken" })
        EXPECT_TRUE(gd().monsters.contains(t)) << t;
    EXPECT_GE(gd().monsters.size(), 20u);
    std::set<std::string> display_names;
    for (const auto& type : keys_of(gd().monsters)) {
        SCOPED_TRACE(type);
        auto m = gd().monster_config(type);
        EXPECT_TRUE(m.name.has_value());
        EXPECT_TRUE(display_names.insert(m.display_name()).second)
            << "two monsters named " << m.display_name();
        EXPECT_GT(m.health, 0);
        EXPECT_GT(m.xp, 0);
        // Equal bounds are allowed, which gives a fixed amount for damage or gold.
        EXPECT_LE(m.damage_min, m.damage_max);
        EXPECT_LE(m.gold_min, m.gold_max);
        EXPECT_GT(m.attack_range, 0.0);
        expect_picture(m.sprite, "monster " + type, "res://assets/monsters/");
        EXPECT_TRUE(m.has_dir_rows);
        for (int row : { m.dir_rows.up, m.dir_rows.left, m.dir_rows.down, m.dir_rows.right }) {
            EXPECT_GE(row, 0);
            EXPECT_LT(row, m.vframes);
        }
        EXPECT_TRUE(ELEMENTS.count(m.attack_element)) << m.attack_element;
        for (const auto& [element, mult] : m.resistances) {
            EXPECT_TRUE(ELEMENTS.count(element)) << element;
            EXPECT_GE(mult, 0.0) << element;
        }
        EXPECT_FALSE(m.loot_table.empty());
        for (const auto& loot : m.loot_table) {
            std::string n = rec::s(loot.item, "name");
            EXPECT_TRUE(names.count(n)) << "loot names an unknown item: " << n;
            // The default of -1 makes a missing chance fail the check for a positive value. A
            // chance of exactly 1 is allowed.
            double chance = rec::f(loot.item, "chance", -1);
            EXPECT_GT(chance, 0.0);
            EXPECT_LE(chance, 1.0);
        }
    }
}

TEST_F(ContentTables, NpcsOfferEveryServiceAndTheirShopsAndQuestsPointAtRealThings) {
    const auto names = item_names();
    for (const char* t : { "auctioneer", "transporter", "banqueiro", "innkeeper" })
        EXPECT_TRUE(gd().npcs.contains(t)) << t;

    // Declared outside the NPC loop, so quest ids must be unique across all NPCs and not just
    // within one.
    std::set<std::string> quest_ids, quest_kinds, shop_types;
    for (const auto& type : keys_of(gd().npcs)) {
        SCOPED_TRACE(type);
        auto n = gd().npc_config(type);
        EXPECT_TRUE(n.name.has_value());
        EXPECT_TRUE(n.greeting.has_value());
        expect_picture(n.sprite, "npc " + type, "res://assets/npcs/");
        for (const auto& entry : n.shop) {
            std::string name = rec::s(entry, "name");
            SCOPED_TRACE(name);
            // Records the failure and moves on to the next entry, so one run reports each unknown
            // item and no price is checked for an item that does not exist.
            if (!names.count(name)) {
                ADD_FAILURE() << "shop sells an unknown item";
                continue;
            }
            // A copy of the catalogue entry with the shop's fields laid over it. If the catalogue
            // says buy 10 and sell 4 and the shop entry sets buy_price to 15, the checks below see
            // 15 and 4. The copy leaves the shared table as it was.
            Record merged = gd().item_by_name(name);
            merged.update(entry);
            auto item = vandor::ItemConfig::read(merged);
            EXPECT_GT(item.buy_price, 0);
            EXPECT_GT(item.buy_price, item.sell_price);
            shop_types.insert(item.type);
        }
        for (const auto& q : n.quests) {
            SCOPED_TRACE(q.id);
            EXPECT_FALSE(q.id.empty());
            EXPECT_TRUE(quest_ids.insert(q.id).second)
                << "quest ids key the active quests and must be unique";
            // Fatal, because the optional is dereferenced on the next line and again in the last
            // branch.
            ASSERT_TRUE(q.quest_type.has_value());
            quest_kinds.insert(*q.quest_type);
            EXPECT_TRUE(q.title.has_value());
            EXPECT_FALSE(q.description.empty());
            EXPECT_TRUE(q.target_name.has_value());
            EXPECT_GT(q.reward_xp, 0);
            // Each kind of quest is checked only for its own fields: a monster type and a count,
            // an item name and a count, or a radius. A kind outside these three is a failure.
            if (q.quest_type == "kill") {
                EXPECT_TRUE(gd().monsters.contains(q.target_type)) << q.target_type;
                EXPECT_GT(q.kills_needed.value_or(0), 0);
            } else if (q.quest_type == "gather") {
                EXPECT_TRUE(names.count(q.target_item)) << q.target_item;
                EXPECT_GT(q.gather_needed.value_or(0), 0);
            } else if (q.quest_type == "explore") {
                EXPECT_GT(q.target_radius, 0);
            } else {
                ADD_FAILURE() << "unknown quest type " << *q.quest_type;
            }
        }
    }
    for (const char* kind : { "kill", "gather", "explore" })
        EXPECT_TRUE(quest_kinds.count(kind)) << kind;
    for (const char* t : { "weapon", "staff", "potion", "ring", "amulet", "shield", "head", "legs", "boots" })
        EXPECT_TRUE(shop_types.count(t)) << "no shop sells " << t;
}

TEST_F(ContentTables, RegionsAreOrderedAndNameRealMonsters) {
    auto regions = gd().regions();
    ASSERT_GE(regions.size(), 2u);
    std::set<std::string> ids;
    std::set<int> orders;
    // Starts at 0, so the first region may have any level from 0 up; after that a region may
    // repeat the level before it but not go below it.
    int previous_level = 0;
    for (const auto& r : regions) {
        SCOPED_TRACE(r.id);
        EXPECT_FALSE(r.id.empty());
        EXPECT_TRUE(ids.insert(r.id).second);
        EXPECT_TRUE(orders.insert(r.display_order).second) << "rows with equal order have no defined order";
        EXPECT_NE(r.display_name, r.id);
        EXPECT_TRUE(gd().monsters.contains(r.primary_monster)) << r.primary_monster;
        EXPECT_GE(r.min_level, previous_level) << "destinations open up in display order";
        EXPECT_LE(r.min_level, MAX_LEVEL);
        EXPECT_GE(r.cost, 0);
        previous_level = r.min_level;
    }
    // The file lists them in display order too.
    for (size_t i = 0; i < regions.size(); ++i)
        EXPECT_EQ(rec::s(gd().region_tiers[i], "id"), regions[i].id);
}

#ifdef VANDOR_HAVE_SERVER_CLASSES
TEST_F(ContentTables, StandInServerReadsTheSameClasses) {
    // Parses the raw file itself and does not go through GameData, so two separate readers of the
    // same text are compared.
    auto table =
        server::ClassTable::from_json_text(read_file(fs::path(VANDOR_SOURCE_DIR) / "data" / "classes.json"));
    // Equal sizes, together with each client key being found below, mean that both sides hold the
    // same set of classes.
    EXPECT_EQ(table.size(), gd().classes.size());
    for (const auto& key : keys_of(gd().classes)) {
        SCOPED_TRACE(key);
        const auto* info = table.find(key);
        // Fatal, because the pointer is dereferenced right after it.
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->name, gd().class_config(key).display_name());
        // A base health missing on the client side is compared as -1, not as an ordinary-looking
        // number.
        EXPECT_EQ(info->base_health, gd().class_config(key).base_health.value_or(-1));
    }
}
#endif
