// The art generator: which pictures it makes for the content tables, their sizes, that it refuses
// paths leaving assets/, and that it draws the same pixels every time.
#ifdef VANDOR_HAVE_ARTGEN

#include "tools/artgen/catalog.hpp"
#include "tools/artgen/tiles.hpp"
#include "tools/artgen/words.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace artgen;

namespace {

TEST(ArtgenPaths, OnlySafePngPathsUnderAssetsAreAccepted) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        { "res://assets/monsters/rat.png", "assets/monsters/rat.png" },
        { "assets/items/espada.png", "assets/items/espada.png" },
        { "res:///assets/npcs/guard.png", "assets/npcs/guard.png" },
        { "res://assets/../secret.png", "" },
        { "res://assets/items/../../x.png", "" },
        { "res://data/classes.png", "" },
        { "/etc/passwd.png", "" },
        { "res://assets/fonts/face.png", "" },
        { "res://assets/items/espada.jpg", "" },
        { "res://assets/items\\\\espada.png", "" },
        { "res://assets/items//espada.png", "" },
        { "", "" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(normalise_asset_path(c.in), c.out) << c.in;
}

// An underscore parts words just as a space does, so "ice_wolf" answers to both "ice" and "wolf".
// A keyword hidden inside a word does not count ("ant" in "Fantasma", "rat" in "pirate"), yet one
// that starts a word may be followed by more letters: "bats" has "bat" and "escorpiao" has
// "escorpi", while "combat" does not have "bat".
TEST(ArtgenWords, ShortKeywordsMatchWholeWordsOnly) {
    EXPECT_FALSE(Words("ghost Fantasma").has("ant"));
    EXPECT_FALSE(Words("pirate captain").has("rat"));
    EXPECT_TRUE(Words("ice_wolf Lobo Gélido").any({ "ice" }));
    EXPECT_TRUE(Words("ice_wolf Lobo Gélido").has("wolf"));
    EXPECT_TRUE(Words("dragon_lord").has("dragon"));
    EXPECT_TRUE(Words("Dragons of the east").has("dragon"));
    EXPECT_TRUE(Words("bats").has("bat"));
    EXPECT_FALSE(Words("combat").has("bat"));
    EXPECT_TRUE(Words("escorpiao gigante").has("escorpi"));
}

// Gives each test its own content root holding empty data folders. A test writes the tables it
// needs, then calls catalog(), which reads them from disk, so every write() has to come first.
class ArtgenCatalog : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id and the test name keep roots apart when several test processes run at
        // once. Process ids are reused, so a folder left by an earlier run is removed before the
        // new one is made.
        _root =
            fs::temp_directory_path() / ("artgen_test_" + std::to_string(::getpid()) + "_" + info->name());
        fs::remove_all(_root);
        fs::create_directories(_root / "data" / "maps");
    }
    void TearDown() override {
        std::error_code ec;
        // The error_code overload keeps a failed clean-up from throwing out of TearDown.
        fs::remove_all(_root, ec);
    }
    // The parent folder must exist already, since ofstream creates none and SetUp makes only data/
    // and data/maps/. The stream is a temporary, so the text is flushed and the file closed when
    // the statement ends.
    void write(const std::string& rel, const std::string& text) {
        std::ofstream(_root / rel, std::ios::binary) << text;
    }
    std::map<std::string, AssetEntry> catalog() {
        std::vector<std::string> warnings;
        std::map<std::string, AssetEntry> out;
        // Moving e in the same call that reads e.path is fine: both arguments travel as
        // references, and the pair builds its key before its value. When two entries share a path,
        // the first one stays.
        for (AssetEntry& e : build_catalog(_root.string(), warnings))
            out.emplace(e.path, std::move(e));
        // Replaced on every call, so a test that looks at _warnings must call catalog()
        // beforehand.
        _warnings = warnings;
        return out;
    }
    fs::path _root;
    std::vector<std::string> _warnings;
};

TEST_F(ArtgenCatalog, FixedPicturesComeWithoutAnyTable) {
    auto c = catalog();
    // Ends the test here when the atlas is absent, because at() on the next line would throw.
    ASSERT_TRUE(c.count("assets/Tiles/tileset.png"));
    Image atlas = c.at("assets/Tiles/tileset.png").make();
    EXPECT_EQ(atlas.w(), TILE * TILE_COUNT);
    EXPECT_EQ(atlas.h(), TILE);
    for (const char* p :
         { "assets/UI/skull.png", "assets/UI/logo.png", "assets/UI/main_menu_bg.png",
           "assets/Tiles/teleport_in_anim.png", "assets/Tiles/deco_tree_oak.png", "assets/gm_sprite.png",
           "assets/UI/icons/icon_play.png", "assets/UI/btn_attack_seguir.png", "assets/dead-body-mago.png" })
        EXPECT_TRUE(c.count(p)) << p;
    Image tp = c.at("assets/Tiles/teleport_out_anim.png").make();
    EXPECT_EQ(tp.w(), 500);
    EXPECT_EQ(tp.h(), 500);
}

