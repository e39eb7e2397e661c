/*
 * Feeds save records into apply_char_save and checks what reaches the stored character, then
 * checks the record built for entering the world. Numbers out of range are mostly clamped, while
 * values of the wrong type and bad map ids are refused and leave the stored value. The return
 * value counts refusals: one for a refused field, or one for each refused row inside the
 * inventory. The fixture gives each save test a fresh level 1 knight, whose class sets the health
 * and mana limits.
 */
#include "server/char_save.hpp"
#include "server/character_record.hpp"
#include "server/class_table.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

using engine::Record;
using namespace server;

class CharSaveTest : public ::testing::Test {
protected:
    // The maximum at level n is the base plus n - 1 steps: 150 health and 30 mana at level 1, 170
    // and 40 at level 3.
    CharSaveTest() {
        knight.key = "knight";
        knight.base_health = 150;
        knight.base_mana = 30;
        knight.hp_per_level = 10;
        knight.mana_per_level = 5;
        c = new_character(7, "Ana", knight);
        c.id = 3;
    }
    ClassInfo knight;
    CharacterRecord c;
};

TEST_F(CharSaveTest, NumbersAreClampedToTheGamesRange) {
    struct Case {
        const char* key;
        Record value;
        // A pointer to member names the field to read back, so one loop serves all the cases; it
        // can only point at int64_t fields.
        int64_t CharacterRecord::*field;
        int64_t expected;
    };
    // A fraction is cut, 4.9 to 4. The value 1e30 is far past int64_t, so it has to be clamped
    // before it is converted. Zero hp becomes 1, so such a save does not store a character without
    // health.
    const Case cases[] = {
        { "level", 0, &CharacterRecord::level, 1 },
        { "level", 5000, &CharacterRecord::level, save_limits::MAX_LEVEL },
        { "level", 4.9, &CharacterRecord::level, 4 },
        { "gold", -5, &CharacterRecord::gold, 0 },
        { "gold", 1e30, &CharacterRecord::gold, save_limits::MAX_GOLD },
        { "gold", 1234, &CharacterRecord::gold, 1234 },
        { "xp", -1, &CharacterRecord::xp, 0 },
        { "magic_skill", 77, &CharacterRecord::magic_skill, 77 },
        { "weapon_skill", -3, &CharacterRecord::weapon_skill, 0 },
        { "hp", 100000, &CharacterRecord::hp, 150 }, // level 1 maximum
        { "hp", 0, &CharacterRecord::hp, 1 },
        { "mp", 100000, &CharacterRecord::mp, 30 },
    };
    for (const auto& k : cases) {
        // Each case starts from the untouched level 1 character; otherwise level 4 from an earlier
        // case would raise the hp maximum from 150 to 180.
        CharacterRecord copy = c;
        apply_char_save(copy, Record { { k.key, k.value } }, &knight);
        EXPECT_EQ(copy.*k.field, k.expected) << k.key << " = " << k.value.dump();
    }
}

TEST_F(CharSaveTest, MistypedFieldsKeepTheStoredValue) {
    c.gold = 50;
    c.level = 3;
    // Eight fields, eight refusals. Text that looks like a number is not parsed, and true is not
    // taken as level 1. attack_mode 9 is a number, but it is refused rather than clamped as gold
    // and level are.
    const int refused = apply_char_save(c,
                                        Record { { "gold", "999999" },
                                                 { "level", true },
                                                 { "attack_mode", 9 },
                                                 { "map_id", 5 },
                                                 { "pos_x", Record::array() },
                                                 { "inventory", "all of it" },
                                                 { "opened_chests", 3 },
                                                 { "quests", "todas" } },
                                        &knight);
    EXPECT_EQ(c.gold, 50);
    EXPECT_EQ(c.level, 3);
    EXPECT_EQ(c.attack_mode, 1);
    EXPECT_EQ(c.map_id, START_MAP_ID);
    EXPECT_EQ(c.pos_x, START_POS_X);
    EXPECT_EQ(c.quests, Record::object());
    EXPECT_EQ(refused, 8);
}

// The limit comes from the level in the same record: at level 3 health may reach 170, so 169
// stays, while the stored level 1 would have cut it to 150.
TEST_F(CharSaveTest, HpClampsToTheMaximumOfTheSavedLevel) {
    apply_char_save(c, Record { { "level", 3 }, { "hp", 169 }, { "mp", 999 } }, &knight);
    EXPECT_EQ(c.hp, 169); // 150 + 2 * 10
    EXPECT_EQ(c.mp, 40);  // 30 + 2 * 5
}

