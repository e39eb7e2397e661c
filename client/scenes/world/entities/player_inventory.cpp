// Items of the local character: the one rule by which anything enters the backpack, the pickup
// key that asks the server for the nearest item on the ground, the interact key that talks to,
// opens or toggles what stands beside the character, and the hotbar's digit keys, which use an
// item on the client and report only the new health.
#include "client/net/entity_messages.hpp"
#include "client/scenes/world/entities/ground_item.hpp"
#include "client/scenes/world/entities/interactable.hpp"
#include "client/scenes/world/entities/player.hpp"
#include "client/services/battle_log.hpp"
#include "client/services/events.hpp"
#include "client/services/network_manager.hpp"
#include "client/services/services.hpp"
#include "common/content_records.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/ui/rich_text_label.hpp"

#include <fmt/printf.h>

namespace vandor {

namespace rec = engine::rec;
using engine::Record;
using engine::Vec2i;

namespace {

bool within_one_tile(Vec2i a, Vec2i b) { return std::abs(a.x - b.x) <= 1 && std::abs(a.y - b.y) <= 1; }

std::vector<engine::Node*> group(const engine::SceneTree* tree, const char* name) {
    return tree ? tree->nodes_in_group(name) : std::vector<engine::Node*> {};
}

} // namespace

void Player::_add_to_backpack(const Record& item_data) {
    if (!item_data.is_object() || item_data.empty()) return;
    // Only the incoming item's type decides: equipment never stacks, everything else joins the
    // first entry of its name, whatever that entry is.
    const std::string type = rec::s(item_data, "type", "misc");
    const bool equipment_type = !ItemConfig::slot_of_type(type).empty();
    if (!equipment_type) {
        const std::string name = rec::s(item_data, "name");
        for (Record& entry : backpack) {
            if (rec::s(entry, "name") != name) continue;
            // Quantities come from the server; a sum past the 64-bit range stays at its top.
            const int64_t have = rec::i(entry, "quantity", 1), add = rec::i(item_data, "quantity", 1);
            int64_t sum = 0;
            if (__builtin_add_overflow(have, add, &sum)) sum = add > 0 ? INT64_MAX : INT64_MIN;
            entry["quantity"] = sum;
            events().inventory_updated.emit();
            return;
        }
    }
    Record copy = item_data;
    if (!equipment_type && !rec::has(copy, "quantity")) copy["quantity"] = 1;
    backpack.push_back(std::move(copy));
    events().inventory_updated.emit();
}

void Player::try_pickup() {
    GroundItem* best = nullptr;
    int best_d = 0;
    for (engine::Node* n : group(tree(), "ground_items")) {
        auto* g = dynamic_cast<GroundItem*>(n);
        if (!g || g->is_queued_for_deletion() || !g->item_data.is_object() || g->item_data.empty() ||
            rec::s(g->item_data, "name").empty())
            continue;
        const Vec2i t = g->grid_pos();
        if (!within_one_tile(t, grid_pos)) continue;
        const int dx = t.x - grid_pos.x, dy = t.y - grid_pos.y;
        if (!best || dx * dx + dy * dy < best_d) {
            best = g;
            best_d = dx * dx + dy * dy;
        }
    }
    if (!best) {
        battle_log("Nada para pegar aqui.");
        return;
    }
    const Vec2i t = best->grid_pos();
    net().send(msg::pickup_item(t.x, t.y, rec::s(best->item_data, "name")));
}

void Player::try_interact() {
    const float reach = float(INTERACT_RANGE * TILE_SIZE);
    const engine::Vec2 me = global_position();
    for (engine::Node* n : group(tree(), "interactables")) {
        auto* thing = dynamic_cast<engine::Node2D*>(n);
        if (!thing || me.distance_to(thing->global_position()) > reach) continue;
        if (auto* usable = dynamic_cast<Interactable*>(n)) usable->interact(this);
        return;
    }
    for (engine::Node* n : group(tree(), "ground_items"))
        if (auto* g = dynamic_cast<GroundItem*>(n); g && within_one_tile(g->grid_pos(), grid_pos)) {
            try_pickup();
            return;
        }
    battle_log("Nada para interagir aqui.");
}

void Player::use_hotbar(int idx) {
    // Dead or stunned, no slot is used, whichever way it was asked for.
    if (!can_act()) return;
    if (idx < 0 || !hotbar.is_array() || size_t(idx) >= hotbar.size()) return;
    const Record& slot = hotbar[size_t(idx)];
    if (!slot.is_object() || slot.empty()) return;
    const std::string type = rec::s(slot, "type");
    if (type == "spell") {
        const std::string key = rec::s(slot, "spell_key");
        if (!key.empty()) cast_spell(key);
        return;
    }
    if (type != "item") return;

    Events& ev = events();
    const std::string name = rec::s(rec::obj(slot, "item"), "name");
    size_t at = 0;
    while (at < backpack.size() && rec::s(backpack[at], "name") != name)
        ++at;
    if (at == backpack.size()) {
        battle_log(fmt::sprintf("Sem %s na mochila.", engine::RichTextLabel::escape(name)));
        return;
    }
    if (rec::s(backpack[at], "type") == "food") {
        _try_feed_with_item(int(at));
        return;
    }
    if (_potion_cooldown > 0) {
        battle_log(fmt::sprintf("Aguarde %.1fs para usar outra poção.", _potion_cooldown));
        return;
    }
    const Record full = _resolve_item_full(backpack[at]);
    const int64_t heal = rec::i(full, "heal", 0);
    const int64_t mana = rec::i(full, "mana", 0);
    if (heal == 0 && mana == 0) {
        battle_log(fmt::sprintf("%s não pode ser usado assim.", engine::RichTextLabel::escape(name)));
        return;
    }
    if (heal > 0) {
        player_hp =
            int(std::min<int64_t>(int64_t(player_hp) + std::min<int64_t>(heal, INT32_MAX), player_max_hp));
        ev.player_health_changed.emit(player_hp, player_max_hp);
        _sync_hp_to_server(); // before the mana of the same item: it carries the mana before the use
    }
    if (mana > 0) {
        player_mp =
            int(std::min<int64_t>(int64_t(player_mp) + std::min<int64_t>(mana, INT32_MAX), player_max_mp));
        ev.player_mana_changed.emit(player_mp, player_max_mp);
    }
    std::string line = fmt::sprintf("Usou %s.", engine::RichTextLabel::escape(name));
    if (heal > 0) line += fmt::sprintf(" +%d HP", heal);
    if (mana > 0) line += fmt::sprintf(" +%d MP", mana);
    battle_log(line);
    _potion_cooldown = POTION_COOLDOWN;
    const int64_t left = rec::i(backpack[at], "quantity", 1) - 1;
    if (left <= 0)
        backpack.erase(backpack.begin() + std::ptrdiff_t(at));
    else
        backpack[at]["quantity"] = left;
    ev.inventory_updated.emit();
}

void Player::_try_feed_with_item(int) {
    if (!can_act()) return;
    if (!COMPANION_SYSTEM_ENABLED) {
        battle_log("[color=#aaaaaa]Sistema de domesticação está temporariamente desativado.[/color]");
        return;
    }
}

} // namespace vandor
