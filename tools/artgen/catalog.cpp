/*
 * Collects the PNG paths the game names and pairs each with a function that draws it and with its
 * sheet layout. Paths come from fixed lists, then the JSON tables under data, then string literals
 * in the client sources. Paths read from tables and sources pass through normalise_asset_path, and
 * the Catalog keeps the first entry for a path. Sources that know what a picture is therefore run
 * before the ones that guess from its path. Unusable table entries produce a warning or are passed
 * over, and the rest of the build goes on.
 */
#include "tools/artgen/catalog.hpp"

#include "tools/artgen/decor.hpp"
#include "tools/artgen/figures.hpp"
#include "tools/artgen/icons.hpp"
#include "tools/artgen/monsters.hpp"
#include "tools/artgen/pictures.hpp"
#include "tools/artgen/tiles.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <sstream>

namespace artgen {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

// Each name serves twice: as the file under assets/UI/icons/ and as the key by which make_ui_icon
// picks the drawing.
const char* const UI_ICONS[] = {
    "icon_arrow_up.png",       "icon_arrow_down.png",    "icon_arrow_left.png",     "icon_arrow_right.png",
    "icon_damage_sword.png",   "icon_hp_heart.png",      "icon_mana_star.png",      "icon_minimap_center.png",
    "icon_play.png",           "icon_settings_gear.png", "icon_close_x.png",        "icon_zoom_in.png",
    "icon_zoom_out.png",       "icon_search.png",        "icon_trade_scale.png",    "icon_market_scroll.png",
    "icon_my_offers_list.png", "icon_bag.png",           "icon_buy_in.png",         "icon_sell_out.png",
    "icon_cat_all.png",        "icon_cat_weapons.png",   "icon_cat_shields.png",    "icon_cat_helmet.png",
    "icon_cat_head.png",       "icon_cat_chest.png",     "icon_cat_legs.png",       "icon_cat_boots.png",
    "icon_cat_rings.png",      "icon_cat_amulets.png",   "icon_cat_staffs.png",     "icon_cat_bows.png",
    "icon_cat_potions.png",    "icon_cat_food.png",      "icon_cat_misc.png",       "icon_skill_combat.png",
    "icon_skill_shield.png",   "icon_skill_magic.png",   "icon_skill_distance.png",
};
// Drawn by make_ui_icon as well, but placed directly in assets/UI/.
const char* const ATTACK_BUTTONS[] = { "btn_attack_parado.png", "btn_attack_seguir.png",
                                       "btn_attack_esquiva.png" };

// A file that can't be opened and one that doesn't parse both give a null value. The false passed
// to parse turns a syntax error into a discarded value instead of an exception. Callers test for
// an object or array first, so a broken table just adds nothing.
Json read_json(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return Json();
    std::stringstream ss;
    ss << in.rdbuf();
    Json j = Json::parse(ss.str(), nullptr, false);
    return j.is_discarded() ? Json() : j;
}

// Empty for a missing key, a value that isn't a string, or a record that isn't an object; callers
// treat all of these as not given.
std::string str(const Json& r, const char* key) {
    if (!r.is_object()) return {};
    auto it = r.find(key);
    return it != r.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Reads a number as an int within lo..hi. Clamping happens while it is still a double, because
// converting an out-of-range double to int is undefined: with a range of 1..32, 1e12 gives 32 and
// 9.7 gives 9. The default is returned as it is, unclamped.
int whole(const Json& r, const char* key, int def, int lo, int hi) {
    if (!r.is_object()) return def;
    auto it = r.find(key);
    if (it == r.end() || !it->is_number()) return def;
    double v = it->get<double>();
    if (!(v == v)) return def; // NaN
    return int(std::clamp(v, double(lo), double(hi)));
}

// Works byte by byte. The cast to unsigned char matters because tolower is undefined for negative
// values, which the bytes of accented UTF-8 letters can be where char is signed.
std::string lower(std::string s) {
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Facing of every sheet row from a `dir_rows` record. Monsters read a dir_rows without left/right
// as left 3 and right 1; people keep 1 and 3.
std::vector<Facing> row_facings(const Json& rec, int vframes, bool monster) {
    std::vector<Facing> rows(size_t(vframes), Facing::DOWN);
    // These rows hold for people and monsters alike when dir_rows is absent or empty; the
    // monsters' swapped left and right applies only when a non-empty dir_rows leaves those keys
    // out.
    int up = 0, left = 1, down = 2, right = 3;
    auto dr = rec.is_object() ? rec.find("dir_rows") : rec.end();
    if (rec.is_object() && dr != rec.end() && dr->is_object() && !dr->empty()) {
        // A row of -1, or one beyond the sheet, passes the clamp but is skipped by the loop below,
        // so that direction gets no row.
        up = whole(*dr, "up", 0, -1, 64);
        down = whole(*dr, "down", 2, -1, 64);
        left = whole(*dr, "left", monster ? 3 : 1, -1, 64);
        right = whole(*dr, "right", monster ? 1 : 3, -1, 64);
    }
    // Later keys win on a shared row, and down is drawn last so a clash shows the front.
    for (auto [row, facing] : { std::pair { up, Facing::UP },
                                { left, Facing::LEFT },
                                { right, Facing::RIGHT },
                                { down, Facing::DOWN } })
        if (row >= 0 && row < vframes) rows[size_t(row)] = facing;
    // Rows nobody claimed are still DOWN. For a monster with 4 rows and only up 0 and down 0
    // given, row 0 is set to UP and then DOWN, right takes 1 and left takes 3: DOWN, RIGHT, DOWN,
    // LEFT.
    return rows;
}

// The growing list, in order of first mention, with one entry per path. Warnings go straight into
// the caller's vector, which must outlive this object.
class Catalog {
public:
    explicit Catalog(std::vector<std::string>& warnings)
        : _warnings(warnings) {}

    bool has(const std::string& p) const { return _seen.count(p) > 0; }
    // The first entry for a path wins and later ones are dropped silently, so the order in which
    // sources are read decides how a shared path is drawn. Paths compare by exact bytes: two that
    // differ only in case are two entries.
    void add(AssetEntry e) {
        if (e.path.empty() || has(e.path)) return;
        _seen.insert(e.path);
        _entries.push_back(std::move(e));
    }
    void warn(const std::string& w) { _warnings.push_back(w); }
    // Moves the list out while the set of seen paths stays filled, so call it once, after the last
    // add.
    std::vector<AssetEntry> take() { return std::move(_entries); }

private:
    std::set<std::string> _seen;
    std::vector<AssetEntry> _entries;
    std::vector<std::string>& _warnings;
};

// The counterpart of whole() for fractions: clamped but not truncated, with the default for a
// missing value, a non-number or NaN.
double real(const Json& r, const char* key, double def, double lo, double hi) {
    if (!r.is_object()) return def;
    auto it = r.find(key);
    if (it == r.end() || !it->is_number()) return def;
    double v = it->get<double>();
    return v == v ? std::clamp(v, lo, hi) : def;
}

// Takes the second element of the sprite_offset array and ignores the first. A shorter array or a
// non-number gives 0, and large values stop at 64 either way.
double offset_y(const Json& r) {
    auto it = r.is_object() ? r.find("sprite_offset") : r.end();
    if (!r.is_object() || it == r.end() || !it->is_array() || it->size() < 2 || !(*it)[1].is_number())
        return 0.0;
    double v = (*it)[1].get<double>();
    return v == v ? std::clamp(v, -64.0, 64.0) : 0.0;
}

// The look is chosen now from the lowercased words, while the sheet is drawn when the entry's
// function is called. The lambda therefore owns copies of all it needs, and rows holds exactly vf
// facings for the pointer passed on.
AssetEntry person_entry(const std::string& path, const std::string& words, const Json& rec) {
    int hf = whole(rec, "hframes", 9, 1, 32), vf = whole(rec, "vframes", 4, 1, 16);
    std::vector<Facing> rows = row_facings(rec, vf, false);
    Look look = look_for(lower(words));
    return { path,
             [look, hf, vf, rows] { return person_sheet(look, hf, vf, rows.data()); },
             "sprites",
             hf,
             vf,
             1,
             real(rec, "sprite_scale", 1.0, 0.05, 8.0),
             offset_y(rec) };
}

// Differs from person_entry in the left and right defaults of dir_rows, and in keeping the words
// themselves for monster_sheet to interpret when drawing.
AssetEntry monster_entry(const std::string& path, const std::string& words, const Json& rec) {
    int hf = whole(rec, "hframes", 9, 1, 32), vf = whole(rec, "vframes", 4, 1, 16);
    std::vector<Facing> rows = row_facings(rec, vf, true);
    std::string w = lower(words);
    return { path,
             [w, hf, vf, rows] { return monster_sheet(w, hf, vf, rows.data()); },
             "sprites",
             hf,
             vf,
             1,
             real(rec, "sprite_scale", 1.0, 0.05, 8.0),
             offset_y(rec) };
}

// A single picture, not a sheet, so no record is needed for its layout. The 4 given to the
// portrait is repeated in the entry and the two should change together.
AssetEntry npc_entry(const std::string& path, const std::string& words) {
    std::string w = lower(words);
    return { path, [w] { return person_portrait(look_for(w), 4); }, "sprites", 1, 1, 4 };
}

AssetEntry item_entry(const std::string& path, const std::string& type, const std::string& words) {
    std::string w = lower(words), t = lower(type);
    return { path, [t, w] { return make_item_icon(t, w); }, "icons", 1, 1, ICON_SCALE };
}

// A path named somewhere without a table that says what it is: guess from the path.
AssetEntry guessed_entry(const std::string& path) {
    // The lowercased copy is only for matching; the entry keeps the path as written, since that is
    // the name the game asks for. Folder tests come first, so an icon name inside /monsters/ still
    // gives a monster sheet.
    std::string p = lower(path);
    std::string file = fs::path(p).filename().string();
    if (p.find("/npcs/") != std::string::npos) return npc_entry(path, file);
    // The empty record selects the default layout of 9 columns and 4 rows, with scale 1 and no
    // offset.
    if (p.find("/classes/") != std::string::npos) return person_entry(path, file, Json::object());
    if (p.find("/monsters/") != std::string::npos || p.find("/enemies/") != std::string::npos)
        return monster_entry(path, file, Json::object());
    // Searching backwards from position 0 makes rfind a prefix test. Decorations listed by
    // deco_kinds() have their own size and are already in the catalog under their exact path; this
    // one assumes 16 by 16.
    if (p.rfind("assets/tiles/deco_", 0) == 0) {
        std::string f = fs::path(path).filename().string();
        return { path, [f] { return make_deco(f, 16, 16); }, "sprites", 1, 1, DECO_SCALE };
    }
    // The result of make_ui_icon tells whether it knows the name. The image drawn to find out is
    // thrown away, and the entry's function draws it anew.
    Image probe;
    if (make_ui_icon(fs::path(path).filename().string(), probe)) {
        std::string f = fs::path(path).filename().string();
        return { path,
                 [f] {
                     Image i;
                     make_ui_icon(f, i);
                     return i;
                 },
                 "icons",
                 1,
                 1,
                 ICON_SCALE };
    }
    // Last resort: an item icon with no type, drawn from the file name's words alone.
    return item_entry(path, "", file);
}

// Pictures wanted whatever the tables say. Added before everything else, so a table naming one of
// these paths can't replace it.
void fixed_entries(Catalog& c) {
    c.add({ "assets/Tiles/tileset.png", make_tile_atlas, "tiles", TILE_COUNT, 1, 1 });
    for (const DecoKind& k : deco_kinds()) {
        // A copy for the lambda to keep, since drawing happens after this loop has ended.
        DecoKind d = k;
        c.add({ "assets/Tiles/" + d.file, [d] { return make_deco(d.file, d.w, d.h); }, "sprites", 1, 1,
                DECO_SCALE });
    }
    c.add({ "assets/Tiles/deco_door_closed.png", [] { return make_door(false); }, "sprites", 1, 1,
            DECO_SCALE });
    c.add({ "assets/Tiles/deco_door_open.png", [] { return make_door(true); }, "sprites", 1, 1, DECO_SCALE });
    c.add({ "assets/Tiles/teleport_in_anim.png", [] { return make_teleport_sheet(false); }, "sprites", 4, 4,
            5 });
    c.add({ "assets/Tiles/teleport_out_anim.png", [] { return make_teleport_sheet(true); }, "sprites", 4, 4,
            5 });
    c.add({ "assets/UI/main_menu_bg.png", make_menu_background, "pictures", 1, 1, 4 });
    c.add({ "assets/UI/logo.png", make_logo, "pictures", 1, 1, 5 });
    c.add({ "assets/UI/skull.png", make_skull_sheet, "pictures", 1, 1, 20 });
    for (const char* f : UI_ICONS) {
        std::string file = f;
        c.add({ "assets/UI/icons/" + file,
                [file] {
                    Image i;
                    make_ui_icon(file, i);
                    return i;
                },
                "icons", 1, 1, ICON_SCALE });
    }
    for (const char* f : ATTACK_BUTTONS) {
        std::string file = f;
        c.add({ "assets/UI/" + file,
                [file] {
                    Image i;
                    make_ui_icon(file, i);
                    return i;
                },
                "icons", 1, 1, ICON_SCALE });
    }
    // The second string is the wording look_for matches on, the same way class sheets get their
    // look from key and name.
    const std::pair<const char*, const char*> bodies[] = {
        { "assets/dead-body-gladiador.png", "gladiadora knight" },
        { "assets/dead-body-arqueiro.png", "arqueiro paladin" },
        { "assets/dead-body-mago.png", "mago sorcerer" }
    };
    for (auto [path, words] : bodies) {
        std::string w = words;
        c.add({ path, [w] { return corpse(look_for(w)); }, "sprites", 1, 1, 1 });
    }
    c.add(item_entry("assets/alimento-magico.png", "food", "alimento magico"));
}

void class_entries(Catalog& c, const Json& classes) {
    if (!classes.is_object()) return;
    bool gm_done = false;
    // The tables are parsed as ordered_json, so this follows the order in the file, and the "first
    // class" below is the one written first.
    for (auto it = classes.begin(); it != classes.end(); ++it) {
        const Json& rec = it.value();
        std::string path = normalise_asset_path(str(rec, "sprite"));
        // A sprite that was given but came back empty was refused, which deserves a warning; a
        // class without one is passed over quietly.
        if (!str(rec, "sprite").empty() && path.empty())
            c.warn("class " + it.key() + ": sprite path refused");
        if (!path.empty()) c.add(person_entry(path, it.key() + " " + str(rec, "name"), rec));
        // The game master's sheet is cut with the class's layout; the first class sets it.
        if (!gm_done) {
            // Done even when the first class has no sprite of its own, since only its layout is
            // used here.
            c.add(person_entry("assets/gm_sprite.png", "gm game_master", rec));
            gm_done = true;
        }
    }
}

void monster_entries(Catalog& c, const Json& monsters) {
    if (!monsters.is_object()) return;
    for (auto it = monsters.begin(); it != monsters.end(); ++it) {
        const Json& rec = it.value();
        std::string raw = str(rec, "sprite");
        std::string path = normalise_asset_path(raw);
        if (!raw.empty() && path.empty()) c.warn("monster " + it.key() + ": sprite path refused");
        // The raw sprite path joins the words, so a telling file name can shape the drawing even
        // when key and name say little.
        if (!path.empty()) c.add(monster_entry(path, it.key() + " " + str(rec, "name") + " " + raw, rec));
    }
}

void npc_entry_for(Catalog& c, const std::string& type, const Json& rec) {
    if (type.empty()) return;
    std::string raw = str(rec, "sprite");
    // Without a sprite the path follows from the type: "guard" gives assets/npcs/guard.png. The
    // result is checked like any other, because the type is also text from a table.
    std::string path = normalise_asset_path(raw.empty() ? "assets/npcs/" + type + ".png" : raw);
    if (path.empty()) {
        c.warn("npc " + type + ": sprite path refused");
        return;
    }
    c.add(npc_entry(path, type + " " + str(rec, "name")));
}

void item_entries(Catalog& c, const Json& items) {
    if (!items.is_object()) return;
    for (auto it = items.begin(); it != items.end(); ++it) {
        const Json& rec = it.value();
        std::string raw = str(rec, "icon");
        if (raw.empty()) continue;
        std::string path = normalise_asset_path(raw);
        if (path.empty()) {
            c.warn("item " + it.key() + ": icon path refused");
            continue;
        }
        const std::string& id = it.key();
        // The prefix is 8 characters long, so "ui_slot_ring" leaves "ring" for make_slot_icon.
        // These ids stand for the picture of an equipment slot and take no item words.
        if (id.rfind("ui_slot_", 0) == 0) {
            std::string slot = id.substr(8);
            c.add({ path, [slot] { return make_slot_icon(slot); }, "icons", 1, 1, ICON_SCALE });
            continue;
        }
        // Everything the record says about the item goes in, separated by spaces; fields that are
        // missing just leave extra blanks.
        std::string words = id + " " + str(rec, "name") + " " + str(rec, "type") + " " + str(rec, "slot") +
                            " " + str(rec, "category") + " " + fs::path(path).stem().string();
        c.add(item_entry(path, str(rec, "type"), words));
    }
}

// Any other string in a table that names a PNG under assets/.
void walk_strings(Catalog& c, const Json& j, const std::string& file, int depth = 0) {
    // Bounds the recursion on deeply nested tables; values below level 64 are ignored without a
    // warning.
    if (depth > 64) return;
    if (j.is_string()) {
        const std::string& s = j.get_ref<const std::string&>();
        // A percent sign suggests a pattern to be filled in, not the name of one file.
        if (s.size() < 5 || s.find('%') != std::string::npos) return;
        if ((s.rfind("res://assets/", 0) == 0 || s.rfind("assets/", 0) == 0) && lower(s).size() > 4 &&
            lower(s).substr(s.size() - 4) == ".png") {
            // Asking has() first avoids the guess, and the trial drawing it may involve, for the
            // many paths already catalogued.
            std::string path = normalise_asset_path(s);
            if (path.empty())
                c.warn(file + ": path refused: " + s);
            else if (!c.has(path))
                c.add(guessed_entry(path));
        }
        return;
    }
    // Iterating an object yields its values, so paths used as keys are not found.
    if (j.is_object() || j.is_array())
        for (const auto& v : j)
            walk_strings(c, v, file, depth + 1);
}

// Adds the people placed on a map, for types the npcs table may not list. Repeated placements of
// one type cost nothing, as add() drops the duplicates. Only the type is read from the placement;
// sprite and name come from the table's record.
void npc_placements(Catalog& c, const Json& list, const Json& npcs) {
    if (!list.is_array()) return;
    for (const Json& n : list) {
        std::string type = str(n, "type");
        if (type.empty() || type.find('/') != std::string::npos) continue;
        // An unknown type gets an empty record, which leads npc_entry_for to the default path in
        // assets/npcs/.
        Json rec = npcs.is_object() && npcs.contains(type) ? npcs[type] : Json::object();
        npc_entry_for(c, type, rec);
    }
}

// Finds pictures named only in the client's sources. A missing directory adds nothing.
void code_literals(Catalog& c, const fs::path& dir) {
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return;
    static const std::regex lit("\"res://(assets/[^\"%]+\\.png)\"");
    std::vector<fs::path> files;
    for (auto& e : fs::recursive_directory_iterator(dir, ec)) {
        auto ext = e.path().extension().string();
        if (e.is_regular_file() && (ext == ".cpp" || ext == ".hpp")) files.push_back(e.path());
    }
    std::sort(files.begin(), files.end()); // directory order differs between machines
    for (const fs::path& f : files) {
        std::ifstream in(f, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        std::string text = ss.str();
        for (std::sregex_iterator m(text.begin(), text.end(), lit), end; m != end; ++m) {
            std::string path = normalise_asset_path((*m)[1].str());
            // A refused path is skipped without a warning here, unlike one in a table.
            if (!path.empty() && !c.has(path)) c.add(guessed_entry(path));
        }
    }
}

} // namespace

std::string normalise_asset_path(const std::string& raw) {
    std::string p = raw;
    if (p.rfind("res://", 0) == 0) p = p.substr(6);
    while (!p.empty() && p.front() == '/')
        p.erase(p.begin());
    // The prefix is case-sensitive, and the fonts folder is excluded even for a PNG.
    if (p.rfind("assets/", 0) != 0 || p.rfind("assets/fonts/", 0) == 0) return {};
    // Two dots are refused anywhere, so a file called a..b.png is turned down along with a real
    // parent step.
    if (p.find("..") != std::string::npos || p.find('\\') != std::string::npos ||
        p.find("//") != std::string::npos)
        return {};
    // Twelve is the shortest possible path: 7 characters of "assets/", one for the name and 4 of
    // ".png". The length is tested first, so the substr can't start before the string.
    if (p.size() < 12 || lower(p.substr(p.size() - 4)) != ".png") return {};
    // Bytes above 0x7F pass, so names with UTF-8 letters are accepted; the cast keeps them from
    // looking like negative control characters.
    for (char ch : p)
        if (static_cast<unsigned char>(ch) < 0x20 || ch == ':') return {};
    return p;
}

// The order of calls is the order of precedence: fixed pictures, classes, monsters, people, items,
// and only then the guesses. Moving a guess forward would let it claim a path that a table
// describes better.
std::vector<AssetEntry> build_catalog(const std::string& root, std::vector<std::string>& warnings) {
    Catalog c(warnings);
    fixed_entries(c);
    fs::path data = fs::path(root) / "data";
    Json classes = read_json(data / "classes.json");
    Json monsters = read_json(data / "monsters.json");
    Json npcs = read_json(data / "npcs.json");
    Json items = read_json(data / "items.json");
    class_entries(c, classes);
    // The exact case in which class_entries had no first class to take a layout from; the game
    // master's sheet then gets the default one.
    if (!classes.is_object() || classes.empty())
        c.add(person_entry("assets/gm_sprite.png", "gm", Json::object()));
    monster_entries(c, monsters);
    // The table goes before the placements.
    if (npcs.is_object())
        for (auto it = npcs.begin(); it != npcs.end(); ++it)
            npc_entry_for(c, it.key(), it.value());
    Json maps = read_json(data / "maps" / "maps.json");
    if (maps.is_object())
        for (const Json& m : maps)
            npc_placements(c, m.is_object() && m.contains("npcs") ? m["npcs"] : Json(), npcs);
    Json world = read_json(data / "maps" / "world_data.json");
    npc_placements(c, world.is_object() && world.contains("npcs") ? world["npcs"] : Json(), npcs);
    item_entries(c, items);

    // Whatever else the tables and the code name.
    std::vector<fs::path> tables;
    std::error_code ec;
    // The error code overloads keep a missing folder from throwing. A file whose size can't be
    // read reports the largest possible value, so it fails the 64 MiB test and is left out.
    if (fs::is_directory(data, ec))
        for (auto& e : fs::recursive_directory_iterator(data, ec))
            if (e.is_regular_file() && e.path().extension() == ".json" &&
                fs::file_size(e.path(), ec) < (64u << 20))
                tables.push_back(e.path());
    // Directory order is unspecified, and it would otherwise show in the order of entries and
    // warnings.
    std::sort(tables.begin(), tables.end());
    // This reads the tables used above a second time, now for strings in any field; paths already
    // taken are passed over.
    for (const fs::path& t : tables)
        walk_strings(c, read_json(t), t.filename().string());
    code_literals(c, fs::path(root) / "client");
    return c.take();
}

} // namespace artgen