TEST_F(CharSaveTest, MapIdsAndPositions) {
    apply_char_save(c, Record { { "map_id", "world_floor-2" }, { "pos_x", 280 }, { "pos_y", 70000 } },
                    &knight);
    EXPECT_EQ(c.map_id, "world_floor-2");
    EXPECT_EQ(c.pos_x, 280);
    EXPECT_EQ(c.pos_y, save_limits::MAX_COORD);
    // Each bad id must leave the map set by the save above. world_floor99 has the right form but
    // is still refused, so the floor number is checked too.
    for (const char* bad : { "", "../../etc/passwd", "Mapa", "world_floor99", "world_floorx", "a b" }) {
        apply_char_save(c, Record { { "map_id", bad } }, &knight);
        EXPECT_EQ(c.map_id, "world_floor-2") << bad;
    }
}

TEST_F(CharSaveTest, InventoryRowsAreCheckedOneByOne) {
    // Twelve rows go in: four are kept in their order and eight are refused.
    Record rows = Record::array();
    rows.push_back({ { "slot", "backpack" },
                     { "slot_index", 2 },
                     { "item_name", "Poção" },
                     { "quantity", 5 },
                     { "item_data", { { "name", "Poção" }, { "quantity", 5 } } } });
    // The weapon slot has a single place, so index 7 becomes 0 and quantity 9 becomes 1 instead of
    // the row being refused.
    rows.push_back({ { "slot", "weapon" },
                     { "slot_index", 7 },
                     { "item_name", "Espada" },
                     { "quantity", 9 },
                     { "item_data", { { "name", "Espada" } } } });
    // Index 11 is the last hotbar place, since 12 is refused below.
    rows.push_back({ { "slot", "hotbar" },
                     { "slot_index", 11 },
                     { "item_name", "cura" },
                     { "item_data", { { "type", "spell" }, { "spell_key", "cura" } } } });
    rows.push_back(
        { { "slot", "hotbar" }, { "slot_index", 12 }, { "item_name", "too far" } }); // past the hotbar
    rows.push_back({ { "slot", "pocket" }, { "item_name", "x" } });                  // unknown slot
    // The first row for a place wins: the potion already holds backpack 2.
    rows.push_back(
        { { "slot", "backpack" }, { "slot_index", 2 }, { "item_name", "dup" } }); // same place twice
    rows.push_back({ { "slot", "backpack" }, { "slot_index", -1 }, { "item_name", "neg" } });
    rows.push_back({ { "slot", "backpack" }, { "slot_index", 3 }, { "item_name", std::string(65, 'n') } });
    rows.push_back({ { "slot", "backpack" }, { "slot_index", 4 } }); // an empty place
    // The place and the name are fine; the item data is refused for its size and takes the whole
    // row with it.
    rows.push_back({ { "slot", "backpack" },
                     { "slot_index", 5 },
                     { "item_name", "big" },
                     { "item_data", { { "blob", std::string(5000, 'x') } } } });
    rows.push_back(42);
    // Bad details do not cost the row: quantity -4 becomes 1 and the text gives way to an object,
    // with nothing added to the refused count.
    rows.push_back({ { "slot", "backpack" },
                     { "slot_index", 6 },
                     { "item_name", "Ouro" },
                     { "quantity", -4 },
                     { "item_data", "not a record" } });

    const int refused = apply_char_save(c, Record { { "inventory", rows } }, &knight);
    // This has to stop the test on failure, because the lines below index up to 3.
    ASSERT_EQ(c.inventory.size(), 4u);
    EXPECT_EQ(refused, 8);
    EXPECT_EQ(c.inventory[0].item_name, "Poção");
    EXPECT_EQ(c.inventory[0].quantity, 5);
    EXPECT_EQ(c.inventory[1].slot, "weapon");
    EXPECT_EQ(c.inventory[1].slot_index, 0);
    EXPECT_EQ(c.inventory[1].quantity, 1); // equipment always counts one
    EXPECT_EQ(c.inventory[2].item_data["spell_key"], "cura");
    EXPECT_EQ(c.inventory[3].item_name, "Ouro");
    EXPECT_EQ(c.inventory[3].quantity, 1);
    EXPECT_TRUE(c.inventory[3].item_data.is_object());
}

