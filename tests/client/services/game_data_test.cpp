/*
 * Runs GameData::load() against real files on disk. The fixture gives each test a fresh content
 * folder and user folder under the system's temporary folder and brings the file layer up on them.
 * A test writes the full set of small tables, overwrites or removes the one it is about, loads a
 * GameData, and compares both the raw tables and the typed readers built from them. Tables have to
 * be on disk before load() is called, since a GameData shows what it read then; a test that
 * changes the files loads a new object.
 */
#include "client/services/game_data.hpp"
#include "engine/core/log.hpp"
#include "engine/platform/files.hpp"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;
using engine::Record;
using vandor::GameData;

namespace {

// A content folder and a user folder of its own, with res:// pointed at them.
class GameDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps parallel runs of the test program apart, and the counter separates
        // repeated set-ups within one process: the first folder name ends in _0, the next in _1.
        // The test name is there so that a folder left behind can be recognised.
        static std::atomic<int> counter { 0 };
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        _root = fs::temp_directory_path() / ("vandor_game_data_" + std::to_string(::getpid()) + "_" +
                                             info->name() + "_" + std::to_string(counter++));
        // Process ids are reused, so a folder of the same name may remain from an earlier run; its
        // tables would otherwise be loaded with this test's.
        fs::remove_all(_root);
        fs::create_directories(content() / "data" / "maps");
        fs::create_directories(_root / "user");
        // The content folder goes first and the user folder second. A fatal failure here makes
        // gtest skip the test body, but TearDown still runs.
        ASSERT_TRUE(engine::files::init({ content().string(), (_root / "user").string() }));
    }

    void TearDown() override {
        // The file layer is taken down before the folders it points at are deleted. The error_code
        // form of remove_all reports through ec instead of throwing, so a failed cleanup does not
        // fail the test.
        engine::files::shutdown();
        std::error_code ec;
        fs::remove_all(_root, ec);
    }

    fs::path content() const { return _root / "content"; }

    // Parent folders are created on the way, so a test can name a path in a tree that does not
    // exist yet, as the pack test does. The stream is a temporary that closes at the end of its
    // statement, which puts the text on disk before a load() that follows.
    static void write(const fs::path& p, const std::string& text) {
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }
    void write_data(const std::string& rel, const std::string& text) const {
        write(content() / "data" / rel, text);
    }

    // Every table present and small, so a test changes only the one it is about.
    void write_all_tables() const {
        write_data("monsters.json", R"({"rat": {"name": "Rato", "health": 12}})");
        write_data("spells.json", R"({"bola_de_fogo": {"effect": "targeted_damage"}})");
        write_data("classes.json", R"({"knight": {"name": "Gladiadora"}})");
        write_data("npcs.json", R"({"banqueiro": {"name": "Banqueiro"}})");
        write_data("maps/maps.json", R"({"mapa_vandor": {"name": "Vandor"}})");
        // This is the one table the broken-table test leaves whole in all its cases, so its icon
        // lookup for "Espada" has an answer every time.
        write_data("items.json",
                   R"({"espada": {"name": "Espada", "icon": "res://assets/items/espada.png"}})");
        write_data("maps/world_data.json", R"({"objects": [], "npcs": [], "connections": []})");
        write_data("maps/region_tiers.json", R"({"regions": [{"id": "vandor"}]})");
    }

    // Zips a folder's contents into a pack with the zip tool.
    fs::path make_pack(const fs::path& folder) const {
        // The archive is written beside the folder being packed, not inside it. Its name is fixed
        // and zip adds to an archive that exists, so a second call in the same test would mix two
        // folders into one pack.
        fs::path zip = _root / "pack.zip";
        std::string cmd = "cd '" + folder.string() + "' && zip -q -r '" + zip.string() + "' .";
        // An EXPECT is used because gtest's ASSERT macros need a function that returns void, and
        // this one returns the path.
        EXPECT_EQ(std::system(cmd.c_str()), 0);
        return zip;
    }

    fs::path _root;
};

