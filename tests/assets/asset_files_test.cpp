// Every picture and track that the content tables and the client's code name must exist under
// assets/, with the size its users cut it by, and the whole folder must stay small.

#include "engine/core/record.hpp"

#include <SDL.h>
#include <SDL_mixer.h>
#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
namespace rec = engine::rec;
using engine::Record;

namespace {

// Taken from the build, so the tests find the files whatever the working directory is.
const fs::path ROOT = VANDOR_SOURCE_DIR;

// A file that cannot be opened gives an empty string, which the callers then treat as a bad table
// or a bad picture. Binary mode keeps the bytes of PNG and Ogg files unchanged.
std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A missing or malformed table becomes an empty object, so loops over it run zero times without an
// error. Tests built on it therefore also check that they found something, such as a minimum
// number of paths or sheets.
Record read_table(const fs::path& p) {
    auto r = engine::parse_record(read_file(p));
    return r ? *r : Record::object();
}

// The default value means failure: not ok, and 0 by 0.
struct PngSize {
    bool ok { false };
    uint32_t w { 0 }, h { 0 };
};

// Width and height from the IHDR chunk, which a valid PNG holds right after its signature.
PngSize png_size(const fs::path& p) {
    std::string d = read_file(p);
    static const char SIG[8] = { '\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n' };
    // 24 bytes are the 8 of the signature, 4 of chunk length, 4 of chunk type, and 4 each for
    // width and height. The length test has to come first, as the compare at 12 and the reads up
    // to byte 23 rely on it. SIG has no terminating zero, hence its explicit length.
    if (d.size() < 24 || d.compare(0, 8, std::string(SIG, 8)) != 0 || d.compare(12, 4, "IHDR") != 0)
        return {};
    // PNG numbers are big-endian: the bytes 00 00 07 80 give 1920. Each char goes through uint8_t
    // first, because where char is signed a byte such as 0x89 would be widened as a negative
    // number and spoil the higher bits.
    auto be = [&](size_t at) {
        return uint32_t(uint8_t(d[at])) << 24 | uint32_t(uint8_t(d[at + 1])) << 16 |
               uint32_t(uint8_t(d[at + 2])) << 8 | uint32_t(uint8_t(d[at + 3]));
    };
    return { true, be(16), be(20) };
}

// "res://assets/x.png" -> "assets/x.png"; content paths are relative to the content folder.
std::string content_path(std::string p) {
    if (p.rfind("res://", 0) == 0) p = p.substr(6);
    while (!p.empty() && p.front() == '/')
        p.erase(p.begin());
    return p;
}

// Works on the text alone, without touching the disk. Two dots in a row are refused anywhere, so
// "assets/a..b.png" fails too.
bool safe_asset_path(const std::string& p) {
    return p.rfind("assets/", 0) == 0 && p.find("..") == std::string::npos &&
           p.find('\\') == std::string::npos;
}

// Where each needed path was named, for the failure message.
using Needs = std::map<std::string, std::string>;

// An empty path is no need and is dropped. A path named more than once keeps its first source, so
// callers add the most telling source first.
void need(Needs& n, const std::string& raw, const std::string& from) {
    std::string p = content_path(raw);
    if (!p.empty()) n.emplace(p, from);
}

void strings_under(const Record& j, std::vector<std::string>& out, int depth = 0) {
    // Bounds the recursion on deeply nested tables; the top value is at depth 0.
    if (depth > 64) return;
    if (j.is_string())
        out.push_back(j.get<std::string>());
    else if (j.is_object() || j.is_array())
        for (const auto& v : j)
            strings_under(v, out, depth + 1);
}

// Extensions are compared exactly, dot and case included. A missing folder gives an empty list.
// Directory order is unspecified, so the sort keeps the results, and the source named for a shared
// path, the same from run to run.
std::vector<fs::path> files_under(const fs::path& dir, const std::set<std::string>& exts) {
    std::vector<fs::path> out;
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return out;
    for (auto& e : fs::recursive_directory_iterator(dir, ec))
        if (e.is_regular_file() && exts.count(e.path().extension().string())) out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

// Every picture the tables name: sprites, icons, NPC pictures (their own or the default by type)
// and any other string that names a PNG under assets/.
Needs pictures_named_by_tables() {
    // The specific readers run before the general sweep at the end. need() keeps the first source,
    // so a failure reads "items.json" with the item's id rather than the bare file name.
    Needs n;
    const fs::path data = ROOT / "data";
    for (const char* table : { "classes.json", "monsters.json" }) {
        Record t = read_table(data / table);
        for (const auto& [key, r] : t.items())
            if (!rec::s(r, "sprite").empty()) need(n, rec::s(r, "sprite"), std::string(table) + " " + key);
    }
    Record npcs = read_table(data / "npcs.json");
    // Placed NPCs are looked up by type in npcs.json as well, so a placement needs the sprite of
    // its record when there is one. Otherwise the type names the file: "fisher" needs
    // assets/npcs/fisher.png.
    auto npc = [&](const std::string& type, const std::string& from) {
        const Record& r = rec::obj(npcs, type);
        std::string s = rec::s(r, "sprite");
        need(n, s.empty() ? "assets/npcs/" + type + ".png" : s, from);
    };
    for (const auto& [type, r] : npcs.items())
        npc(type, "npcs.json " + type);
    Record maps = read_table(data / "maps" / "maps.json");
    for (const auto& [id, m] : maps.items())
        for (const auto& p : rec::list(m, "npcs"))
            npc(rec::s(p, "type"), "maps.json " + id);
    Record world = read_table(data / "maps" / "world_data.json");
    for (const auto& p : rec::list(world, "npcs"))
        npc(rec::s(p, "type"), "world_data.json");
    Record items = read_table(data / "items.json");
    for (const auto& [id, r] : items.items())
        if (!rec::s(r, "icon").empty()) need(n, rec::s(r, "icon"), "items.json " + id);
    // Reads every table again, subfolders included, and takes strings wherever they stand. One
    // with a '%' is a pattern to be filled in, not the name of a file.
    for (const fs::path& f : files_under(data, { ".json" })) {
        std::vector<std::string> all;
        strings_under(read_table(f), all);
        for (const std::string& s : all)
            if ((s.rfind("res://assets/", 0) == 0 || s.rfind("assets/", 0) == 0) && s.size() > 4 &&
                s.compare(s.size() - 4, 4, ".png") == 0 && s.find('%') == std::string::npos)
                need(n, s, f.filename().string());
    }
    return n;
}

Needs paths_named_by_code() {
    Needs n;
    // Folder names ("res://assets/audio/sfx/") are not files and are left out.
    static const std::regex lit("\"res://(assets/[^\"%]+)\"");
    for (const fs::path& f : files_under(ROOT / "client", { ".cpp", ".hpp" })) {
        // The regex iterators point into this string and at the regex objects, so neither may be a
        // temporary.
        std::string text = read_file(f);
        for (std::sregex_iterator m(text.begin(), text.end(), lit), end; m != end; ++m)
            if ((*m)[1].str().back() != '/') n.emplace((*m)[1].str(), fs::relative(f, ROOT).string());
        // Tracks the code plays by name.
        static const std::regex track("play_music\\(\\s*\"([^\"]+)\"");
        // play_music("Echoes_of_the_Deep") needs assets/audio/music/Echoes_of_the_Deep.ogg. A name
        // passed in a variable is not seen here, which is why fixed_paths() lists tracks as well.
        for (std::sregex_iterator m(text.begin(), text.end(), track), end; m != end; ++m)
            n.emplace("assets/audio/music/" + (*m)[1].str() + ".ogg", fs::relative(f, ROOT).string());
    }
    return n;
}

// The pictures and tracks that the client reads by fixed names.
const std::vector<std::string>& fixed_paths() {
    // Built once, on the first call, and kept until the program ends, so the returned reference
    // stays valid.
    static const std::vector<std::string> p = [] {
        std::vector<std::string> v = {
            "assets/Tiles/tileset.png",
            "assets/Tiles/deco_door_closed.png",
            "assets/Tiles/deco_door_open.png",
            "assets/Tiles/teleport_in_anim.png",
            "assets/Tiles/teleport_out_anim.png",
            "assets/UI/main_menu_bg.png",
            "assets/UI/logo.png",
            "assets/UI/skull.png",
            "assets/gm_sprite.png",
            "assets/alimento-magico.png",
            "assets/dead-body-gladiador.png",
            "assets/dead-body-arqueiro.png",
            "assets/dead-body-mago.png",
            "assets/UI/btn_attack_parado.png",
            "assets/UI/btn_attack_seguir.png",
            "assets/UI/btn_attack_esquiva.png",
            "assets/audio/music/Where_the_River_Bends.ogg",
            "assets/audio/music/Echoes_of_the_Deep.ogg",
        };
        // Only the middle of each name is listed: "play" becomes assets/UI/icons/icon_play.png.
        for (const char* icon : { "arrow_up",       "arrow_down",    "arrow_left",    "arrow_right",
                                  "damage_sword",   "hp_heart",      "mana_star",     "minimap_center",
                                  "play",           "settings_gear", "close_x",       "zoom_in",
                                  "zoom_out",       "search",        "trade_scale",   "market_scroll",
                                  "my_offers_list", "bag",           "buy_in",        "sell_out",
                                  "cat_all",        "cat_weapons",   "cat_shields",   "cat_helmet",
                                  "cat_head",       "cat_chest",     "cat_legs",      "cat_boots",
                                  "cat_rings",      "cat_amulets",   "cat_staffs",    "cat_bows",
                                  "cat_potions",    "cat_food",      "cat_misc",      "skill_combat",
                                  "skill_shield",   "skill_magic",   "skill_distance" })
            v.push_back(std::string("assets/UI/icons/icon_") + icon + ".png");
        return v;
    }();
    return p;
}

struct Deco {
    const char* file;
    int w, h;
};
// The count must equal the number of rows. A larger one would leave a trailing entry whose file is
// null, and the tests build strings from it.
constexpr std::array<Deco, 17> DECOS { {
    { "lamp_post", 14, 28 },
    { "fountain", 24, 20 },
    { "well", 16, 25 },
    { "stair_down", 16, 16 },
    { "stair_up", 16, 16 },
    { "tree_oak", 24, 32 },
    { "tree_pine", 21, 36 },
    { "tree_dead", 20, 30 },
    { "tree_palm", 24, 32 },
    { "tree_snow", 21, 36 },
    { "bush_green", 20, 14 },
    { "bush_thorny", 20, 14 },
    { "bush_flower", 20, 15 },
    { "rock_small", 14, 10 },
    { "rock_large", 24, 18 },
    { "mushroom_red", 13, 18 },
    { "cactus", 12, 22 },
} };

// Uses EXPECT throughout, so one run reports every bad path instead of stopping at the first.
void expect_exists(const Needs& needs) {
    for (const auto& [path, from] : needs) {
        EXPECT_TRUE(safe_asset_path(path))
            << path << " (named by " << from << ") is not a path under assets/";
        EXPECT_TRUE(fs::is_regular_file(ROOT / path)) << path << " (named by " << from << ") is missing";
        // The length is tested first: for a shorter path, size() - 4 would wrap to a huge position
        // and compare would throw. The file test keeps a missing picture from being reported again
        // as not a PNG.
        if (path.size() > 4 && path.compare(path.size() - 4, 4, ".png") == 0 &&
            fs::is_regular_file(ROOT / path)) {
            EXPECT_TRUE(png_size(ROOT / path).ok) << path << " is not a PNG";
        }
    }
}

// A sheet cut into hframes x vframes frames must divide evenly into frames of at least 8 pixels.
void expect_sheet(const std::string& path, int64_t hframes, int64_t vframes, const std::string& from) {
    // An ASSERT leaves only this helper, so the caller goes on to the next sheet. The checks on
    // hframes and vframes must stay ahead of the divisions, which a zero would break.
    PngSize s = png_size(ROOT / content_path(path));
    ASSERT_TRUE(s.ok) << path << " (" << from << ") unreadable";
    ASSERT_GT(hframes, 0) << from;
    ASSERT_GT(vframes, 0) << from;
    // A sheet 288 pixels wide in 9 columns gives frames of 32; at 290 the remainder of 2 fails.
    EXPECT_EQ(s.w % uint32_t(hframes), 0u)
        << path << " width " << s.w << " by " << hframes << " columns (" << from << ")";
    EXPECT_EQ(s.h % uint32_t(vframes), 0u)
        << path << " height " << s.h << " by " << vframes << " rows (" << from << ")";
    EXPECT_GE(s.w / uint32_t(hframes), 8u) << path;
    EXPECT_GE(s.h / uint32_t(vframes), 8u) << path;
}

} // namespace

TEST(AssetFiles, EveryFixedPictureAndTrackExists) {
    Needs n;
    for (const std::string& p : fixed_paths())
        n.emplace(p, "the client");
    for (const Deco& d : DECOS)
        n.emplace(std::string("assets/Tiles/deco_") + d.file + ".png", "decoration kinds");
    expect_exists(n);
}

TEST(AssetFiles, EveryPictureTheTablesNameExists) {
    // Collected before any check, so that the count below can catch tables that were not read at
    // all.
    Needs n = pictures_named_by_tables();
    // The shipped tables name sheets for every class and monster and icons for the items.
    EXPECT_GT(n.size(), 10u);
    expect_exists(n);
}

TEST(AssetFiles, EveryAssetTheCodeNamesExists) { expect_exists(paths_named_by_code()); }

TEST(AssetFiles, TileAtlasHoldsOneColumnPerTileId) {
    PngSize s = png_size(ROOT / "assets/Tiles/tileset.png");
    ASSERT_TRUE(s.ok);
    // 120 columns of 16 pixels make 1920, for the ids 0 to 119 in a single row.
    EXPECT_EQ(s.w, 120u * 16u);
    EXPECT_EQ(s.h, 16u);
}

TEST(AssetFiles, SheetsDivideIntoTheirFrames) {
    Record classes = read_table(ROOT / "data/classes.json");
    Record monsters = read_table(ROOT / "data/monsters.json");
    int sheets = 0;
    for (const auto& [key, r] : classes.items()) {
        std::string from = "class " + key;
        if (!rec::s(r, "sprite").empty()) {
            expect_sheet(rec::s(r, "sprite"), rec::i(r, "hframes", 9), rec::i(r, "vframes", 4), from);
            ++sheets;
        }
        // The game master's sheet is cut with the layout of whatever class the game master plays.
        expect_sheet("assets/gm_sprite.png", rec::i(r, "hframes", 9), rec::i(r, "vframes", 4),
                     "gm as " + key);
    }
    for (const auto& [key, r] : monsters.items())
        if (!rec::s(r, "sprite").empty()) {
            expect_sheet(rec::s(r, "sprite"), rec::i(r, "hframes", 9), rec::i(r, "vframes", 4),
                         "monster " + key);
            ++sheets;
        }
    // Fails when neither table gave a sprite; the game master's sheet is not counted.
    EXPECT_GT(sheets, 0);
    // 500 pixels in 4 columns make the 125 pixel cells of the marker.
    expect_sheet("assets/Tiles/teleport_in_anim.png", 4, 4, "teleport");
    expect_sheet("assets/Tiles/teleport_out_anim.png", 4, 4, "teleport");
}

TEST(AssetFiles, PicturesHaveTheShapesTheirUsersDrawThem) {
    // The teleport marker cuts 125 pixel cells.
    for (const char* t : { "assets/Tiles/teleport_in_anim.png", "assets/Tiles/teleport_out_anim.png" }) {
        PngSize s = png_size(ROOT / t);
        EXPECT_EQ(s.w, 500u) << t;
        EXPECT_EQ(s.h, 500u) << t;
    }
    // The skull regions reach x 1906 and y 733.
    PngSize skull = png_size(ROOT / "assets/UI/skull.png");
    EXPECT_GE(skull.w, 1906u);
    EXPECT_GE(skull.h, 733u);
    // Decorations are scaled to an exact size: their pictures keep that shape, so nothing is squashed.
    for (const Deco& d : DECOS) {
        std::string p = std::string("assets/Tiles/deco_") + d.file + ".png";
        PngSize s = png_size(ROOT / p);
        // A failed read has height 0, which must not reach the division below.
        ASSERT_TRUE(s.ok) << p;
        // lamp_post is 14 by 28, a ratio of 0.5: a picture of 100 by 200 passes, one of 108 by 200
        // (0.54) does not.
        EXPECT_NEAR(double(s.w) / s.h, double(d.w) / d.h, 0.03) << p;
    }
    PngSize door = png_size(ROOT / "assets/Tiles/deco_door_closed.png");
    EXPECT_EQ(door.w, door.h);
    // Icons are square and big enough to stay crisp at 16 to 32 pixels.
    std::vector<std::string> icons;
    // The attack buttons lie outside the icons folder but have to meet the same rule.
    for (const std::string& p : fixed_paths())
        if (p.find("/icons/") != std::string::npos || p.find("btn_attack") != std::string::npos)
            icons.push_back(p);
    for (const auto& [p, from] : pictures_named_by_tables())
        if (p.find("/items/") != std::string::npos || p.find("/icons/") != std::string::npos)
            icons.push_back(p);
    for (const std::string& p : icons) {
        PngSize s = png_size(ROOT / p);
        if (!s.ok) continue; // reported by the existence tests
        EXPECT_EQ(s.w, s.h) << p;
        EXPECT_GE(s.w, 16u) << p;
    }
}

TEST(AssetFiles, MusicTracksAreOggVorbis) {
    for (const char* t :
         { "assets/audio/music/Where_the_River_Bends.ogg", "assets/audio/music/Echoes_of_the_Deep.ogg" }) {
        std::string d = read_file(ROOT / t);
        ASSERT_GT(d.size(), 100000u) << t;
        // Each Ogg page begins with "OggS", whatever codec it carries, so the codec's name is
        // looked for separately.
        EXPECT_EQ(d.compare(0, 4, "OggS"), 0) << t;
        EXPECT_NE(d.find("vorbis"), std::string::npos) << t;
        // 60 to 120 s at a modest bit rate: well under 2 MB each.
        EXPECT_LT(d.size(), 2u << 20) << t;
    }
}

TEST(AssetFiles, MusicTracksDecodeAsLoopsOfOneToTwoMinutes) {
    // SDL picks its audio driver during initialisation, so this comes first. The last argument 0
    // leaves a driver already set in the environment in place; otherwise the dummy one lets the
    // test run without a sound card.
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 0);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
    ASSERT_EQ(Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024), 0) << Mix_GetError();
    for (const char* t :
         { "assets/audio/music/Where_the_River_Bends.ogg", "assets/audio/music/Echoes_of_the_Deep.ogg" }) {
        Mix_Music* m = Mix_LoadMUS((ROOT / t).string().c_str());
        ASSERT_NE(m, nullptr) << t << ": " << Mix_GetError();
        EXPECT_EQ(Mix_GetMusicType(m), MUS_OGG) << t;
        // SDL_mixer gives -1 when it cannot tell the length, which the lower bound turns into a
        // failure.
        double secs = Mix_MusicDuration(m);
        EXPECT_GE(secs, 60.0) << t;
        EXPECT_LE(secs, 120.0) << t;
        // Music has to be freed while the mixer is still open; the mixer and the audio subsystem
        // then close in the reverse order of their opening.
        Mix_FreeMusic(m);
    }
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

TEST(AssetFiles, AssetsStayUnderTwentyMebibytes) {
    uintmax_t total = 0;
    std::error_code ec;
    // If the folder cannot be opened, the error code leaves the loop empty and the check for a
    // total above 0 fails.
    for (auto& e : fs::recursive_directory_iterator(ROOT / "assets", ec))
        if (e.is_regular_file()) total += e.file_size();
    EXPECT_GT(total, 0u);
    EXPECT_LT(total, uintmax_t(20) << 20);
}