TEST_F(CharSaveTest, ListsAreBounded) {
    Record rows = Record::array();
    // i % 1000 makes the second thousand repeat the places of the first, so repeats also shorten
    // the list and the check below is only an upper bound.
    for (int i = 0; i < 2000; ++i)
        rows.push_back({ { "slot", "backpack" }, { "slot_index", i % 1000 }, { "item_name", "x" } });
    Record chests = Record::array();
    // Each chest has its own x, so the list is cut by the limit and not by the duplicate check.
    for (int i = 0; i < 5000; ++i)
        chests.push_back({ { "map_id", "mapa_vandor" }, { "x", i }, { "y", 1 } });
    apply_char_save(c, Record { { "inventory", rows }, { "opened_chests", chests } }, &knight);
    EXPECT_LE(c.inventory.size(), save_limits::MAX_INVENTORY_ROWS);
    EXPECT_EQ(c.opened_chests.size(), save_limits::MAX_OPENED_CHESTS);

    // Quest progress is kept as written while it is small: too many quests or too much text
    // keeps what was stored.
    const Record quests = Record::parse(R"({"a":{"kills":1}})");
    EXPECT_EQ(apply_char_save(c, Record { { "quests", quests } }, &knight), 0);
    Record many = Record::object();
    // The <= makes one quest more than the limit allows.
    for (size_t i = 0; i <= save_limits::MAX_QUESTS; ++i)
        many["q" + std::to_string(i)] = 1;
    // The text alone fills the byte limit, and the key and quotes around it go past it.
    Record long_text { { "a", std::string(save_limits::MAX_QUESTS_BYTES, 'x') } };
    EXPECT_EQ(apply_char_save(c, Record { { "quests", many } }, &knight), 1);
    EXPECT_EQ(apply_char_save(c, Record { { "quests", long_text } }, &knight), 1);
    EXPECT_EQ(c.quests, quests);
}

TEST_F(CharSaveTest, OpenedChestsAreDedupedAndChecked) {
    // Two of the four survive. The repeat and the empty map id are dropped; the last is kept, with
    // x raised from -5 to 0 and y cut from 1e12 to the limit, and so lands at index 1.
    Record chests = Record::array({
        { { "map_id", "mapa_vandor" }, { "x", 3 }, { "y", 4 } },
        { { "map_id", "mapa_vandor" }, { "x", 3 }, { "y", 4 } },
        { { "map_id", "" }, { "x", 1 }, { "y", 1 } },
        { { "map_id", "world_floor0" }, { "x", -5 }, { "y", 1e12 } },
    });
    apply_char_save(c, Record { { "opened_chests", chests } }, &knight);
    ASSERT_EQ(c.opened_chests.size(), 2u);
    EXPECT_EQ(c.opened_chests[1].x, 0);
    EXPECT_EQ(c.opened_chests[1].y, save_limits::MAX_COORD);
}

TEST(WorldEnterRecord, CarriesEveryKeyTheClientReads) {
    ClassInfo knight;
    knight.key = "knight";
    CharacterRecord c = new_character(1, "Ana", knight);
    c.id = 9;
    const Record r = world_enter_record(c, &knight);
    // The loop checks presence only; the values of a few keys are compared after it.
    for (const char* key : { "your_id",
                             "name",
                             "class",
                             "is_gm",
                             "level",
                             "xp",
                             "gold",
                             "max_hp",
                             "max_mp",
                             "hp",
                             "mp",
                             "attack_mode",
                             "weapon_skill",
                             "shielding_skill",
                             "magic_skill",
                             "distance_skill",
                             "skull",
                             "inventory",
                             "world_x",
                             "world_y",
                             "floor",
                             "map_id",
                             "pos",
                             "pz_rects",
                             "inventory_weight",
                             "capacity",
                             "opened_chests",
                             "quests",
                             "is_creator",
                             "pz_lock_until",
                             "white_skull_until",
                             "red_skull_until",
                             "doors",
                             "walls",
                             "ground_effects",
                             "players",
                             "monsters",
                             "dead_bodies",
                             "ground_items" })
        EXPECT_TRUE(r.contains(key)) << key;
    EXPECT_EQ(r["type"], "world_enter");
    EXPECT_EQ(r["your_id"], 9);
    EXPECT_EQ(r["map_id"], "mapa_vandor");
    EXPECT_EQ(r["pos"], (Record { { "x", 15 }, { "y", 18 } }));
    // World coordinates of 0 stand for a fixed map, which is where a new character starts.
    EXPECT_EQ(r["world_x"], 0);
}

TEST(WorldEnterRecord, AWorldFloorMapEntersTheChunkedWorld) {
    CharacterRecord c;
    c.map_id = "world_floor-1";
    c.pos_x = 280;
    c.pos_y = 251;
    // The class may be null here. The floor is read from the end of the map id, so world_floor-1
    // gives -1.
    Record r = world_enter_record(c, nullptr);
    EXPECT_EQ(r["world_x"], 280);
    EXPECT_EQ(r["world_y"], 251);
    EXPECT_EQ(r["floor"], -1);
    c.pos_x = c.pos_y = 0; // (0, 0) would fall back to a fixed map
    r = world_enter_record(c, nullptr);
    EXPECT_EQ(r["world_x"], 1);
    EXPECT_EQ(r["world_y"], 1);
}

} // namespace