// Walks the table in its own order, so comparing the result with a list checks the order of the
// keys as well as which ones are there.
std::vector<std::string> keys_of(const Record& table) {
    std::vector<std::string> keys;
    for (auto it = table.begin(); it != table.end(); ++it)
        keys.push_back(it.key());
    return keys;
}

} // namespace

TEST_F(GameDataTest, LoadsEveryTableAndKeepsKeyOrder) {
    write_all_tables();
    // The keys are deliberately not alphabetical: a container that sorted them would give alpha,
    // mid, zeta and fail the comparison below.
    write_data("classes.json", R"({"zeta": {}, "alpha": {}, "mid": {"spells": ["b", "a"]}})");
    write_data("items.json",
               R"({"z_item": {"name": "Z"}, "a_item": {"name": "A"}, "m_item": {"name": "M"}})");
    GameData gd;
    gd.load();
    EXPECT_EQ(keys_of(gd.classes), (std::vector<std::string> { "zeta", "alpha", "mid" }));
    EXPECT_EQ(keys_of(gd.items), (std::vector<std::string> { "z_item", "a_item", "m_item" }));
    EXPECT_EQ(gd.class_config("mid").spells, (std::vector<std::string> { "b", "a" }));
    EXPECT_EQ(gd.monster_config("rat").display_name(), "Rato");
    EXPECT_EQ(gd.spell_config("bola_de_fogo").effect, "targeted_damage");
    EXPECT_EQ(gd.npc_config("banqueiro").display_name(), "Banqueiro");
    EXPECT_EQ(gd.map_config("mapa_vandor").name, "Vandor");
    ASSERT_TRUE(gd.world_data.is_object());
    EXPECT_TRUE(gd.world_data.contains("connections"));
    // The file wraps its list in an object; region_tiers holds the inner list, so the size is the
    // number of regions.
    ASSERT_EQ(gd.region_tiers.size(), 1u);
    EXPECT_EQ(gd.regions().at(0).id, "vandor");
}

TEST_F(GameDataTest, CommentIsRemovedFromItemsAndGivesNoIcon) {
    write_all_tables();
    // The comment entry looks like a complete item with a name and an icon. If it were dropped
    // only after the icons had been indexed by name, icon_path("Nota") would still find its
    // picture.
    write_data("items.json", R"({
        "_comment": {"name": "Nota", "icon": "res://assets/nota.png"},
        "pocao": {"name": "Poção", "icon": "res://assets/items/pocao.png"}
    })");
    GameData gd;
    gd.load();
    EXPECT_FALSE(gd.items.contains("_comment"));
    EXPECT_EQ(gd.items.size(), 1u);
    EXPECT_EQ(gd.icon_path("Nota"), "");
    EXPECT_EQ(gd.icon_path("Poção"), "res://assets/items/pocao.png");
}

TEST_F(GameDataTest, LaterDuplicateNameWinsTheIconWhileLookupByNameTakesTheFirst) {
    write_all_tables();
    // Two entries share the name "Espada". The icon index lets the later one overwrite, giving
    // b.png, while item_by_name stops at the first, giving damage 5.
    write_data("items.json", R"({
        "espada_a": {"name": "Espada", "icon": "res://assets/a.png", "damage": 5},
        "outra": {"name": "Outra", "icon": "res://assets/o.png"},
        "espada_b": {"name": "Espada", "icon": "res://assets/b.png", "damage": 9},
        "sem_icone": {"name": "Outra"},
        "sem_nome": {"icon": "res://assets/x.png"},
        "ui_slot_weapon": {"type": "ui", "icon": "res://assets/UI/slots/slot_weapon.png"},
        "ui_slot_ring": {"type": "ui"}
    })");
    GameData gd;
    gd.load();
    EXPECT_EQ(gd.icon_path("Espada"), "res://assets/b.png");
    EXPECT_EQ(gd.item_by_name("Espada").value("damage", 0), 5);
    // A later entry without an icon still replaces the earlier one's.
    EXPECT_EQ(gd.icon_path("Outra"), "");
    // The entry "sem_nome" has an icon but no name, and must not become reachable through a blank
    // name.
    EXPECT_EQ(gd.icon_path(""), "");
    EXPECT_EQ(gd.icon_path("Inexistente"), "");
    EXPECT_TRUE(gd.item_by_name("").empty());
    // The slot name is matched to the item key with the prefix ui_slot_, so "weapon" reads
    // ui_slot_weapon. An entry without an icon (ring) and a slot without an entry (boots) give the
    // same answer.
    EXPECT_EQ(gd.slot_icon("weapon"), "res://assets/UI/slots/slot_weapon.png");
    EXPECT_EQ(gd.slot_icon("ring"), "");
    EXPECT_EQ(gd.slot_icon("boots"), "");
}

