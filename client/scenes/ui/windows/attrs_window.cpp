/*
 * Builds the window's widget tree in setup and afterwards changes just the parts that can move
 * while it is open. setup stores a pointer to the character record, draws the lines, the skill
 * blocks and the equipment section, and then connects to the shared Events object. Its signals
 * lead to the refreshers: skill widgets are rewritten in place, the capacity label is found by
 * name, and the equipment section is emptied and drawn anew. Class and skill counters come from
 * the record, equipment and weight from Events. exit_tree drops the kept widget pointers and the
 * connections.
 */
#include "client/scenes/ui/windows/attrs_window.hpp"

#include "client/scenes/kit/screen_kit.hpp"
#include "client/scenes/world/entities/player.hpp"
#include "client/services/events.hpp"
#include "client/services/game_data.hpp"
#include "client/services/services.hpp"
#include "common/content_records.hpp"
#include "engine/render/viewport.hpp"
#include "engine/ui/box_container.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/margin_container.hpp"
#include "engine/ui/progress_bar.hpp"
#include "engine/ui/scroll_container.hpp"
#include "engine/ui/separator.hpp"
#include "engine/ui/style_box.hpp"
#include "engine/ui/theme.hpp"

#include <algorithm>
#include <cmath>
#include <fmt/printf.h>
#include <limits>