TEST_F(ArtgenCatalog, SheetsFollowTheirTablesLayout) {
    write("data/monsters.json", R"({
        "rat": {"name": "Rato", "sprite": "res://assets/monsters/rat.png", "hframes": 6, "vframes": 2},
        "odd": {"sprite": "res://assets/monsters/odd.png", "hframes": "nine", "vframes": 1e9},
        "nan": {"sprite": "res://assets/monsters/nan.png", "hframes": -4}
    })");
    write("data/classes.json",
          R"({"knight": {"sprite": "res://assets/classes/knight.png", "hframes": 8, "vframes": 4}})");
    auto c = catalog();
    // make() draws the whole sheet, at 32 pixels a frame: 6 columns by 2 rows give 192 by 64.
    Image rat = c.at("assets/monsters/rat.png").make();
    EXPECT_EQ(rat.w(), 6 * 32);
    EXPECT_EQ(rat.h(), 2 * 32);
    // Wrong types take the default; sizes from outside are clamped before they allocate.
    const AssetEntry& odd = c.at("assets/monsters/odd.png");
    // The 9 is the default column count, not the word "nine" read as a number. The row count 1e9
    // is cut to 16, and the -4 columns of "nan" are raised to 1.
    EXPECT_EQ(odd.hframes, 9);
    EXPECT_EQ(odd.vframes, 16);
    EXPECT_EQ(c.at("assets/monsters/nan.png").hframes, 1);
    // The game master's sheet uses the class's layout.
    Image gm = c.at("assets/gm_sprite.png").make();
    EXPECT_EQ(gm.w(), 8 * 32);
    EXPECT_EQ(gm.h(), 4 * 32);
}

// Four ways to reach a picture: "guard" has a record without a sprite and takes
// assets/npcs/guard.png, "smith" keeps its own path, and "fisher" and "hermit" are known only from
// their places on the maps. The type "../evil" would lead out of the folder once put into the
// default path, so no catalog path may hold "..".
TEST_F(ArtgenCatalog, NpcsPlacedWithoutARecordGetTheDefaultPicture) {
    write("data/npcs.json",
          R"({"guard": {"name": "Guarda"}, "smith": {"sprite": "res://assets/people/smith.png"}})");
    write("data/maps/maps.json",
          R"({"town": {"npcs": [{"type": "fisher", "x": 1, "y": 2}, {"type": "../evil"}]}})");
    write("data/maps/world_data.json", R"({"npcs": [{"type": "hermit", "x": 3, "y": 4, "floor": -1}]})");
    auto c = catalog();
    EXPECT_TRUE(c.count("assets/npcs/guard.png"));
    EXPECT_TRUE(c.count("assets/people/smith.png"));
    EXPECT_TRUE(c.count("assets/npcs/fisher.png"));
    EXPECT_TRUE(c.count("assets/npcs/hermit.png"));
    for (const auto& [path, e] : c)
        EXPECT_EQ(path.find(".."), std::string::npos) << path;
}

TEST_F(ArtgenCatalog, ItemIconsAndRefusedPaths) {
    // "_comment" holds a string where the other keys hold records, and must not upset the reading
    // of the rest. "nested" has no icon, only a picture path one level down.
    write("data/items.json", R"({
        "_comment": "notes",
        "espada": {"name": "Espada", "type": "weapon", "icon": "res://assets/items/espada.png"},
        "ui_slot_ring": {"type": "ui", "icon": "res://assets/UI/icons/slot_ring.png"},
        "bad": {"name": "Mau", "icon": "res://assets/../../outside.png"},
        "nested": {"name": "X", "extra": {"picture": "res://assets/misc/thing.png"}}
    })");
    auto c = catalog();
    ASSERT_TRUE(c.count("assets/items/espada.png"));
    Image icon = c.at("assets/items/espada.png").make();
    EXPECT_EQ(icon.w(), 32);
    EXPECT_EQ(icon.h(), 32);
    EXPECT_TRUE(c.count("assets/UI/icons/slot_ring.png"));
    // Any other string naming a PNG under assets/ gets a picture too.
    EXPECT_TRUE(c.count("assets/misc/thing.png"));
    bool warned = false;
    // Looks for the record's id: its name is "Mau" and its path has no "bad" in it.
    for (const std::string& w : _warnings)
        warned = warned || w.find("bad") != std::string::npos;
    EXPECT_TRUE(warned);
    for (const auto& [path, e] : c)
        EXPECT_EQ(path.find("outside"), std::string::npos);
}

