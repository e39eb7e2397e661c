/*
 * Turns loosely typed content records into typed configs, putting a default or an empty optional
 * where a value is missing or of the wrong type. The helpers at the top read and bound single
 * values and lists; the read methods build the structs from them and nest, so a map reads its
 * objects and an object its chest loot. EFFECT_DEFAULTS is shared: SpellConfig::read takes its
 * defaults there, and effects and is_known_effect answer from the same rows. The lookups by key
 * scan in stored order, so the first match wins.
 */
#include "common/content_records.hpp"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <limits>

namespace vandor {

namespace rec = engine::rec;

namespace {

// Lists in content files are short; a longer one is cut here rather than looped over blindly.
constexpr size_t MAX_LIST = 100000;
// Piece counts of effect drawings.
constexpr int MAX_VISUAL_COUNT = 64;
// Conjured stacks and item counts.
constexpr int MAX_QUANTITY = 10000;
// Frames per row and rows of a sprite sheet; the sheet is cut by them, so 0 would divide by zero.
constexpr int MAX_SHEET_CELLS = 64;

// Keeps "absent" apart from "empty": a key holding "" yields an empty string, while a missing key
// or another type yields nullopt.
std::optional<std::string> opt_s(const Record& r, std::string_view key) {
    if (!r.is_object()) return std::nullopt;
    auto it = r.find(key);
    if (it == r.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

std::optional<int> opt_i(const Record& r, std::string_view key) {
    if (!r.is_object()) return std::nullopt;
    auto it = r.find(key);
    if (it == r.end() || !it->is_number()) return std::nullopt;
    // This first read as a double serves to detect NaN, which counts as absent; the value returned
    // is read again as a whole number.
    double d = rec::as_f(*it, std::numeric_limits<double>::quiet_NaN());
    if (std::isnan(d)) return std::nullopt;
    return rec::whole(rec::as_i(*it));
}

// Like opt_i but keeps the fraction. The type is tested before the conversion, so a number written
// as a string counts as absent.
std::optional<double> opt_f(const Record& r, std::string_view key) {
    if (!r.is_object()) return std::nullopt;
    auto it = r.find(key);
    if (it == r.end() || !it->is_number()) return std::nullopt;
    double d = rec::as_f(*it, std::numeric_limits<double>::quiet_NaN());
    if (std::isnan(d)) return std::nullopt;
    return d;
}

// Keeps order and duplicates and skips entries that are not strings. The limit counts strings
// kept, whereas read_list counts entries visited.
std::vector<std::string> string_list(const Record& r, std::string_view key) {
    std::vector<std::string> out;
    for (const auto& v : rec::list(r, key)) {
        if (out.size() >= MAX_LIST) break;
        if (v.is_string()) out.push_back(v.get<std::string>());
    }
    return out;
}

int count_key(const Record& r, std::string_view key, int def) {
    // The default passes through the clamp too, so the result lies in 0..64 whatever the record
    // holds: 500 becomes 64 and -3 becomes 0.
    return std::clamp(read_int(r, key, def), 0, MAX_VISUAL_COUNT);
}

// The callback appends to out itself, which lets it drop an entry by returning without a push.
// Entries that are not objects are skipped but still use up the limit.
template <typename T, typename F> std::vector<T> read_list(const Record& r, std::string_view key, F&& fn) {
    std::vector<T> out;
    size_t n = 0;
    for (const auto& v : rec::list(r, key)) {
        if (++n > MAX_LIST) break;
        if (v.is_object()) fn(v, out);
    }
    return out;
}

// A {type, x, y, floor} entry; x and y are required.
void read_npc_placement(const Record& v, std::vector<NpcPlacement>& out) {
    // An entry without a numeric x and y is dropped, so a missing position does not place an NPC
    // at tile 0,0. A missing type or floor does not drop it.
    auto x = opt_i(v, "x");
    auto y = opt_i(v, "y");
    if (!x || !y) return;
    out.push_back({ rec::s(v, "type"), *x, *y, read_int(v, "floor", 0) });
}

// One row of the table below. The rows are filled by position, so the field order is part of the
// data: swapping two neighbouring doubles, such as the last two, would still compile and silently
// exchange their values. The views point at string literals, which live as long as the program.
struct EffectDefaults {
    std::string_view effect;
    double damage;
    double tick_damage;
    double radius;
    std::string_view element;
    double duration;
    double range;
    std::string_view projectile;
    double base_heal_percent;
    double scale_per_level;
};

// Defaults of the keys that mean something else for each effect.
constexpr EffectDefaults EFFECT_DEFAULTS[] = {
    // effect, damage, tick, radius, element, duration, range, projectile, heal %, scale/level
    { "heal", 0, 0, 0, "holy", 0, 0, "", 0.18, 0 },
    { "aoe_damage", 25, 0, 3, "magic", 0, 0, "", 0, 0 },
    { "heal_companion", 0, 0, 0, "holy", 0, 0, "", 0.25, 0 },
    { "targeted_damage", 50, 0, 0, "fire", 0, 8, "fire_bolt", 0, 0 },
    { "conjure_food", 0, 0, 0, "", 0, 0, "", 0, 0 },
    { "haste", 0, 0, 0, "", 12.0, 0, "", 0, 0 },
    { "taunt", 0, 0, 4, "", 5.0, 0, "", 0, 0 },
    { "targeted_heal", 0, 0, 0, "holy", 0, 7, "", 0.25, 0 },
    { "buff_shield", 0, 0, 0, "holy", 10.0, 0, "", 0, 0 },
    { "buff_mana_shield", 0, 0, 0, "energy", 8.0, 0, "", 0, 0.01 },
    { "buff_berserker", 0, 0, 0, "physical", 8.0, 0, "", 0, 0.02 },
    { "heal_armor", 0, 0, 0, "holy", 5.0, 0, "", 0.08, 0 },
    { "buff_group_shield", 0, 0, 5, "holy", 6.0, 0, "", 0, 0.03 },
    { "targeted_damage_purge", 30, 0, 0, "holy", 0, 8, "holy_arrow", 0, 0 },
    { "targeted_damage_mark", 35, 0, 0, "nature", 0, 8, "nature_blast", 0, 0 },
    { "dot_aoe", 0, 15, 4, "fire", 5.0, 0, "", 0, 0 },
    { "wall", 0, 0, 0, "energy", 6.0, 0, "", 0, 0 },
    { "aoe_stun", 100, 0, 6, "physical", 0, 0, "", 0, 0 },
    { "aoe_heal_shield", 0, 0, 6, "", 5.0, 0, "", 0, 0 },
    { "aoe_dot", 80, 20, 7, "energy", 4.0, 0, "", 0, 0 },
};

// Matches the whole name exactly. The pointer leads into the constant table, so it stays valid;
// null means an unknown effect, and callers must test for it.
const EffectDefaults* defaults_of(std::string_view effect) {
    for (const auto& d : EFFECT_DEFAULTS)
        if (d.effect == effect) return &d;
    return nullptr;
}

int sheet_cells(const Record& r, std::string_view key, int def) {
    // The lower bound of 1 is what keeps the later division sound: a file that says 0 gets one
    // cell, and 200 becomes 64.
    return std::clamp(read_int(r, key, def), 1, MAX_SHEET_CELLS);
}

// base arrives by value and carries the caller's defaults, so each key that is missing leaves its
// direction at the row the caller chose. Rows count from 0, hence the upper bound of 63.
DirRows read_dir_rows(const Record& d, DirRows base) {
    auto row = [&](std::string_view key, int def) {
        return std::clamp(read_int(d, key, def), 0, MAX_SHEET_CELLS - 1);
    };
    base.up = row("up", base.up);
    base.left = row("left", base.left);
    base.down = row("down", base.down);
    base.right = row("right", base.right);
    return base;
}

} // namespace

std::optional<engine::Color> read_color(const Record& r, std::string_view key) {
    const Record& l = rec::list(r, key);
    // Elements past the third are ignored and alpha is set to 1, so a fourth value has no effect.
    if (l.size() < 3) return std::nullopt;
    float c[3];
    for (int k = 0; k < 3; ++k) {
        if (!l[k].is_number()) return std::nullopt;
        double v = rec::as_f(l[k], -1.0);
        // NaN has to be caught here because std::clamp would pass it through. Other values are
        // pulled into range: [0.2, 1.5, -1] gives 0.2, 1, 0.
        if (std::isnan(v)) return std::nullopt;
        c[k] = static_cast<float>(std::clamp(v, 0.0, 1.0));
    }
    return engine::Color { c[0], c[1], c[2], 1.0f };
}

std::optional<engine::Vec2> read_vec2(const Record& r, std::string_view key) {
    const Record& l = rec::list(r, key);
    // Both elements must be numbers or the whole vector counts as absent; no half-read offset
    // comes out. Further elements are ignored.
    if (l.size() < 2 || !l[0].is_number() || !l[1].is_number()) return std::nullopt;
    // Offsets are pixels; anything past a screen's worth is a broken file.
    auto clampf = [](double v) { return static_cast<float>(std::clamp(v, -1.0e6, 1.0e6)); };
    return engine::Vec2 { clampf(rec::as_f(l[0])), clampf(rec::as_f(l[1])) };
}

// The shared route for int fields with a default; the default goes through the same conversion as
// a read value. Fields that need a tighter range clamp the result themselves.
int read_int(const Record& r, std::string_view key, int def) { return rec::whole(rec::i(r, key, def)); }

// ---- ClassConfig ----

ClassConfig ClassConfig::read(std::string_view key, const Record& r) {
    ClassConfig c;
    c.key = std::string(key);
    // The fields read with opt_s, opt_i or read_color stay empty when the record lacks them, which
    // lets the user of the config tell "not given" from a real 0 or "".
    c.name = opt_s(r, "name");
    c.description = rec::s(r, "description");
    c.color = read_color(r, "color");
    c.sprite = rec::s(r, "sprite");
    c.hframes = opt_i(r, "hframes");
    // Clamped when present, so a given value can serve as a divisor, while an absent one stays
    // visibly absent instead of turning into a default.
    if (c.hframes) c.hframes = std::clamp(*c.hframes, 1, MAX_SHEET_CELLS);
    c.vframes = sheet_cells(r, "vframes", 4);
    const Record& d = rec::obj(r, "dir_rows");
    // An empty dir_rows record counts as none here, unlike in MonsterConfig::read, where its mere
    // presence matters.
    c.has_dir_rows = !d.empty();
    c.dir_rows = read_dir_rows(d, DirRows {});
    c.sprite_scale = rec::f(r, "sprite_scale", 1.0);
    c.sprite_offset = read_vec2(r, "sprite_offset").value_or(engine::Vec2 { 0, 0 });
    c.base_health = opt_i(r, "base_health");
    c.base_mana = opt_i(r, "base_mana");
    c.base_damage = opt_i(r, "base_damage");
    c.hp_per_level = opt_i(r, "hp_per_level");
    c.mana_per_level = opt_i(r, "mana_per_level");
    c.damage_per_level = opt_i(r, "damage_per_level");
    c.primary_skills = string_list(r, "primary_skills");
    c.spells = string_list(r, "spells");
    c.capacity = opt_i(r, "capacity");
    c.capacity_per_level = opt_i(r, "capacity_per_level");
    const Record& levels = rec::obj(r, "spell_levels");
    // Entries whose level is not a number are skipped, so spell_level later reports them as having
    // no level.
    for (auto it = levels.begin(); it != levels.end(); ++it) {
        if (c.spell_levels.size() >= MAX_LIST) break;
        if (it->is_number()) c.spell_levels.emplace_back(it.key(), rec::whole(rec::as_i(*it)));
    }
    return c;
}

bool ClassConfig::has_primary_skill(std::string_view skill) const {
    return std::find(primary_skills.begin(), primary_skills.end(), skill) != primary_skills.end();
}

bool ClassConfig::knows_spell(std::string_view spell_key) const {
    // An empty list means no restriction: the class then knows every spell key asked for, even one
    // that no config defines.
    return spells.empty() || std::find(spells.begin(), spells.end(), spell_key) != spells.end();
}

// nullopt says that the class sets no level for this spell, which differs from a listed level of
// 0.
std::optional<int> ClassConfig::spell_level(std::string_view spell_key) const {
    for (const auto& [k, lvl] : spell_levels)
        if (k == spell_key) return lvl;
    return std::nullopt;
}

// ---- SpellConfig ----

const std::vector<std::string>& SpellConfig::effects() {
    // Built once, on the first call, from EFFECT_DEFAULTS, so a row added to the table shows up
    // here by itself. The returned reference stays valid afterwards.
    static const std::vector<std::string> list = [] {
        std::vector<std::string> v;
        for (const auto& d : EFFECT_DEFAULTS)
            v.emplace_back(d.effect);
        return v;
    }();
    return list;
}

const std::vector<std::string>& SpellConfig::visual_flags() {
    // Kept by hand: a new flag needs its name here, its line in SpellConfig::read and, if it
    // selects a drawing, its place in chosen_visual, all spelled alike.
    static const std::vector<std::string> list = {
        "visual_vital_heal",     "visual_energy_heal",      "visual_divine_heal",
        "visual_volley",         "visual_lightrain",        "visual_slash",
        "visual_blessed_strike", "visual_chain_lightning",  "visual_fire_vortex",
        "visual_arcane_missile", "visual_nature_companion", "visual_conjure_burst",
        "visual_taunt",          "visual_armor_ring",       "visual_aegis",
        "visual_electric_wall",  "visual_earthquake",       "visual_cathedral",
        "visual_lightning_rain",
    };
    return list;
}

SpellConfig SpellConfig::read(std::string_view key, const Record& r) {
    SpellConfig s;
    s.key = std::string(key);
    s.name = opt_s(r, "name");
    s.description = rec::s(r, "description");
    // The effect has to be read before the numeric fields, because it picks the row their defaults
    // come from.
    s.effect = rec::s(r, "effect");
    s.mana_cost = read_int(r, "mana_cost", 0);
    s.cooldown = opt_f(r, "cooldown");

    // Stands in for an unknown effect, so that reading goes on with zeros and empty strings. It is
    // static and of the same type as the table rows, so the reference below binds to either
    // without a copy.
    static constexpr EffectDefaults NONE { "", 0, 0, 0, "", 0, 0, "", 0, 0 };
    const EffectDefaults& d = defaults_of(s.effect) ? *defaults_of(s.effect) : NONE;
    // A key in the record wins over the row. A "targeted_damage" spell with nothing but "damage":
    // 70 gets damage 70 and, from its row, range 8, element "fire" and projectile "fire_bolt".
    s.range = rec::f(r, "range", d.range);
    s.damage = rec::f(r, "damage", d.damage);
    s.tick_damage = rec::f(r, "tick_damage", d.tick_damage);
    s.radius = rec::f(r, "radius", d.radius);
    s.element = rec::s(r, "element", d.element);
    s.duration = rec::f(r, "duration", d.duration);
    // From here on, defaults written as plain literals hold for every effect; those taken from d
    // depend on the effect. A field whose default must differ by effect belongs in the table.
    s.tick_interval = rec::f(r, "tick_interval", 1.0);
    s.stun_duration = rec::f(r, "stun_duration", 2.0);
    s.projectile_type = rec::s(r, "projectile_type", d.projectile);
    s.slow_percent = read_int(r, "slow_percent", 0);
    s.slow_duration = rec::f(r, "slow_duration", 0.0);
    s.resist_penetration = rec::f(r, "resist_penetration", 0.0);
    s.mark_bonus = rec::f(r, "mark_bonus", 0.25);
    s.mark_duration = rec::f(r, "mark_duration", 5.0);
    // A wall is laid tile by tile; keep it to a screen's width.
    s.wall_width = std::clamp(read_int(r, "wall_width", 3), 0, MAX_VISUAL_COUNT);
    s.volley_count = count_key(r, "volley_count", 8);
    s.lightrain_count = count_key(r, "lightrain_count", 9);
    s.pillar_count = count_key(r, "pillar_count", 7);
    s.lightning_count = count_key(r, "lightning_count", 11);
    // A quantity of 0 is allowed here, whereas chest loot and item spawns start at 1.
    s.quantity = std::clamp(read_int(r, "quantity", 1), 0, MAX_QUANTITY);
    s.base_heal_percent = rec::f(r, "base_heal_percent", d.base_heal_percent);
    s.heal_scale_per_level = rec::f(r, "heal_scale_per_level", 0.005);
    s.divine_heal_tier = rec::s(r, "divine_heal_tier", "basic");
    s.base_per_level = read_int(r, "base_per_level", 8);
    s.bonus_per_skill_level = read_int(r, "bonus_per_skill_level", 12);
    s.base_redirect = rec::f(r, "base_redirect", 0.4);
    // Not to be confused with heal_scale_per_level above, which defaults to 0.005 for all effects.
    // This one comes from the row: 0.01 for "buff_mana_shield", 0.02 for "buff_berserker", 0.03
    // for "buff_group_shield" and 0 elsewhere.
    s.scale_per_level = rec::f(r, "scale_per_level", d.scale_per_level);
    s.max_redirect = rec::f(r, "max_redirect", 0.6);
    s.base_boost = rec::f(r, "base_boost", 0.3);
    s.armor_buff = rec::f(r, "armor_buff", 0.15);
    s.base_percent = rec::f(r, "base_percent", 0.08);
    s.heal_percent = rec::f(r, "heal_percent", 0.2);
    s.shield_percent = rec::f(r, "shield_percent", 0.1);

    // The flags are read whatever the effect is; chosen_visual decides later which of them count.
    auto& v = s.visuals;
    v.vital_heal = rec::b(r, "visual_vital_heal");
    v.energy_heal = rec::b(r, "visual_energy_heal");
    v.divine_heal = rec::b(r, "visual_divine_heal");
    v.volley = rec::b(r, "visual_volley");
    v.lightrain = rec::b(r, "visual_lightrain");
    v.slash = rec::b(r, "visual_slash");
    v.blessed_strike = rec::b(r, "visual_blessed_strike");
    v.chain_lightning = rec::b(r, "visual_chain_lightning");
    v.fire_vortex = rec::b(r, "visual_fire_vortex");
    v.arcane_missile = rec::b(r, "visual_arcane_missile");
    v.nature_companion = rec::b(r, "visual_nature_companion");
    v.conjure_burst = rec::b(r, "visual_conjure_burst");
    v.taunt = rec::b(r, "visual_taunt");
    v.armor_ring = rec::b(r, "visual_armor_ring");
    v.aegis = rec::b(r, "visual_aegis");
    v.electric_wall = rec::b(r, "visual_electric_wall");
    v.earthquake = rec::b(r, "visual_earthquake");
    v.cathedral = rec::b(r, "visual_cathedral");
    v.lightning_rain = rec::b(r, "visual_lightning_rain");
    return s;
}

// SpellConfig::read accepts an unknown effect without complaint, so this is the way to find out
// that a spell names one.
bool SpellConfig::is_known_effect() const { return defaults_of(effect) != nullptr; }

bool SpellConfig::allowed_in_protection_zone() const {
    // A list of what is allowed, so an effect added to the table stays refused until it is named
    // here too. Besides the damaging effects, "taunt", "wall" and "aoe_stun" are left out.
    static constexpr std::string_view ALLOWED[] = {
        "heal",         "targeted_heal",     "heal_companion",   "haste",
        "conjure_food", "buff_shield",       "buff_mana_shield", "buff_berserker",
        "heal_armor",   "buff_group_shield", "aoe_heal_shield",
    };
    return std::find(std::begin(ALLOWED), std::end(ALLOWED), effect) != std::end(ALLOWED);
}

// "targeted_heal" has a default range as well but is left out, since its target is no enemy. Area
// effects are not listed either.
bool SpellConfig::needs_enemy_target() const {
    return effect == "targeted_damage" || effect == "targeted_damage_purge" ||
           effect == "targeted_damage_mark";
}

std::string SpellConfig::chosen_visual() const {
    const auto& v = visuals;
    // Pairs of flag and name in order of priority. The branch for the effect fills it, so a flag
    // that belongs to another effect is ignored even when set.
    std::vector<std::pair<bool, const char*>> order;
    if (effect == "heal") {
        order = { { v.vital_heal, "visual_vital_heal" },
                  { v.energy_heal, "visual_energy_heal" },
                  { v.divine_heal, "visual_divine_heal" } };
    } else if (effect == "aoe_damage") {
        // The order decides when several flags are set: a spell with both slash and volley gets
        // "visual_volley".
        order = { { v.volley, "visual_volley" },
                  { v.lightrain, "visual_lightrain" },
                  { v.slash, "visual_slash" },
                  { v.blessed_strike, "visual_blessed_strike" },
                  { v.chain_lightning, "visual_chain_lightning" },
                  { v.fire_vortex, "visual_fire_vortex" },
                  { v.arcane_missile, "visual_arcane_missile" } };
    } else if (effect == "heal_companion") {
        order = { { v.nature_companion, "visual_nature_companion" } };
    } else if (effect == "conjure_food") {
        order = { { v.conjure_burst, "visual_conjure_burst" } };
    } else if (effect == "taunt") {
        order = { { v.taunt, "visual_taunt" } };
    } else if (effect == "heal_armor") {
        // The armour ring only adds to the vital heal drawing.
        order = { { v.vital_heal, "visual_vital_heal" } };
    } else if (effect == "buff_group_shield") {
        order = { { v.aegis, "visual_aegis" } };
    } else if (effect == "wall") {
        order = { { v.electric_wall, "visual_electric_wall" } };
    } else if (effect == "aoe_stun") {
        order = { { v.earthquake, "visual_earthquake" } };
    } else if (effect == "aoe_heal_shield") {
        order = { { v.cathedral, "visual_cathedral" } };
    } else if (effect == "aoe_dot") {
        order = { { v.lightning_rain, "visual_lightning_rain" } };
    }
    // Returns the first flag that is set. An effect without a branch, such as "haste", leaves the
    // list empty and falls through to the empty string, as does a spell with none of its flags
    // set.
    for (const auto& [set, flag] : order)
        if (set) return flag;
    return {};
}

// ---- MonsterConfig ----

MonsterConfig MonsterConfig::read(std::string_view type, const Record& r) {
    MonsterConfig m;
    m.type = std::string(type);
    m.name = opt_s(r, "name");
    // Unlike a class, a monster gets concrete defaults for its fighting values, so a record with
    // little more than a name still yields usable numbers.
    m.health = read_int(r, "health", 20);
    m.attack_element = rec::s(r, "attack_element", "physical");
    m.sprite = rec::s(r, "sprite");
    m.hframes = sheet_cells(r, "hframes", 9);
    m.vframes = sheet_cells(r, "vframes", 4);
    // A dir_rows record, even an empty one, swaps the defaults of left and right.
    m.has_dir_rows = rec::has(r, "dir_rows") && r.find("dir_rows")->is_object();
    // A partial record overrides just the directions it names; the others keep the rows given
    // here. Without a record the struct's own initial rows stay.
    if (m.has_dir_rows) m.dir_rows = read_dir_rows(rec::obj(r, "dir_rows"), DirRows { 0, 3, 2, 1 });
    m.sprite_scale = opt_f(r, "sprite_scale");
    m.sprite_offset = read_vec2(r, "sprite_offset").value_or(engine::Vec2 { 0, 0 });
    m.color = read_color(r, "color").value_or(engine::Color { 1, 1, 1, 1 });
    m.xp = rec::i(r, "xp", 10);
    m.damage_min = read_int(r, "damage_min", 3);
    // A range drawn from min to max must not be upside down.
    m.damage_max = std::max(m.damage_min, read_int(r, "damage_max", 8));
    m.gold_min = rec::i(r, "gold_min", 0);
    // Same rule as for damage: gold_min 20 without gold_max gives 20 to 20, not 20 to 5.
    m.gold_max = std::max(m.gold_min, rec::i(r, "gold_max", 5));
    m.attack_range = rec::f(r, "attack_range", 1.2);
    m.fire_range = rec::f(r, "fire_range", 0.0);
    m.fire_wave_depth = std::clamp(read_int(r, "fire_wave_depth", 0), 0, MAX_VISUAL_COUNT);
    m.fire_wave_width = std::clamp(read_int(r, "fire_wave_width", 0), 0, MAX_VISUAL_COUNT);
    m.ranged = rec::b(r, "ranged", false);
    const Record& res = rec::obj(r, "resistances");
    for (auto it = res.begin(); it != res.end(); ++it) {
        if (m.resistances.size() >= MAX_LIST) break;
        // The factor is stored as given, without a range; entries that are not numbers are skipped
        // and so act like unlisted elements.
        if (it->is_number()) m.resistances.emplace_back(it.key(), rec::as_f(*it, 1.0));
    }
    m.loot_table = read_list<LootEntry>(r, "loot_table", [](const Record& v, std::vector<LootEntry>& out) {
        // The entry's record goes along with its chance, so its other keys remain available to
        // whoever rolls the loot. A missing chance reads as 0, and 1.5 is held at 1.
        out.push_back({ v, std::clamp(rec::f(v, "chance", 0.0), 0.0, 1.0) });
    });
    return m;
}

// An element the monster does not list gets 1.0, the neutral factor, while a listed 0 is returned
// as 0.
double MonsterConfig::resistance(std::string_view element) const {
    for (const auto& [e, mult] : resistances)
        if (e == element) return mult;
    return 1.0;
}

// ---- QuestConfig ----

QuestConfig QuestConfig::read(const Record& r) {
    QuestConfig q;
    q.id = rec::s(r, "id");
    q.title = opt_s(r, "title");
    q.description = rec::s(r, "description");
    q.quest_type = opt_s(r, "quest_type");
    q.target_name = opt_s(r, "target_name");
    q.target_type = rec::s(r, "target_type");
    // The two goal counts stay empty when absent, so a quest that sets no kill or gather goal can
    // be told from one that asks for 0. The target position below has plain defaults instead.
    q.kills_needed = opt_i(r, "kills_needed");
    q.target_item = rec::s(r, "target_item");
    q.gather_needed = opt_i(r, "gather_needed");
    q.target_wx = read_int(r, "target_wx", 0);
    q.target_wy = read_int(r, "target_wy", 0);
    q.target_floor = read_int(r, "target_floor", 0);
    q.target_radius = read_int(r, "target_radius", 3);
    q.reward_gold = rec::i(r, "reward_gold", 0);
    q.reward_xp = rec::i(r, "reward_xp", 0);
    return q;
}

// ---- NpcConfig ----

NpcConfig NpcConfig::read(std::string_view type, const Record& r) {
    NpcConfig n;
    n.type = std::string(type);
    n.name = opt_s(r, "name");
    n.greeting = opt_s(r, "greeting");
    // The default path is built from n.type, which must therefore be set first: type "auctioneer"
    // gives "assets/npcs/auctioneer.png".
    n.sprite = rec::s(r, "sprite", "assets/npcs/" + n.type + ".png");
    n.scale = rec::f(r, "scale", 1.0);
    n.offset_y = rec::f(r, "offset_y", 0.0);
    size_t count = 0;
    // Shop entries are stored as raw records, not parsed into a struct. Entries that are not
    // objects are skipped but count toward the limit.
    for (const auto& e : rec::list(r, "shop")) {
        if (++count > MAX_LIST) break;
        if (e.is_object()) n.shop.push_back(e);
    }
    n.quests = read_list<QuestConfig>(r, "quests", [](const Record& v, std::vector<QuestConfig>& out) {
        out.push_back(QuestConfig::read(v));
    });
    return n;
}

std::string NpcConfig::name_from_type(std::string_view type) {
    std::string out;
    out.reserve(type.size());
    // True at the beginning of a word. Letters after the first are lowered, so "old_FISHER"
    // becomes "Old Fisher"; two underscores in a row give two spaces.
    bool start = true;
    for (char ch : type) {
        if (ch == '_') ch = ' ';
        if (ch == ' ') {
            start = true;
            out.push_back(ch);
            continue;
        }
        // toupper and tolower are undefined for negative values, and a plain char may be negative
        // for bytes above 127.
        auto u = static_cast<unsigned char>(ch);
        out.push_back(static_cast<char>(start ? std::toupper(u) : std::tolower(u)));
        start = false;
    }
    return out;
}

NpcService NpcConfig::service() const {
    // The three fixed types are tested before the lists, so a "banqueiro" that also has a shop
    // remains a bank. Of the others, one with both shop and quests counts as a shop.
    if (type == "auctioneer") return NpcService::Market;
    if (type == "transporter") return NpcService::Transport;
    if (type == "banqueiro") return NpcService::Bank;
    if (!shop.empty()) return NpcService::Shop;
    if (!quests.empty()) return NpcService::Quests;
    return NpcService::None;
}

// ---- Maps and world ----

MapObject MapObject::read(const Record& r) {
    MapObject o;
    o.type = rec::s(r, "type");
    // Position is optional for an object, and one without it is still kept, unlike an NPC
    // placement. Code that places objects has to test x and y first.
    o.x = opt_i(r, "x");
    o.y = opt_i(r, "y");
    o.floor = read_int(r, "floor", 0);
    o.open = rec::b(r, "open", false);
    o.dir = rec::s(r, "dir", "v");
    o.chest_type = rec::s(r, "chest_type", "wood");
    o.loot = read_list<ChestLoot>(r, "loot", [](const Record& v, std::vector<ChestLoot>& out) {
        std::string id = rec::s(v, "item_id");
        // Loot that names no item is dropped here. For the rest the quantity is held at 1 or more,
        // so "qty": 0 gives one piece.
        if (id.empty()) return;
        out.push_back({ id, std::clamp(read_int(v, "qty", 1), 1, MAX_QUANTITY) });
    });
    return o;
}

MapConfig MapConfig::read(std::string_view id, const Record& r) {
    MapConfig m;
    m.id = std::string(id);
    m.file = rec::s(r, "file", "maps/mapa_vandor.txt");
    // Falls back to the map's id, so a map without a name still has something to show.
    m.name = rec::s(r, "name", id);
    m.objects = read_list<MapObject>(r, "objects", [](const Record& v, std::vector<MapObject>& out) {
        out.push_back(MapObject::read(v));
    });
    // The same reader serves WorldData::read, so placements follow the same rules in maps and in
    // the world.
    m.npcs = read_list<NpcPlacement>(r, "npcs", read_npc_placement);
    m.item_spawns = read_list<ItemSpawn>(r, "item_spawns", [](const Record& v, std::vector<ItemSpawn>& out) {
        out.push_back({ rec::s(v, "item_id"), std::clamp(read_int(v, "qty", 1), 1, MAX_QUANTITY),
                        read_int(v, "x", 0), read_int(v, "y", 0) });
    });
    m.spawn_points =
        read_list<SpawnPoint>(r, "spawn_points", [](const Record& v, std::vector<SpawnPoint>& out) {
            out.push_back({ rec::s(v, "type") });
        });
    const Record& conns = rec::obj(r, "connections");
    for (auto it = conns.begin(); it != conns.end(); ++it) {
        if (m.connections.size() >= MAX_LIST) break;
        // Safe to call before the object test on the next line, because opt_s returns nullopt for
        // anything that is not an object. A connection without a target map is skipped.
        auto target = opt_s(*it, "map");
        if (!it->is_object() || !target) continue;
        MapConnection c;
        c.map = *target;
        const Record& pos = rec::list(*it, "entry_pos");
        // Both coordinates must be numbers; otherwise entry_pos keeps its initial value and the
        // connection is still added.
        if (pos.size() >= 2 && pos[0].is_number() && pos[1].is_number())
            c.entry_pos = { rec::whole(rec::as_i(pos[0])), rec::whole(rec::as_i(pos[1])) };
        m.connections.emplace_back(it.key(), c);
    }
    return m;
}

// The pointer leads into this config's own list, so it holds only while the config lives and its
// connections are not changed. Null means there is no connection of that kind.
const MapConnection* MapConfig::connection(std::string_view kind) const {
    for (const auto& [k, c] : connections)
        if (k == kind) return &c;
    return nullptr;
}

WorldConnection WorldConnection::read(const Record& r) {
    WorldConnection c;
    c.kind = rec::s(r, "kind");
    c.entry_x = read_int(r, "entry_x", 0);
    c.entry_y = read_int(r, "entry_y", 0);
    // The entry tile falls back to 0, but the floors and the target tile stay empty when absent,
    // so the user of the connection can choose what a missing one means.
    c.entry_floor = opt_i(r, "entry_floor");
    c.target_x = opt_i(r, "target_x");
    c.target_y = opt_i(r, "target_y");
    c.target_floor = opt_i(r, "target_floor");
    c.target_map = rec::s(r, "target_map");
    return c;
}

WorldData WorldData::read(const Record& r) {
    WorldData w;
    w.objects = read_list<MapObject>(r, "objects", [](const Record& v, std::vector<MapObject>& out) {
        out.push_back(MapObject::read(v));
    });
    w.npcs = read_list<NpcPlacement>(r, "npcs", read_npc_placement);
    w.connections =
        read_list<WorldConnection>(r, "connections", [](const Record& v, std::vector<WorldConnection>& out) {
            out.push_back(WorldConnection::read(v));
        });
    return w;
}

// Returns pointers into the given vector, in its order, and scans it anew on each call. Adding to
// or removing from that vector can leave earlier results dangling.
template <typename T> static std::vector<const T*> on_floor(const std::vector<T>& all, int floor) {
    std::vector<const T*> out;
    for (const auto& v : all)
        if (v.floor == floor) out.push_back(&v);
    return out;
}

std::vector<const MapObject*> WorldData::objects_on_floor(int floor) const {
    return on_floor(objects, floor);
}
std::vector<const NpcPlacement*> WorldData::npcs_on_floor(int floor) const { return on_floor(npcs, floor); }

// ---- RegionTier ----

RegionTier RegionTier::read(const Record& r) {
    RegionTier t;
    t.id = rec::s(r, "id");
    // Falls back to the id, then to "?", so the name shown is not blank for want of a key. The id
    // must be read first. Both branches are made views so that the conditional has one type.
    t.display_name = rec::s(r, "display_name", t.id.empty() ? std::string_view("?") : std::string_view(t.id));
    t.display_order = read_int(r, "display_order", 0);
    t.primary_monster = rec::s(r, "primary_monster");
    t.min_level = read_int(r, "min_level", 1);
    t.cost = rec::i(r, "cost", 0);
    return t;
}

// Takes the list itself rather than a record and a key. Anything but an array gives an empty
// result, and entries that are not objects are skipped.
std::vector<RegionTier> RegionTier::read_sorted(const Record& list) {
    std::vector<RegionTier> out;
    if (!list.is_array()) return out;
    for (const auto& v : list) {
        if (out.size() >= MAX_LIST) break;
        if (v.is_object()) out.push_back(read(v));
    }
    // Stable, so tiers with equal display_order keep their file order: A, B, C with orders 2, 1, 1
    // come out as B, C, A.
    std::stable_sort(out.begin(), out.end(), [](const RegionTier& a, const RegionTier& b) {
        return a.display_order < b.display_order;
    });
    return out;
}

// ---- ItemConfig ----

ItemConfig ItemConfig::read(const Record& r) {
    // Leaves id empty, since the record is not asked for one; the overload below adds it when the
    // caller knows the id.
    ItemConfig it;
    it.name = rec::s(r, "name");
    it.type = rec::s(r, "type");
    it.subtype = rec::s(r, "subtype");
    it.icon = rec::s(r, "icon");
    it.level_req = read_int(r, "level_req", 0);
    it.damage = read_int(r, "damage", 0);
    it.armor = read_int(r, "armor", 0);
    it.block = read_int(r, "block", 0);
    it.hp_bonus = read_int(r, "hp_bonus", 0);
    it.mp_bonus = read_int(r, "mp_bonus", 0);
    it.damage_bonus = read_int(r, "damage_bonus", 0);
    it.crit_bonus = read_int(r, "crit_bonus", 0);
    it.hp_regen = read_int(r, "hp_regen", 0);
    it.mp_regen = read_int(r, "mp_regen", 0);
    it.fire_resist = read_int(r, "fire_resist", 0);
    it.heal = read_int(r, "heal", 0);
    it.mana = read_int(r, "mana", 0);
    it.weight = rec::f(r, "weight", 0.0);
    it.sell_price = rec::i(r, "sell_price", 0);
    it.buy_price = rec::i(r, "buy_price", 0);
    it.usable = rec::b(r, "usable", false);
    it.stackable = rec::b(r, "stackable", false);
    // The two fields here that do not fall back to zero, false or an empty string are this range
    // and the quantity of 1.
    it.weapon_range = rec::f(r, "weapon_range", 1.5);
    it.quantity = read_int(r, "quantity", 1);
    return it;
}

// Does all its reading through the other overload, so a new item field has to be added in that one
// place.
ItemConfig ItemConfig::read(std::string_view id, const Record& r) {
    ItemConfig it = read(r);
    it.id = std::string(id);
    return it;
}

// Two types are aliases: "staff" goes into the weapon slot and "armor" into the chest slot. The
// types in SAME name their own slot. An empty result means that the type has no slot, which holds
// for an empty type as well.
std::string ItemConfig::slot_of_type(std::string_view type) {
    if (type == "weapon" || type == "staff") return "weapon";
    if (type == "chest" || type == "armor") return "chest";
    static constexpr std::string_view SAME[] = { "shield", "head", "legs", "boots", "ring", "amulet" };
    for (auto s : SAME)
        if (s == type) return std::string(s);
    return {};
}

} // namespace vandor