TEST_F(GameDataTest, BrokenOrMissingTableIsLoggedAndEmptyWhileOthersLoad) {
    struct Case {
        const char* what;
        const char* file; // under data/
        const char* text; // nullptr: the file is missing
        const char* log_line;
    };
    // Text that does not parse, a top level that is not an object and a file with nothing in it
    // share one message; a file that is not there has another.
    const Case cases[] = {
        { "bad json", "monsters.json", "{\"rat\": {", "GameData: JSON invalido em res://data/monsters.json" },
        { "not an object", "spells.json", "[1, 2, 3]", "GameData: JSON invalido em res://data/spells.json" },
        { "empty file", "npcs.json", "", "GameData: JSON invalido em res://data/npcs.json" },
        { "missing", "classes.json", nullptr, "GameData: nao encontrou res://data/classes.json" },
        { "missing maps", "maps/maps.json", nullptr, "GameData: nao encontrou res://data/maps/maps.json" },
        { "missing world", "maps/world_data.json", nullptr,
          "GameData: nao encontrou res://data/maps/world_data.json" },
        { "broken regions", "maps/region_tiers.json", "{",
          "GameData: JSON invalido em res://data/maps/region_tiers.json" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Rewriting all the tables at the start of each case repairs the one the previous case
        // broke.
        write_all_tables();
        fs::path p = content() / "data" / c.file;
        // Only nullptr removes the file; a pointer to any text, however short, writes it.
        if (c.text)
            write(p, c.text);
        else
            fs::remove(p);

        // A new capture per case, opened before the load, so the count below covers this case's
        // lines alone.
        engine::log::Capture log;
        GameData gd;
        gd.load();
        EXPECT_TRUE(log.contains(c.log_line));
        // Exactly one line shows that the other tables loaded without complaint.
        EXPECT_EQ(log.count("GameData:"), 1);

        std::string f = c.file;
        // Each check compares two booleans, so it holds both ways: the table named by the case
        // must be empty and the other ones must not be.
        EXPECT_EQ(gd.monsters.empty(), f == "monsters.json");
        EXPECT_EQ(gd.spells.empty(), f == "spells.json");
        EXPECT_EQ(gd.classes.empty(), f == "classes.json");
        EXPECT_EQ(gd.npcs.empty(), f == "npcs.json");
        EXPECT_EQ(gd.maps_config.empty(), f == "maps/maps.json");
        EXPECT_EQ(gd.world_data.empty(), f == "maps/world_data.json");
        EXPECT_EQ(gd.region_tiers.empty(), f == "maps/region_tiers.json");
        EXPECT_FALSE(gd.items.empty());
        // A table that failed to load keeps its kind: the regions stay a list and the classes an
        // object, so code that iterates them needs no special case.
        EXPECT_TRUE(gd.region_tiers.is_array());
        EXPECT_TRUE(gd.classes.is_object());
        // Readers still answer with their defaults.
        EXPECT_EQ(gd.class_config("nobody").display_name(), "nobody");
        EXPECT_EQ(gd.icon_path("Espada"), "res://assets/items/espada.png");
    }
}

TEST_F(GameDataTest, RegionFileWithoutRegionsGivesAnEmptyList) {
    write_all_tables();
    // All three texts are valid JSON objects; the list is absent, an object or a string.
    for (const char* text : { R"({})", R"({"regions": {"id": "x"}})", R"({"regions": "x"})" }) {
        SCOPED_TRACE(text);
        write_data("maps/region_tiers.json", text);
        GameData gd;
        gd.load();
        EXPECT_TRUE(gd.region_tiers.is_array());
        EXPECT_TRUE(gd.region_tiers.empty());
        EXPECT_TRUE(gd.regions().empty());
    }
}

TEST_F(GameDataTest, MountedPackTableReplacesTheBuiltInOne) {
    write_all_tables();
    fs::path pack_dir = _root / "pack_src";
    write(pack_dir / "data" / "classes.json", R"({"pack_class": {"name": "Do Pacote"}})");
    // Here the comment is a plain string, not an object, and it has to be removed all the same.
    write(pack_dir / "data" / "items.json",
          R"({"_comment": "pacote", "escudo": {"name": "Escudo", "icon": "res://assets/items/escudo.png"}})");
    fs::path zip = make_pack(pack_dir);

    GameData before;
    before.load();
    EXPECT_TRUE(before.classes.contains("knight"));

    ASSERT_TRUE(engine::files::mount_pack(zip.string()));
    GameData gd;
    gd.load();
    // A pack's file takes the place of the whole built-in file and is not merged with it, so
    // "knight" is gone here, and so is the icon of "Espada" below.
    EXPECT_EQ(keys_of(gd.classes), (std::vector<std::string> { "pack_class" }));
    EXPECT_EQ(gd.class_config("pack_class").display_name(), "Do Pacote");
    EXPECT_FALSE(gd.items.contains("_comment"));
    EXPECT_EQ(gd.icon_path("Escudo"), "res://assets/items/escudo.png");
    EXPECT_EQ(gd.icon_path("Espada"), "");
    // Tables the pack does not carry still come from the built-in folder.
    EXPECT_EQ(gd.monster_config("rat").display_name(), "Rato");

    ASSERT_TRUE(engine::files::unmount_pack(zip.string()));
    GameData after;
    after.load();
    EXPECT_TRUE(after.classes.contains("knight"));
}

TEST_F(GameDataTest, MissingKeysGiveEmptyRecordsAndTablesStayUnchanged) {
    write_all_tables();
    GameData gd;
    gd.load();
    // The size is taken before the lookups to show that asking for a key the table lacks does not
    // insert it.
    const size_t n = gd.monsters.size();
    EXPECT_TRUE(gd.monster("dragon").empty());
    EXPECT_TRUE(gd.npc("nobody").empty());
    EXPECT_TRUE(gd.item("nothing").empty());
    // The name itself stays unset, so a caller can choose its own fallback with value_or, while
    // display_name() supplies "Enemy".
    EXPECT_EQ(gd.monster_config("dragon").display_name(), "Enemy");
    EXPECT_EQ(gd.monster_config("dragon").name.value_or("dragon"), "dragon");
    EXPECT_EQ(gd.monsters.size(), n);
    EXPECT_FALSE(gd.monsters.contains("dragon"));
    // An NPC type missing from the table is still placed with its derived name and picture.
    auto npc = gd.npc_config("velho_sabio");
    // The name is derived from the key: velho_sabio has its underscore turned into a space and
    // each word capitalised. The picture path uses the key as it is.
    EXPECT_EQ(npc.display_name(), "Velho Sabio");
    EXPECT_EQ(npc.greeting.value_or("Olá, aventureiro!"), "Olá, aventureiro!");
    EXPECT_EQ(npc.sprite, "assets/npcs/velho_sabio.png");
}

TEST_F(GameDataTest, TypedRecordsAreParsedOnceInFileOrder) {
    write_all_tables();
    // The value of "alpha" is a number instead of a record; it still takes its place in the order.
    write_data("classes.json", R"({"zeta": {"name": "Z", "color": [1, 0, 0]}, "alpha": 5, "mid": {}})");
    write_data("items.json", R"({
        "espada_a": {"name": "Espada", "damage": 5},
        "sem_nome": {"damage": 1},
        "espada_b": {"name": "Espada", "damage": 9}
    })");
    GameData gd;
    gd.load();
    std::vector<std::string> keys;
    for (const vandor::ClassConfig& c : gd.class_configs())
        keys.push_back(c.key);
    // Every entry in file order; one that is no record reads with all its defaults.
    EXPECT_EQ(keys, (std::vector<std::string> { "zeta", "alpha", "mid" }));
    EXPECT_EQ(gd.class_config("alpha").display_name(), "alpha");
    EXPECT_FALSE(gd.class_config("alpha").color.has_value());

    // The same record each time: read at load, not on every call.
    const vandor::ClassConfig& zeta = gd.class_config("zeta");
    // Addresses are compared, not contents: the lookup by key and the list's find() must lead to
    // the one stored object.
    EXPECT_EQ(&zeta, &gd.class_config("zeta"));
    EXPECT_EQ(&zeta, gd.class_configs().find("zeta"));
    EXPECT_EQ(zeta.color->r, 1.0f);

    // The typed lookup by name follows the same rule as the raw one, where the first duplicate
    // wins: damage 5 from espada_a. The second is reachable by its id only, with damage 9.
    ASSERT_NE(gd.item_config_by_name("Espada"), nullptr);
    EXPECT_EQ(gd.item_config_by_name("Espada")->id, "espada_a");
    EXPECT_EQ(gd.item_config_by_name("Espada")->damage, 5);
    EXPECT_EQ(gd.item_config("espada_b").damage, 9);
    EXPECT_EQ(gd.item_config_by_name(""), nullptr);
    EXPECT_EQ(gd.item_config_by_name("Nada"), nullptr);
    EXPECT_EQ(gd.world().connections.size(), 0u);
}

TEST_F(GameDataTest, KeysATableLacksGiveStableDefaultsWithinABound) {
    write_all_tables();
    GameData gd;
    gd.load();
    // The default record carries the key that was asked for and is kept, so a second call returns
    // the same address. It is stored apart from the table's own entries, which is why find() gives
    // nullptr and the size stays 1.
    const vandor::ClassConfig& nobody = gd.class_config("nobody");
    EXPECT_EQ(nobody.display_name(), "nobody");
    EXPECT_EQ(&nobody, &gd.class_config("nobody"));
    EXPECT_EQ(gd.class_configs().find("nobody"), nullptr);
    EXPECT_EQ(gd.class_configs().size(), 1u);

    // Keys from the server are unbounded: past the bound they share one keyless record, and the
    // ones kept before stay where they were.
    for (int i = 0; i < 2000; ++i)
        (void)gd.monster_config("m" + std::to_string(i));
    // Asked for first, m0 has a record of its own with its key in type. The keys m1998 and m1999
    // came past the bound, so both calls return the address of the shared record.
    const vandor::MonsterConfig& early = gd.monster_config("m0");
    EXPECT_EQ(early.type, "m0");
    const vandor::MonsterConfig& late = gd.monster_config("m1999");
    EXPECT_EQ(late.health, 20);
    EXPECT_EQ(late.display_name(), "Enemy");
    EXPECT_EQ(&late, &gd.monster_config("m1998"));
    // NPC defaults are still derived from their key after the monster lookups have run past their
    // bound.
    EXPECT_EQ(gd.npc_config("velho_sabio").sprite, "assets/npcs/velho_sabio.png");
}