TEST_F(ArtgenCatalog, BrokenTablesGiveTheFixedSetOnly) {
    // Two kinds of failure: text that does not parse, and valid JSON whose top level is an array
    // instead of an object.
    write("data/monsters.json", "{ not json");
    write("data/items.json", "[1, 2, 3]");
    auto c = catalog();
    EXPECT_TRUE(c.count("assets/Tiles/tileset.png"));
    for (const auto& [path, e] : c)
        EXPECT_NE(path.rfind("assets/monsters/", 0), 0u) << path;
}

TEST_F(ArtgenCatalog, EveryPictureIsDrawnTheSameTwice) {
    write("data/monsters.json", R"({"dragon": {"sprite": "res://assets/monsters/dragon.png"}})");
    write("data/items.json",
          R"({"pocao": {"name": "Poção", "type": "potion", "icon": "res://assets/items/pocao.png"}})");
    for (const auto& [path, e] : catalog()) {
        Image a = e.make(), b = e.make();
        // Two empty images would compare equal, so the width is checked before the pixels.
        ASSERT_GT(a.w(), 0) << path;
        EXPECT_TRUE(a.pixels() == b.pixels()) << path;
        EXPECT_EQ(a.w() % e.hframes, 0) << path;
        EXPECT_EQ(a.h() % e.vframes, 0) << path;
    }
}

// The pictures under assets/ are the generator's current output, apart from those replaced by hand.
// Pixels are compared, not bytes, so another PNG encoder does not matter.
TEST(ArtgenCommitted, PicturesMatchWhatTheGeneratorDraws) {
    std::set<std::string> handmade;
    // If the list cannot be opened, the loop reads nothing and every picture is compared.
    std::ifstream list(fs::path(VANDOR_SOURCE_DIR) / "assets" / "handmade.txt");
    for (std::string line; std::getline(list, line);) {
        // Without a '#', find gives npos and substr keeps the whole line. "assets/a.png  # mine"
        // ends up as "assets/a.png".
        line = line.substr(0, line.find('#'));
        // On a line of blanks the search gives npos, and npos + 1 wraps to 0, so the whole line is
        // erased and skipped below.
        line.erase(line.find_last_not_of(" \t\r") + 1);
        line.erase(0, line.find_first_not_of(" \t"));
        if (!line.empty()) handmade.insert(line);
    }
    std::vector<std::string> warnings;
    int compared = 0;
    for (const AssetEntry& e : build_catalog(VANDOR_SOURCE_DIR, warnings)) {
        if (handmade.count(e.path)) continue;
        Image on_disk = Image::load_png((fs::path(VANDOR_SOURCE_DIR) / e.path).string());
        ASSERT_GT(on_disk.w(), 0) << e.path << " is missing: run `ninja generate_assets`";
        Image drawn = e.make();
        std::vector<Rgba> a = drawn.pixels(), b = on_disk.pixels();
        // Colour under zero alpha cannot be seen, so such pixels are made equal on both sides: red
        // 200 at alpha 0 matches red 0 at alpha 0.
        for (Rgba& p : a)
            if (p.a == 0) p = Rgba {};
        for (Rgba& p : b)
            if (p.a == 0) p = Rgba {};
        // The sizes are compared as well because pixel lists alone can agree across shapes: 2 by 8
        // and 4 by 4 both hold 16.
        EXPECT_TRUE(drawn.w() == on_disk.w() && drawn.h() == on_disk.h() && a == b)
            << e.path << " differs from what artgen draws: run `ninja generate_assets` (or list it in "
            << "assets/handmade.txt when it was replaced by hand)";
        ++compared;
    }
    // Keeps the test from passing on an empty catalog or on a handmade list that covers nearly
    // everything.
    EXPECT_GT(compared, 100);
}

TEST(ArtgenTiles, FloorsAreOpaqueAndVoidIsEmpty) {
    // Every ground, wall and water tile covers its whole cell; decorations drawn as tiles may not.
    for (int id : { 0,  1,  2,  3,  4,  5,  6,  7,  10, 12, 18,  26,  27,
                    28, 37, 42, 45, 54, 56, 58, 61, 64, 84, 108, 116, 118 }) {
        Image t = make_tile(id);
        int clear = 0;
        // Counting first gives one failure per tile instead of one per pixel.
        for (const Rgba& p : t.pixels())
            clear += p.a < 255;
        EXPECT_EQ(clear, 0) << "tile " << id;
    }
    Image v = make_tile(119);
    for (const Rgba& p : v.pixels())
        EXPECT_EQ(p.a, 0);
    // Distinct kinds look distinct.
    EXPECT_FALSE(make_tile(2).pixels() == make_tile(42).pixels());
    EXPECT_FALSE(make_tile(26).pixels() == make_tile(27).pixels());
}

} // namespace

#endif
