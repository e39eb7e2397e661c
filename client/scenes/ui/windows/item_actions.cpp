/*
 * Turns item records into what the interface shows: tooltip text, a detail panel, colours, labels,
 * textures and money text. The tooltip and the panel both read item_full_data first and leave out
 * stats that have nothing to say. open_detail_panel attaches the built panel to a host and
 * corrects its place in a deferred call. Textures go through one cache shared by the whole
 * program, keyed by the path as given.
 */
#include "client/scenes/ui/windows/item_actions.hpp"

#include "engine/core/scene_tree.hpp"
#include "engine/platform/files.hpp"
#include "engine/ui/box_container.hpp"
#include "engine/ui/grid_container.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/panel_container.hpp"
#include "engine/ui/rich_text_label.hpp"
#include "engine/ui/separator.hpp"
#include "engine/ui/style_box.hpp"

#include <algorithm>
#include <climits>
#include <fmt/printf.h>
#include <map>
#include <string_view>
#include <utility>
#include <vector>

namespace vandor {

namespace rec = engine::rec;
using engine::Color;
using engine::Record;
using engine::RichTextLabel;

namespace {

// The colour for types that type_color does not list, "misc" among them.
const Color GREY { 0.82f, 0.82f, 0.82f };

// Whole-number stats of a record, as the tooltip and the panel read them.
int64_t stat(const Record& r, std::string_view key) { return rec::i(r, key, 0); }

bool is_filled(const Record& piece) { return piece.is_object() && !piece.empty(); }

struct StatLine {
    std::string_view key;
    std::string_view label;
};
// The array order is the order of the tooltip lines. A stat added here is shown and compared
// without further code.
constexpr StatLine TOOLTIP_STATS[] = {
    { "damage", "Dano" },
    { "armor", "Armadura" },
    { "hp_bonus", "HP" },
    { "mp_bonus", "Mana" },
    { "damage_bonus", "Bonus de dano" },
    { "crit_bonus", "Critico" },
    { "hp_regen", "Regen HP/s" },
    { "mp_regen", "Regen MP/s" },
    { "heal", "Cura" },
    { "mana", "Restaura mana" },
};

} // namespace

std::string ItemActions::rich_tooltip(const Record& item, const Record& equipped_item) {
    // An empty or null worn record turns the comparison off, so callers can pass one for items
    // that have no counterpart.
    const bool compare = is_filled(equipped_item);
    const Record full = item_full_data(item);
    const Record eq = compare ? item_full_data(equipped_item) : Record::object();
    std::vector<std::string> lines;
    lines.push_back(rec::s(full, "name", "?").empty() ? "?" : rec::s(full, "name", "?"));
    if (const std::string t = rec::s(full, "type"); !t.empty())
        lines.push_back(fmt::sprintf("(%s)", type_label(t)));
    if (const int64_t lv = stat(full, "level_req"); lv > 0)
        lines.push_back(fmt::sprintf("Requer nivel: %d", lv));
    // Tells the end of the method whether a stat line was written; without one, the closing line
    // about the comparison would refer to nothing.
    bool any_stat = false;
    for (const StatLine& s : TOOLTIP_STATS) {
        const int64_t mine = stat(full, s.key);
        const int64_t theirs = compare ? stat(eq, s.key) : 0;
        // Skipped only when both sides are zero. If the worn piece has armor 5 and this item none,
        // the line still appears as "Armadura: 0  (-5)", so the loss is visible.
        if (mine == 0 && theirs == 0) continue;
        any_stat = true;
        std::string line =
            fmt::sprintf("%s: %d%s", std::string(s.label), mine, s.key == "crit_bonus" ? "%" : "");
        if (compare) {
            // Saturated: a huge stat from outside must not wrap into the other sign.
            const int64_t d = mine >= 0 && theirs < 0 && mine > INT64_MAX + theirs  ? INT64_MAX
                              : mine < 0 && theirs > 0 && mine < INT64_MIN + theirs ? INT64_MIN
                                                                                    : mine - theirs;
            // The plus sign has to be written out, while a negative number brings its own minus:
            // 12 against 9 adds "(+3)", 9 against 12 adds "(-3)", and equal values add nothing.
            if (d > 0) line += fmt::sprintf("  (+%d)", d);
            if (d < 0) line += fmt::sprintf("  (%d)", d);
        }
        lines.push_back(std::move(line));
    }
    if (const double w = rec::f(full, "weight", 0.0); w > 0) lines.push_back(fmt::sprintf("Peso: %.1f", w));
    if (const int64_t p = stat(full, "sell_price"); p > 0)
        lines.push_back(fmt::sprintf("Preco de venda: %dg", p));
    // Read from the entry itself and not from the full data, as the count belongs to this stack.
    if (const int64_t q = rec::i(item, "quantity", 1); q > 1)
        lines.push_back(fmt::sprintf("Quantidade: %d", q));
    if (compare && any_stat) {
        // An empty line sets the comparison note apart from the stats.
        lines.emplace_back();
        const std::string n = rec::s(eq, "name");
        lines.push_back(fmt::sprintf("Comparando com %s equipado", n.empty() ? "?" : n));
    }
    std::string out;
    // The break goes before each line but the first, so the text has no trailing newline.
    for (size_t i = 0; i < lines.size(); ++i)
        out += (i ? "\n" : "") + lines[i];
    return out;
}

// Builds the panel without a parent; the caller owns it until it is added to a control. It has no
// final size or position yet, which open_detail_panel supplies.
std::unique_ptr<engine::PanelContainer> ItemActions::build_detail_panel(const Record& item) {
    const Record full = item_full_data(item);
    auto panel = std::make_unique<engine::PanelContainer>("ItemDetail");
    panel->set_z_index(10);
    auto style = std::make_shared<engine::StyleBoxFlat>();
    style->bg_color = { 0.12f, 0.12f, 0.18f };
    style->border_color = { 0.55f, 0.55f, 0.7f };
    style->set_border_width_all(1);
    style->set_content_margins(10, 8, 10, 8);
    panel->add_theme_stylebox_override("panel", style);
    auto* box = panel->add<engine::VBoxContainer>();
    box->set_separation(4);
    std::string type = rec::s(full, "type");
    // A missing type is treated as "misc" before use, so the title colour and the type row have a
    // value.
    if (type.empty()) type = "misc";
    const std::string name = rec::s(full, "name");
    auto* title = box->add<engine::Label>(name.empty() ? "?" : name);
    title->set_name("Name");
    title->add_theme_font_size_override("font_size", 14);
    title->add_theme_color_override("font_color", type_color(type));
    box->add<engine::HSeparator>();
    auto* grid = box->add<engine::GridContainer>();
    grid->set_columns(2);
    grid->set_separation(8, 2);
    auto row = [&](const std::string& key, const std::string& value) {
        auto* k = grid->add<engine::Label>(key + ":");
        k->add_theme_font_size_override("font_size", 11);
        k->add_theme_color_override("font_color", { 0.65f, 0.65f, 0.7f });
        k->set_custom_minimum_size({ 80, 0 });
        auto* v = grid->add<engine::Label>(value);
        v->add_theme_font_size_override("font_size", 11);
        v->add_theme_color_override("font_color", Color::white());
    };
    row("Tipo", type_label(type));
    // Adds a row only for a value above zero, so absent, zero and negative stats leave no gap. The
    // format must take exactly one integer, and a literal percent sign is doubled: "+%d%%" with 5
    // gives "+5%".
    const auto when = [&](std::string_view key, const std::string& label, const char* format) {
        if (const int64_t v = stat(full, key); v > 0) row(label, fmt::sprintf(format, v));
    };
    when("damage", "Dano", "%d");
    when("armor", "Armadura", "%d");
    when("block", "Bloqueio", "%d");
    when("heal", "Cura", "+%d HP");
    when("mana", "Mana", "+%d MP");
    when("hp_bonus", "HP Máx", "+%d");
    when("mp_bonus", "MP Máx", "+%d");
    when("hp_regen", "Reg. HP", "+%d/s");
    when("mp_regen", "Reg. MP", "+%d/s");
    when("damage_bonus", "Bônus Dano", "+%d");
    when("crit_bonus", "Crítico", "+%d%%");
    when("fire_resist", "Res. Fogo", "%d%%");
    when("level_req", "Nível mín.", "%d");
    const std::string subtype = rec::s(full, "subtype");
    // The type "staff" decides before the subtype is looked at; with neither a staff nor a known
    // subtype the class row is left out.
    if (type == "staff")
        row("Classe", "Mago");
    else if (subtype == "melee")
        row("Classe", "Gladiadora");
    else if (subtype == "ranged")
        row("Classe", "Arqueiro");
    if (const double w = rec::f(full, "weight", 0.0); w > 0) row("Peso", fmt::sprintf("%.1f", w));
    when("sell_price", "Venda", "%d G");
    when("buy_price", "Compra", "%d G");
    return panel;
}

// The host takes ownership of the panel and the returned pointer only observes it. The host must
// already be in a tree, because the placement is scheduled through it.
engine::PanelContainer* ItemActions::open_detail_panel(engine::Control& host, const Record& item,
                                                       engine::Vec2 at) {
    auto* panel = static_cast<engine::PanelContainer*>(host.add_child(build_detail_panel(item)));
    panel->set_position(at);
    engine::Control* h = &host;
    // Size and clamping wait for the deferred call, when the panel is in the tree and its minimum
    // size can be asked for; until then it sits at the requested point.
    host.tree()->call_deferred(*panel, [h, panel] {
        const engine::Vec2 size = panel->combined_minimum_size();
        panel->set_size(size);
        engine::Vec2 p = panel->position();
        // Keeps the panel inside the host: 220 wide at x 500 in a host of 600, it moves to 380.
        // The inner max stops the upper bound from going below 0, which std::clamp does not allow,
        // so a panel larger than its host starts at 0.
        p.x = std::clamp(p.x, 0.0f, std::max(0.0f, h->size().x - size.x));
        p.y = std::clamp(p.y, 0.0f, std::max(0.0f, h->size().y - size.y));
        panel->set_position(p);
    });
    return panel;
}

Color ItemActions::type_color(std::string_view t) {
    if (t == "weapon") return { 1.0f, 0.72f, 0.2f };
    if (t == "shield") return { 0.4f, 0.7f, 1.0f };
    if (t == "potion") return { 0.2f, 0.9f, 0.45f };
    if (t == "armor" || t == "chest") return { 0.6f, 0.6f, 1.0f };
    if (t == "food") return { 0.0f, 1.0f, 0.6f };
    return GREY;
}

std::string ItemActions::type_label(std::string_view t) {
    // The transparent comparator std::less<> lets find take the string_view without building a
    // string for each lookup.
    static const std::map<std::string, std::string, std::less<>> LABELS = {
        { "weapon", "Arma" },     { "staff", "Cajado" },   { "shield", "Escudo" },  { "potion", "Poção" },
        { "armor", "Armadura" },  { "chest", "Armadura" }, { "head", "Capacete" },  { "legs", "Calça" },
        { "boots", "Botas" },     { "ring", "Anel" },      { "amulet", "Amuleto" }, { "food", "Alimento" },
        { "misc", "Miscelâneo" },
    };
    auto it = LABELS.find(t);
    // An unknown type is shown under its raw name instead of an empty label.
    return it == LABELS.end() ? std::string(t) : it->second;
}

// Names the place on the body and not the kind of item, so the texts differ from type_label:
// "chest" is "Torso" here and "Armadura" there.
std::string ItemActions::slot_label(std::string_view key) {
    static const std::map<std::string, std::string, std::less<>> LABELS = {
        { "weapon", "Arma" },         { "shield", "Escudo" },  { "head", "Capacete" },
        { "chest", "Torso" },         { "legs", "Calça" },     { "boots", "Botas" },
        { "ring", "Anel" },           { "amulet", "Amuleto" }, { "backpack", "Mochila" },
        { "utility", "Utilitários" },
    };
    auto it = LABELS.find(key);
    return it == LABELS.end() ? std::string(key) : it->second;
}

namespace {
std::map<std::string, engine::TextureRef>& texture_cache() {
    // Created on the first call and kept until the program ends, so a cached texture stays
    // referenced that long.
    static std::map<std::string, engine::TextureRef> cache;
    return cache;
}
} // namespace

engine::TextureRef ItemActions::load_tex(const std::string& path) {
    if (path.empty()) return nullptr;
    auto& cache = texture_cache();
    // A hit can also be a null texture: a missing file is remembered too, so redraws do not ask
    // the disk again, and a file added later is not noticed while the program runs.
    if (auto it = cache.find(path); it != cache.end()) return it->second;
    const std::string res = path.starts_with("res://") ? path : "res://" + path;
    engine::TextureRef tex = engine::files::exists(res) ? engine::load_texture(res) : nullptr;
    cache.emplace(path, tex);
    return tex;
}

// Paths whose file was not found count as well, since they are cached as null.
size_t ItemActions::texture_cache_size() { return texture_cache().size(); }

std::string ItemActions::format_money(int64_t amount) {
    // The magnitude as unsigned, so the most negative amount has its digits too.
    const uint64_t mag = amount < 0 ? uint64_t(0) - uint64_t(amount) : uint64_t(amount);
    // The dots are placed on the bare digits and the sign is added at the end, so a minus never
    // counts as a digit: -1500 gives "-1.500".
    const std::string digits = std::to_string(mag);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A dot goes in wherever the digits still to come are a multiple of three. For 1234567
        // that is at i = 1 with six left and i = 4 with three left, giving "1.234.567"; the test i
        // > 0 prevents a leading dot in "123".
        if (i > 0 && (digits.size() - i) % 3 == 0) out += '.';
        out += digits[i];
    }
    return amount < 0 ? "-" + out : out;
}

} // namespace vandor