namespace vandor {

namespace rec = engine::rec;
using engine::Color;

namespace {

constexpr Color GREY { 0.55f, 0.55f, 0.55f };
constexpr Color STAT_NAME { 0.75f, 0.75f, 0.75f };
constexpr Color STAT_VALUE { 0.85f, 0.85f, 0.85f };

// Figures from the server may be anything a 64-bit number holds: sums and products saturate.
int64_t saturate(long double v) {
    constexpr long double lo = static_cast<long double>(std::numeric_limits<int64_t>::min());
    // Where long double is no wider than double, the largest int64_t rounds up to 2^63, which the
    // cast below could not hold. Comparing with >= sends that value to the limit instead.
    constexpr long double hi = static_cast<long double>(std::numeric_limits<int64_t>::max());
    // NaN fails both comparisons below, and casting it to an integer is undefined, so it is taken
    // out first.
    if (std::isnan(v)) return 0;
    if (v <= lo) return std::numeric_limits<int64_t>::min();
    if (v >= hi) return std::numeric_limits<int64_t>::max();
    return int64_t(v);
}

// Adding in floating point avoids signed overflow: the largest int64_t plus 1 stays the largest
// int64_t.
int64_t sat_add(int64_t a, int64_t b) {
    return saturate(static_cast<long double>(a) + static_cast<long double>(b));
}

struct SkillRow {
    const char* key;
    const char* title;
    Color color;
};
// The order here is the order of the blocks in the window. The keys must match those in
// CharAttrs::counter, since another key would show a counter of 0.
constexpr std::array<SkillRow, 4> SKILLS { {
    { "weapon", "Espada", { 0.85f, 0.65f, 0.2f } },
    { "distance", "Distância", { 0.3f, 0.8f, 0.35f } },
    { "shielding", "Escudo", { 0.4f, 0.6f, 0.9f } },
    { "magic", "Magia", { 0.7f, 0.35f, 0.95f } },
} };

struct Resist {
    const char* key;
    const char* name;
    Color color;
};
// A resistance missing from this table still gets a row, with a name made from its key and the
// colour STAT_VALUE.
constexpr std::array<Resist, 9> RESISTS { {
    { "fire", "🔥 Fogo", { 1.0f, 0.55f, 0.25f } },
    { "ice", "❄ Gelo", { 0.55f, 0.85f, 1.0f } },
    { "holy", "✨ Sagrado", { 1.0f, 0.95f, 0.55f } },
    { "death", "💀 Morte", { 0.55f, 0.35f, 0.85f } },
    { "energy", "⚡ Energia", { 0.55f, 0.7f, 1.0f } },
    { "nature", "🌿 Natureza", { 0.45f, 0.95f, 0.45f } },
    { "physical", "⚔ Físico", { 0.85f, 0.85f, 0.85f } },
    { "magic", "🔮 Mágico", { 0.95f, 0.6f, 0.95f } },
    { "water", "💧 Água", { 0.4f, 0.65f, 1.0f } },
} };

// The interface's normal text colour, for a line that returns to it.
Color normal_text() {
    // White is used when the theme defines no such colour.
    const Color* c = engine::Theme::default_theme().color("Label", "font_color");
    return c ? *c : Color { 1, 1, 1 };
}

engine::ProgressBar* add_bar(engine::Node& parent, double max, double value, float height, Color fill,
                             std::optional<Color> bg) {
    auto* bar = parent.add<engine::ProgressBar>();
    bar->set_max(max);
    bar->set_value(value);
    bar->set_show_percentage(false);
    bar->set_custom_minimum_size({ 0, height });
    bar->add_theme_stylebox_override("fill", engine::make_flat_style(fill, 2, 0, {}, 0));
    // Without bg the bar keeps the background its theme gives it.
    if (bg) bar->add_theme_stylebox_override("background", engine::make_flat_style(*bg, 2, 0, {}, 0));
    return bar;
}

} // namespace

// --- the record ---

void CharAttrs::take_class(const std::string& key, bool keep_color_when_unknown) {
    // The key is kept even when the class table lacks it; the damage calculation checks the table
    // again before using it.
    class_key = key;
    if (game_data().class_configs().contains(key)) {
        const ClassConfig& c = game_data().class_config(key);
        class_name = c.display_name();
        // A known class without a colour of its own takes the default, whatever
        // keep_color_when_unknown says.
        class_color = c.color.value_or(DEFAULT_CLASS_COLOR);
        primary_skills = c.primary_skills;
        return;
    }
    class_name = key;
    primary_skills.clear();
    if (!keep_color_when_unknown) class_color = DEFAULT_CLASS_COLOR;
}

// Returns the raw trained points, not a level; callers pass the result through
// Player::skill_level. An unknown skill counts as 0.
int64_t CharAttrs::counter(const std::string& skill) const {
    if (skill == "weapon") return weapon;
    if (skill == "distance") return distance;
    if (skill == "shielding") return shielding;
    if (skill == "magic") return magic;
    return 0;
}

bool CharAttrs::is_primary(const std::string& skill) const {
    return std::find(primary_skills.begin(), primary_skills.end(), skill) != primary_skills.end();
}

// --- skill rule ---

double AttrsWindow::skill_progress(int64_t x) {
    const int64_t l = Player::skill_level(x);
    // Level l runs from 50*l*l up to 50*(l+1)*(l+1) points. With x = 250 at level 2 the bounds are
    // 200 and 450, so the progress is 50 / 250 = 0.2. The leading 50.0L makes the products
    // floating point, so they cannot overflow as integers.
    const long double lo = 50.0L * l * l, hi = 50.0L * (l + 1) * (l + 1);
    // The clamp keeps a counter outside its level's bounds, such as a negative one, within the
    // bar's range.
    return std::clamp(double((static_cast<long double>(x) - lo) / (hi - lo)), 0.0, 1.0);
}

std::string AttrsWindow::skill_detail(int64_t x) {
    const int64_t l = Player::skill_level(x);
    const int64_t lo = saturate(50.0L * l * l);
    const int64_t hi = saturate(50.0L * (l + 1) * (l + 1));
    // Both figures count from the start of the level, not from zero: 250 points at level 2 give
    // "50 / 250 XP  (20%)". A counter below the level's start shows 0 rather than a negative
    // number.
    return fmt::sprintf("  %d / %d XP  (%.0f%%)",
                        std::max<int64_t>(0, saturate(static_cast<long double>(x) - lo)),
                        saturate(static_cast<long double>(hi) - lo), skill_progress(x) * 100.0);
}

// --- the window ---

AttrsWindow::AttrsWindow()
    : Window("Atributos") {
    set_name(NODE_NAME);
    // Closing frees the window instead of hiding it, so stale class, level or gold lines are not
    // shown again later.
    set_hide_on_close(false);
    set_resizable(true);
    set_min_size({ 320, 360 });
    close_requested.connect(*this, [this] { queue_free(); });
}

void AttrsWindow::exit_tree() {
    // However it closed, nothing of it is touched by a later change.
    _skill_widgets.clear();
    // With this null, _refresh_attrs_equip_live and _render_attrs_equip return early.
    _equip_box = nullptr;
    Events& ev = events();
    ev.equip_stats_changed.disconnect(*this);
    ev.player_skills_changed.disconnect(*this);
    ev.inventory_weight_changed.disconnect(*this);
    Window::exit_tree();
}

void AttrsWindow::setup(const CharAttrs& attrs, std::function<void()> refill) {
    // Just the address is kept, so a live refresh reads whatever the record holds by then.
    _attrs = &attrs;
    _refill = std::move(refill);
    _skill_widgets.clear();
    // The height follows the game's view with 80 units to spare: 720 gives 640, while 1080 would
    // give 1000 and is cut to 900, and 500 is raised to 480.
    const float h = std::clamp(engine::viewport().size().y - 80.0f, 480.0f, 900.0f);
    set_size({ 360, h });

    auto* margin = add<engine::MarginContainer>();
    margin->set_margin_all(12);
    auto* scroll = margin->add<engine::ScrollContainer>();
    scroll->set_horizontal_scroll_mode(engine::ScrollMode::Disabled);
    auto* col = scroll->add<engine::VBoxContainer>();
    col->set_h_size_flags(engine::SizeFlags::EXPAND_FILL);
    col->set_separation(6);

    const std::string shown_class = [&] {
        std::string s = attrs.class_name;
        // For an all-blank name find_first_not_of returns npos and this erases everything; the
        // next line then computes npos + 1 = 0 and erases from 0, which is valid on an empty
        // string. The trimmed copy just decides whether the label appears.
        s.erase(0, s.find_first_not_of(" \t\n"));
        s.erase(s.find_last_not_of(" \t\n") + 1);
        return s;
    }();
    if (!shown_class.empty() && shown_class != "—") {
        auto* cls = screen_kit::add_label(*col, attrs.class_name, 20, attrs.class_color);
        cls->set_name("ClassLabel");
        cls->set_horizontal_alignment(engine::HAlign::Center);
    }
    screen_kit::add_label(*col, fmt::sprintf("Nivel: %d", attrs.level), 0, std::nullopt);
    screen_kit::add_label(*col, fmt::sprintf("XP: %d/%d", attrs.xp, attrs.xp_max), 0, std::nullopt)
        ->set_name("XpLabel");
    // A maximum of at least 1 keeps the bar's range from being empty when xp_max is 0 or negative.
    add_bar(*col, double(std::max<int64_t>(attrs.xp_max, 1)), double(attrs.xp), 10, { 0.7f, 0.55f, 0.0f },
            std::nullopt)
        ->set_name("XpBar");
    screen_kit::add_label(*col, fmt::sprintf("Gold: %d", attrs.gold), 0, std::nullopt)->set_name("GoldLabel");
    auto* cap = col->add<engine::Label>();
    cap->set_name("CapacityLabel");
    // Events holds the current weight and capacity, so the line is filled without waiting for the
    // next signal.
    _set_capacity_label_text(cap, events().inventory_weight, events().inventory_capacity);
    col->add<engine::HSeparator>();
    for (const SkillRow& s : SKILLS)
        add_skill_block(*col, s.key, s.title, s.color);
    col->add<engine::HSeparator>();
    screen_kit::add_label(*col, "Equipamento", 14, Color { 0.9f, 0.85f, 0.6f });
    _equip_box = col->add<engine::VBoxContainer>();
    _equip_box->set_name("EquipBox");
    _equip_box->set_separation(2);
    // This first drawing uses the record as passed in; refill runs only before the live redraws.
    // _equip_box must be set by now, or nothing would be drawn.
    _render_attrs_equip();

    // Owned by the window: they end with it.
    Events& ev = events();
    ev.equip_stats_changed.connect(*this, [this] { _refresh_attrs_equip_live(); });
    // The signal's own figures are ignored, as the counters are read from the record. The
    // equipment section is redrawn too because its block, damage and magic rows depend on skill
    // levels.
    ev.player_skills_changed.connect(*this, [this](int, int, int, int) {
        _refresh_attrs_skills_live();
        _refresh_attrs_equip_live();
    });
    ev.inventory_weight_changed.connect(*this, [this](int, int) { _refresh_attrs_capacity(); });
}

void AttrsWindow::add_skill_block(engine::VBoxContainer& column, const std::string& key,
                                  const std::string& title, Color primary_color) {
    // A skill's own colour marks it as primary for the class; the others are drawn in grey.
    const Color c = _attrs->is_primary(key) ? primary_color : GREY;
    const int64_t x = _attrs->counter(key);
    auto* row = column.add<engine::HBoxContainer>();
    screen_kit::add_label(*row, title, 0, c)->set_h_size_flags(engine::SizeFlags::EXPAND_FILL);
    auto* level = screen_kit::add_label(*row, fmt::sprintf("Nível %d", Player::skill_level(x)), 0, c);
    level->set_name("SkillLevel_" + key);
    auto* bar = add_bar(column, 1.0, skill_progress(x), 8, c, Color { 0.15f, 0.15f, 0.15f });
    bar->set_name("SkillBar_" + key);
    auto* detail = screen_kit::add_label(column, skill_detail(x), 11, Color { 0.65f, 0.65f, 0.65f });
    detail->set_name("SkillDetail_" + key);
    // The tree owns these widgets. The list holds plain pointers for updating them in place, which
    // is why exit_tree clears it.
    _skill_widgets.push_back({ key, level, bar, detail });
}

void AttrsWindow::_refresh_attrs_skills_live() {
    if (!_attrs) return;
    for (const SkillWidgets& w : _skill_widgets) {
        const int64_t x = _attrs->counter(w.key);
        w.level->set_text(fmt::sprintf("Nível %d", Player::skill_level(x)));
        w.bar->set_value(skill_progress(x));
        w.detail->set_text(skill_detail(x));
    }
}

void AttrsWindow::_refresh_attrs_capacity() {
    // The label is looked up on each change instead of being kept, so there is no pointer to reset
    // when the window goes.
    if (auto* cap = find_child_as<engine::Label>("CapacityLabel", true))
        _set_capacity_label_text(cap, events().inventory_weight, events().inventory_capacity);
}

void AttrsWindow::_set_capacity_label_text(engine::Label* label, int64_t weight, int64_t capacity) {
    if (!label) return;
    // Without a positive capacity there is no ratio to judge, and the division below would not be
    // meaningful.
    if (capacity <= 0) {
        label->set_text(fmt::sprintf("Capacidade: %d", weight));
        // The normal colour is set explicitly, as the red or yellow override of an earlier call
        // would otherwise stay.
        label->add_theme_color_override("font_color", normal_text());
        return;
    }
    label->set_text(fmt::sprintf("Capacidade: %d / %d", weight, capacity));
    // With a capacity of 100, a weight of 84 keeps the normal colour, 85 turns the line yellow and
    // 100 or more turns it red.
    const double ratio = double(weight) / double(capacity);
    if (ratio >= 1.0)
        label->add_theme_color_override("font_color", Color { 1.0f, 0.4f, 0.4f });
    else if (ratio >= 0.85)
        label->add_theme_color_override("font_color", Color { 1.0f, 0.85f, 0.4f });
    else
        label->add_theme_color_override("font_color", normal_text());
}

void AttrsWindow::_refresh_attrs_equip_live() {
    if (!_equip_box) return;
    // The refill must come first, since the rows below read class, level and skills from the
    // record. The test matters because calling an empty std::function throws.
    if (_refill) _refill();
    _render_attrs_equip();
}

std::string AttrsWindow::_resist_label(const std::string& key) {
    for (const Resist& r : RESISTS)
        if (key == r.key) return r.name;
    // Capitalised words, underscores as blanks.
    std::string out;
    bool start = true;
    for (char ch : key) {
        if (ch == '_') {
            out += ' ';
            start = true;
            continue;
        }
        // "dark_fire" becomes "Dark Fire". Just the letters a to z are raised; digits and bytes of
        // accented letters pass through unchanged.
        out += start && ch >= 'a' && ch <= 'z' ? char(ch - 'a' + 'A') : ch;
        start = false;
    }
    return out;
}

Color AttrsWindow::_resist_color(const std::string& key) {
    for (const Resist& r : RESISTS)
        if (key == r.key) return r.color;
    return STAT_VALUE;
}

void AttrsWindow::_render_attrs_equip() {
    if (!_equip_box || !_attrs) return;
    // The old rows go before the new ones are added, or each refresh would lengthen the section.
    // The child list is read afresh on each turn because removal changes it.
    while (!_equip_box->children().empty())
        _equip_box->remove_child(_equip_box->children().back().get());
    engine::VBoxContainer& box = *_equip_box;
    const Record& eq = events().equip_stats;
    // An absent or empty record means that no figures have arrived, which is told apart from a
    // record without bonuses; that one ends in "Sem equipamento" below.
    if (!eq.is_object() || eq.empty()) {
        screen_kit::add_label(box, "Aguardando dados do servidor…", 11, GREY);
        return;
    }
    size_t rows = 0;
    auto sub = [&](const std::string& text, Color c) { screen_kit::add_label(box, text, 12, c); };
    // Each row is counted here, while headings are not, so rows tells at the end whether any
    // figure was shown.
    auto stat = [&](const std::string& name, const std::string& value, Color c) {
        auto* row = box.add<engine::HBoxContainer>();
        screen_kit::add_label(*row, "  " + name, 11, STAT_NAME)
            ->set_h_size_flags(engine::SizeFlags::EXPAND_FILL);
        screen_kit::add_label(*row, value, 11, c)->set_name("StatValue");
        row->set_name("Stat_" + name);
        ++rows;
    };
    const CharAttrs& a = *_attrs;
    const int64_t armor = rec::i(eq, "armor"), block_base = rec::i(eq, "block_base");
    // The heading's condition joins those of its rows, so it does not stand alone. The other
    // sections follow the same pattern.
    if (armor > 0 || block_base > 0) sub("Defesa", { 0.55f, 0.75f, 1.0f });
    if (armor > 0) stat("Armadura", fmt::sprintf("%d", armor), STAT_VALUE);
    if (block_base > 0) {
        // Each shielding level adds 5% to the block: base 30 at level 3 gives 30 * 1.15 = 34.5,
        // which is cut to 34 and shown as "34  (base 30 +15% pelo escudo nv 3)".
        const int64_t ls = Player::skill_level(a.shielding);
        std::string v =
            fmt::sprintf("%d", saturate(static_cast<long double>(block_base) * (1.0L + 0.05L * ls)));
        if (5 * ls > 0) v += fmt::sprintf("  (base %d +%d%% pelo escudo nv %d)", block_base, 5 * ls, ls);
        stat("Bloqueio", v, STAT_VALUE);
    }

    // Class damage grows from the second level on: with base_damage 10 and damage_per_level 2,
    // level 5 gives 10 + 4 * 2 = 18. A class missing from the table adds 0.
    int64_t base = 0;
    if (!a.class_key.empty() && game_data().class_configs().contains(a.class_key)) {
        const ClassConfig& c = game_data().class_config(a.class_key);
        base = sat_add(c.base_damage.value_or(0),
                       saturate(static_cast<long double>(std::max<int64_t>(0, a.level - 1)) *
                                c.damage_per_level.value_or(0)));
    }
    const int64_t weapon_dmg = rec::i(eq, "weapon_dmg"), bonus = rec::i(eq, "damage_bonus"),
                  crit = rec::i(eq, "crit_bonus");
    const int64_t raw = sat_add(sat_add(base, weapon_dmg), bonus);
    const bool ranged = a.is_primary("distance"), magic = a.is_primary("magic");
    if (raw > 0 || crit > 0 || magic) sub("Ataque", { 1.0f, 0.75f, 0.5f });
    if (raw > 0) {
        std::string breakdown = fmt::sprintf("base %d", base);
        if (weapon_dmg > 0) breakdown += fmt::sprintf(" + arma %d", weapon_dmg);
        if (bonus > 0) breakdown += fmt::sprintf(" + bônus %d", bonus);
        // Distance takes precedence: a class with both distance and magic scales with distance.
        // With magic alone there is no scaling, and with neither the weapon counter is used.
        const bool scales = ranged || !magic;
        const int64_t l = scales ? Player::skill_level(ranged ? a.distance : a.weapon) : 0;
        const char* skill_name = ranged ? "distância" : "combate";
        // The skill level counts twice, first as flat damage and then as 1% per level. Base 18 and
        // weapon 12 make raw 30; at level 5 that is 35 * 1.05 = 36.75, shown as 36.
        const int64_t dmg = scales ? saturate((static_cast<long double>(raw) + l) * (1.0L + 0.01L * l)) : raw;
        std::string v = fmt::sprintf("%d", dmg);
        if (scales && l > 0)
            v += fmt::sprintf("  (%s, +%d flat e +%d%% pela %s nv %d)", breakdown, l, l, skill_name, l);
        else if (magic)
            v += fmt::sprintf("  (%s — auto não escala)", breakdown);
        else
            v += fmt::sprintf("  (%s)", breakdown);
        stat("Dano", v, STAT_VALUE);
    }
    if (magic) {
        // Spells get just a percentage, 5 per level, so level 3 reads "+15% pela magia nv 3"; no
        // damage figure is computed here.
        const int64_t lm = Player::skill_level(a.magic);
        stat("Magias", lm > 0 ? fmt::sprintf("+%d%% pela magia nv %d", 5 * lm, lm) : std::string("nv 0"),
             STAT_VALUE);
    }
    if (crit > 0) stat("Chance crítico", fmt::sprintf("+%d%%", crit), { 1.0f, 0.7f, 0.7f });

    const int64_t hp = rec::i(eq, "hp_bonus"), mp = rec::i(eq, "mp_bonus"), hpr = rec::i(eq, "hp_regen"),
                  mpr = rec::i(eq, "mp_regen");
    if (hp > 0 || mp > 0 || hpr > 0 || mpr > 0) sub("Bônus passivos", { 0.6f, 1.0f, 0.7f });
    if (hp > 0) stat("HP máximo", fmt::sprintf("+%d", hp), { 1.0f, 0.55f, 0.55f });
    if (mp > 0) stat("MP máximo", fmt::sprintf("+%d", mp), { 0.55f, 0.7f, 1.0f });
    if (hpr > 0) stat("Regen HP", fmt::sprintf("+%d/s", hpr), { 1.0f, 0.55f, 0.55f });
    if (mpr > 0) stat("Regen MP", fmt::sprintf("+%d/s", mpr), { 0.55f, 0.7f, 1.0f });

    // At most MAX_RESISTS numeric entries are read: a huge record draws no huge list.
    std::vector<std::pair<std::string, int64_t>> resists;
    const Record& rs = rec::obj(eq, "resists");
    // Entries that are not numbers are skipped without using up the limit, but zero and negative
    // ones do count towards it.
    for (const auto& [key, value] : rs.items()) {
        if (resists.size() >= MAX_RESISTS) break;
        if (value.is_number()) resists.emplace_back(key, rec::as_i(value));
    }
    // Sorting by key gives the rows a stable order from one redraw to the next; it follows the
    // keys, not the displayed names.
    std::sort(resists.begin(), resists.end());
    if (std::any_of(resists.begin(), resists.end(), [](const auto& r) { return r.second > 0; })) {
        sub("Resistências", { 1.0f, 0.85f, 0.4f });
        for (const auto& [key, v] : resists)
            if (v > 0) stat(_resist_label(key), fmt::sprintf("%d%%", v), _resist_color(key));
    }
    if (rows == 0) screen_kit::add_label(box, "Sem equipamento", 11, GREY);
}

} // namespace vandor
