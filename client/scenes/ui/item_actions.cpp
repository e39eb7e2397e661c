/*
 * Completes, displays and unequips items held as loose records, in which keys may be missing.
 * build_detail_panel first fills the item in through item_full_data, then turns it into rows and
 * leaves out those with nothing to show. unequip is the operation that changes the player: it
 * edits the records first and raises events afterwards so that listeners can catch up. Type and
 * slot words are plain lookups, and load_tex keeps its results in one cache for the whole run.
 */
#include "client/scenes/ui/item_actions.hpp"

#include "client/scenes/entities/player.hpp"
#include "client/services/events.hpp"
#include "client/services/game_data.hpp"
#include "client/services/services.hpp"
#include "engine/platform/files.hpp"
#include "engine/ui/box_container.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/panel_container.hpp"
#include "engine/ui/separator.hpp"
#include "engine/ui/style_box.hpp"

#include <climits>
#include <fmt/printf.h>
#include <unordered_map>

namespace vandor {

namespace rec = engine::rec;
using engine::Color;
using engine::Record;

namespace {

constexpr Color GREY { 0.82f, 0.82f, 0.82f };

std::unordered_map<std::string, engine::TextureRef>& texture_cache() {
    // Created on first use and handed out by reference, so load_tex and texture_cache_size work on
    // the same map.
    static std::unordered_map<std::string, engine::TextureRef> cache;
    return cache;
}

// A missing key reads as 0, which the callers treat as no bonus or no row. Values are held to the
// range of int.
int whole(const Record& r, const char* key) { return rec::clamp_int(rec::i(r, key, 0), INT_MIN, INT_MAX); }

} // namespace

Record ItemActions::item_full_data(const Record& item) {
    const std::string name = rec::s(item, "name");
    if (name.empty()) return item;
    const Record& base = game_data().item_by_name(name);
    if (!base.is_object() || base.empty()) return item;
    // The overlay goes onto a copy, leaving the shared table record as it was. If the table has
    // type "potion" and heal 50 and the item has heal 80, the result keeps the type and takes heal
    // 80.
    Record full = base;
    if (item.is_object())
        for (auto it = item.begin(); it != item.end(); ++it)
            full[it.key()] = it.value();
    return full;
}

void ItemActions::unequip(Player& player, const std::string& slot_key) {
    if (!player.equipment.is_object()) return;
    auto it = player.equipment.find(slot_key);
    if (it == player.equipment.end() || !it->is_object() || it->empty()) return;
    // A copy, because the slot it comes from is overwritten below while the piece is still needed
    // for the log message.
    const Record piece = *it;
    // The bonus is read from the worn piece itself, not from the item table. The floor is 1 for
    // health and 0 for mana: a maximum of 120 less 20 gives 100, while 15 less 20 gives 1.
    player.player_max_hp = std::max(1, player.player_max_hp - whole(piece, "hp_bonus"));
    player.player_max_mp = std::max(0, player.player_max_mp - whole(piece, "mp_bonus"));
    // A backpack that is not an array is replaced by an empty one, so the append below has a list
    // to work on.
    if (!player.backpack.is_array()) player.backpack = Record::array();
    player.backpack.push_back(piece);
    // The slot keeps its key with an empty object, which the check at the top takes as nothing
    // worn, so a second call returns early.
    player.equipment[slot_key] = Record::object();
    Events& ev = events();
    // The events go out after the records and maxima are final, so a handler that reads the player
    // sees the piece already in the backpack.
    ev.battle_log_message.emit(fmt::sprintf("Desequipou: %s", rec::s(piece, "name", "?")));
    ev.player_health_changed.emit(player.player_hp, player.player_max_hp);
    ev.player_mana_changed.emit(player.player_mp, player.player_max_mp);
    ev.inventory_updated.emit();
}

Color ItemActions::type_color(std::string_view t) {
    if (t == "weapon") return { 1.0f, 0.72f, 0.2f };
    if (t == "shield") return { 0.4f, 0.7f, 1.0f };
    if (t == "potion") return { 0.2f, 0.9f, 0.45f };
    if (t == "armor" || t == "chest") return { 0.6f, 0.6f, 1.0f };
    if (t == "food") return { 0.0f, 1.0f, 0.6f };
    // Types without a colour of their own, such as "staff" or "ring", end up grey.
    return GREY;
}

std::string ItemActions::type_label(std::string_view t) {
    static const std::pair<std::string_view, std::string_view> words[] = {
        { "weapon", "Arma" },  { "staff", "Cajado" },   { "shield", "Escudo" }, { "potion", "Poção" },
        { "armor", "Armadura" }, { "chest", "Armadura" }, { "head", "Capacete" }, { "legs", "Calça" },
        { "boots", "Botas" },  { "ring", "Anel" },      { "amulet", "Amuleto" }, { "food", "Alimento" },
        { "misc", "Miscelâneo" },
    };
    for (auto [k, v] : words)
        if (k == t) return std::string(v);
    // An unlisted type is shown as its raw key, so it still gets a readable row.
    return std::string(t);
}

std::string ItemActions::slot_label(std::string_view key) {
    // Kept apart from the type words because the same key can read differently: "chest" is "Torso"
    // as a slot but "Armadura" as an item type.
    static const std::pair<std::string_view, std::string_view> words[] = {
        { "weapon", "Arma" },  { "shield", "Escudo" }, { "head", "Capacete" }, { "chest", "Torso" },
        { "legs", "Calça" },   { "boots", "Botas" },   { "ring", "Anel" },     { "amulet", "Amuleto" },
        { "backpack", "Mochila" }, { "utility", "Utilitários" },
    };
    for (auto [k, v] : words)
        if (k == key) return std::string(v);
    return std::string(key);
}

engine::TextureRef ItemActions::load_tex(const std::string& path) {
    if (path.empty()) return nullptr;
    auto& cache = texture_cache();
    if (auto it = cache.find(path); it != cache.end()) return it->second;
    const std::string res = path.starts_with("res://") ? path : "res://" + path;
    engine::TextureRef tex = engine::files::exists(res) ? engine::load_texture(res) : nullptr;
    // A missing file is stored as null, so the disk is not asked again; a file that appears later
    // in the run under that path is not picked up.
    cache.emplace(path, tex);
    return tex;
}

size_t ItemActions::texture_cache_size() { return texture_cache().size(); }

std::unique_ptr<engine::PanelContainer> ItemActions::build_detail_panel(const Record& item) {
    // Rows are built from the completed record, so an item carrying little more than its name
    // still shows the table's stats.
    const Record full = item_full_data(item);
    auto panel = std::make_unique<engine::PanelContainer>("ItemDetail");
    panel->set_z_index(10);
    auto style = engine::make_flat_style({ 0.12f, 0.12f, 0.18f }, 0, 1, { 0.55f, 0.55f, 0.7f }, 0);
    style->set_content_margins(10, 8, 10, 8);
    panel->add_theme_stylebox_override("panel", style);
    auto* list = panel->add<engine::VBoxContainer>();
    list->set_separation(4);
    std::string type = rec::s(full, "type", "misc");
    // The default above covers a missing key; this covers a type that is present but empty.
    if (type.empty()) type = "misc";
    auto* name = list->add<engine::Label>(rec::s(full, "name", "?"));
    name->add_theme_font_size_override("font_size", 14);
    name->add_theme_color_override("font_color", type_color(type));
    list->add<engine::HSeparator>();
    auto row = [&](const std::string& key, const std::string& value) {
        auto* r = list->add<engine::HBoxContainer>();
        auto* k = r->add<engine::Label>(key + ":");
        k->add_theme_font_size_override("font_size", 11);
        k->add_theme_color_override("font_color", { 0.65f, 0.65f, 0.7f });
        // The shared minimum width lines the values up in a column as long as the labels fit
        // within 80.
        k->set_custom_minimum_size({ 80, 0 });
        auto* v = r->add<engine::Label>(value);
        v->add_theme_font_size_override("font_size", 11);
        v->add_theme_color_override("font_color", Color::white());
    };
    row("Tipo", type_label(type));
    struct Stat {
        const char* key;
        const char* label;
        const char* format;
    };
    // The order here is the order on the panel. Each format is given exactly one int, so a new
    // entry needs one integer placeholder; a doubled percent sign prints one, and crit_bonus 5
    // shows as "+5%".
    static const Stat before[] = {
        { "damage", "Dano", "%d" },         { "armor", "Armadura", "%d" },       { "block", "Bloqueio", "%d" },
        { "heal", "Cura", "+%d HP" },       { "mana", "Mana", "+%d MP" },        { "hp_bonus", "HP Máx", "+%d" },
        { "mp_bonus", "MP Máx", "+%d" },    { "hp_regen", "Reg. HP", "+%d/s" },  { "mp_regen", "Reg. MP", "+%d/s" },
        { "damage_bonus", "Bônus Dano", "+%d" }, { "crit_bonus", "Crítico", "+%d%%" },
        { "fire_resist", "Res. Fogo", "%d%%" },  { "level_req", "Nível mín.", "%d" },
    };
    for (const Stat& s : before)
        if (const int v = whole(full, s.key); v > 0) row(s.label, fmt::sprintf(s.format, v));
    const std::string subtype = rec::s(full, "subtype");
    // The staff type is tested before the subtype, so a staff marked "ranged" still shows "Mago".
    // With neither a staff nor a known subtype there is no class row.
    if (type == "staff") row("Classe", "Mago");
    else if (subtype == "melee") row("Classe", "Gladiadora");
    else if (subtype == "ranged") row("Classe", "Arqueiro");
    // Weight is read as a fraction and shown to one decimal, unlike the whole-number stats above.
    if (const double w = rec::f(full, "weight", 0); w > 0) row("Peso", fmt::sprintf("%.1f", w));
    if (const int v = whole(full, "sell_price"); v > 0) row("Venda", fmt::sprintf("%d G", v));
    if (const int v = whole(full, "buy_price"); v > 0) row("Compra", fmt::sprintf("%d G", v));
    return panel;
}

} // namespace vandor
