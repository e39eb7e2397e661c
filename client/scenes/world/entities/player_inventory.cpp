// The PlayerBackpack part (player_backpack.hpp): the one rule by which anything enters the
// backpack, the pickup key that asks the server for the nearest item on the ground, the interact
// key that talks to, opens or toggles what stands beside the character, and the use of a hotbar
// slot's item on the client, which reports only the new health; and the Player's hotbar digit
// keys, which cast a slot's spell or hand its item to the backpack.
#include "client/net/entity_messages.hpp"
#include "client/scenes/world/entities/ground_item.hpp"
#include "client/scenes/world/entities/interactable.hpp"
#include "client/scenes/world/entities/player.hpp"
#include "client/scenes/world/entities/player_backpack.hpp"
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

void PlayerBackpack::add(const Record& item_data) {
    if (!item_data.is_object() || item_data.empty()) return;
    // Only the incoming item's type decides: equipment never stacks, everything else joins the
    // first entry of its name, whatever that entry is.
    const std::string type = rec::s(item_data, "type", "misc");
    const bool equipment_type = !ItemConfig::slot_of_type(type).empty();
    if (!equipment_type) {
        const std::string name = rec::s(item_data, "name");
        for (Record& entry : items) {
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
    items.push_back(std::move(copy));
    events().inventory_updated.emit();
}

void PlayerBackpack::try_pickup() {
    GroundItem* best = nullptr;
    int best_d = 0;
    for (engine::Node* n : group(_player.tree(), "ground_items")) {
        auto* g = dynamic_cast<GroundItem*>(n);
        if (!g || g->is_queued_for_deletion() || !g->item_data.is_object() || g->item_data.empty() ||
            rec::s(g->item_data, "name").empty())
            continue;
        const Vec2i t = g->grid_pos();
        if (!within_one_tile(t, _player.grid_pos)) continue;
        const int dx = t.x - _player.grid_pos.x, dy = t.y - _player.grid_pos.y;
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

void PlayerBackpack::try_interact() {
    const float reach = float(Player::INTERACT_RANGE * Player::TILE_SIZE);
    const engine::Vec2 me = _player.global_position();
    for (engine::Node* n : group(_player.tree(), "interactables")) {
        auto* thing = dynamic_cast<engine::Node2D*>(n);
        if (!thing || me.distance_to(thing->global_position()) > reach) continue;
        if (auto* usable = dynamic_cast<Interactable*>(n)) usable->interact(&_player);
        return;
    }
    for (engine::Node* n : group(_player.tree(), "ground_items"))
        if (auto* g = dynamic_cast<GroundItem*>(n); g && within_one_tile(g->grid_pos(), _player.grid_pos)) {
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
    if (type == "item") _backpack.use_item(slot);
}

void PlayerBackpack::use_item(const Record& slot) {
    Events& ev = events();
    const std::string name = rec::s(rec::obj(slot, "item"), "name");
    size_t at = 0;
    while (at < items.size() && rec::s(items[at], "name") != name)
        ++at;
    if (at == items.size()) {
        battle_log(fmt::sprintf("Sem %s na mochila.", engine::RichTextLabel::escape(name)));
        return;
    }
    if (rec::s(items[at], "type") == "food") {
        try_feed_with_item(int(at));
        return;
    }
    if (potion_cooldown > 0) {
        battle_log(fmt::sprintf("Aguarde %.1fs para usar outra poção.", potion_cooldown));
        return;
    }
    const Record full = _player._resolve_item_full(items[at]);
    const int64_t heal = rec::i(full, "heal", 0);
    const int64_t mana = rec::i(full, "mana", 0);
    if (heal == 0 && mana == 0) {
        battle_log(fmt::sprintf("%s não pode ser usado assim.", engine::RichTextLabel::escape(name)));
        return;
    }
    if (heal > 0) {
        _player.player_hp = int(std::min<int64_t>(
            int64_t(_player.player_hp) + std::min<int64_t>(heal, INT32_MAX), _player.player_max_hp));
        ev.player_health_changed.emit(_player.player_hp, _player.player_max_hp);
        _player._sync_hp_to_server(); // before the mana of the same item: it carries the mana before the use
    }
    if (mana > 0) {
        _player.player_mp = int(std::min<int64_t>(
            int64_t(_player.player_mp) + std::min<int64_t>(mana, INT32_MAX), _player.player_max_mp));
        ev.player_mana_changed.emit(_player.player_mp, _player.player_max_mp);
    }
    std::string line = fmt::sprintf("Usou %s.", engine::RichTextLabel::escape(name));
    if (heal > 0) line += fmt::sprintf(" +%d HP", heal);
    if (mana > 0) line += fmt::sprintf(" +%d MP", mana);
    battle_log(line);
    potion_cooldown = Player::POTION_COOLDOWN;
    const int64_t left = rec::i(items[at], "quantity", 1) - 1;
    if (left <= 0)
        items.erase(items.begin() + std::ptrdiff_t(at));
    else
        items[at]["quantity"] = left;
    ev.inventory_updated.emit();
}

void PlayerBackpack::try_feed_with_item(int) {
    if (!_player.can_act()) return;
    if (!Player::COMPANION_SYSTEM_ENABLED) {
        battle_log("[color=#aaaaaa]Sistema de domesticação está temporariamente desativado.[/color]");
        return;
    }
}

} // namespace vandor
