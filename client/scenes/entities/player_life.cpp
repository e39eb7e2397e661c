// The local character's health as the server reports it, the stun, the spawn protection's time,
// death and the respawn, experience and levels, and items added to the backpack.
#include "client/net/entity_messages.hpp"
#include "client/scenes/entities/ground_item.hpp"
#include "client/scenes/entities/player.hpp"
#include "client/services/events.hpp"
#include "client/services/game_data.hpp"
#include "client/services/network_manager.hpp"
#include "client/services/services.hpp"
#include "common/content_records.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/core/timer.hpp"

#include <fmt/printf.h>

namespace vandor {

namespace rec = engine::rec;
using engine::Record;
using engine::Vec2i;

void Player::apply_pvp_hit(int hp_remaining, int known_damage) {
    // A negative known_damage means no amount was given, so the loss is worked out here, before
    // player_hp is overwritten: from 30 health with hp_remaining -5 it shows 35, though the health
    // stops at 0.
    const int64_t shown = known_damage >= 0 ? known_damage : int64_t(player_hp) - hp_remaining;
    player_hp = std::max(0, hp_remaining);
    events().player_health_changed.emit(player_hp, player_max_hp);
    if (shown > 0)
        events().damage_float_spawned.emit(position(), std::to_string(shown),
                                           engine::Color { 1.0f, 0.2f, 0.2f });
    // is_dead keeps further hits at 0 health from taking the experience penalty again; respawn()
    // clears it.
    if (player_hp == 0 && !is_dead) _die();
}

void Player::_die() {
    is_dead = true;
    _active_buffs = Record::object();
    _haste_timer = 0;
    _stun_timer = 0;
    _spawn_protection_left = 0;
    // Death costs a tenth of what the level requires, cut to a whole number, and stops at 0: with
    // 500 required, 120 experience becomes 70 and 30 becomes 0. The level stays.
    player_xp = std::max<int64_t>(0, player_xp - int64_t(double(xp_to_next_level()) * 0.1));
    events().shield_value_changed.emit(0.0, 0.0);
    events().player_died.emit();
}

void Player::apply_pvp_stun(double duration) {
    if (!(duration > 0)) return;
    // A new stun replaces the time left, even with a shorter one; the guard above has turned away
    // NaN as well as zero and negative durations.
    _stun_timer = std::min(duration, 3600.0);
    // The path goes; a goal walk resumes from where the stun ends.
    _walk_path.clear();
    events().battle_log_message.emit(
        fmt::sprintf("[color=#ff4444]Voce foi atordoado por %.1fs![/color]", _stun_timer));
}

void Player::enable_spawn_protection(double duration) {
    _spawn_protection_left = duration > 0 ? std::min(duration, 3600.0) : 0.0;
}

void Player::respawn(Vec2i tile) {
    is_dead = false;
    _stun_timer = 0;
    player_hp = player_max_hp;
    player_mp = player_max_mp;
    _walk_path.clear();
    // The goal goes with the path, since a goal left set could start the walk again from the new
    // tile.
    _walk_goal = NO_TILE;
    _drop_pending_interact();
    // A glide still running is stopped before the placement below, so it cannot carry on from the
    // old position.
    _move_tween.stop();
    _set_target(nullptr);
    _clear_pvp_target_and_follow();
    _attack_cooldown->stop();
    events().minimap_walk_target.emit(NO_TILE);
    set_grid_pos(tile, true);
    events().player_health_changed.emit(player_hp, player_max_hp);
    events().player_mana_changed.emit(player_mp, player_max_mp);
    events().player_respawned.emit();
}

void Player::gain_xp(int64_t amount) {
    player_xp += amount;
    events().player_xp_changed.emit(player_xp, xp_to_next_level());
    const ClassConfig& cls = game_data().class_config(player_class);
    // The cost is paid before the level goes up and is asked for afresh each round, so one gain
    // can raise several levels: if the costs were 100, 150 and 200, 270 experience would give two
    // levels and leave 20.
    while (player_xp >= xp_to_next_level()) {
        player_xp -= xp_to_next_level();
        ++player_level;
        player_max_hp += cls.hp_per_level.value_or(15);
        player_max_mp += cls.mana_per_level.value_or(10);
        player_hp = player_max_hp;
        player_mp = player_max_mp;
        events().player_level_up.emit(player_level);
        events().battle_log_message.emit(
            fmt::sprintf("[color=gold]Subiu de nível! Agora é nível %d.[/color]", player_level));
    }
    events().player_xp_changed.emit(player_xp, xp_to_next_level());
}

// An item whose type has an equipment slot gets an entry of its own; others stack on the first
// entry of the same name, a missing quantity counting as 1 on either side.
void Player::_add_to_backpack(const Record& item_data) {
    if (!item_data.is_object() || item_data.empty()) return;
    const std::string type = rec::s(item_data, "type", "misc");
    const bool equipment_type = !ItemConfig::slot_of_type(type).empty();
    if (!equipment_type) {
        const std::string name = rec::s(item_data, "name");
        for (Record& entry : backpack) {
            if (rec::s(entry, "name") != name) continue;
            // Quantities come from the server; a sum past the 64-bit range stays at its top.
            const int64_t have = rec::i(entry, "quantity", 1), add = rec::i(item_data, "quantity", 1);
            int64_t sum = 0;
            // A sum overflows only when both signs agree, so the sign of add tells which end of
            // the range was passed.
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

// Only asks the server for the item; the backpack is not touched here.
void Player::try_pickup() {
    GroundItem* best = nullptr;
    int best_d = 0;
    for (engine::Node* n : tree() ? tree()->nodes_in_group("ground_items") : std::vector<engine::Node*> {}) {
        auto* g = dynamic_cast<GroundItem*>(n);
        if (!g || g->is_queued_for_deletion() || !g->item_data.is_object() || g->item_data.empty() ||
            rec::s(g->item_data, "name").empty())
            continue;
        const Vec2i t = g->grid_pos();
        const int dx = t.x - grid_pos.x, dy = t.y - grid_pos.y;
        if (std::abs(dx) > 1 || std::abs(dy) > 1) continue;
        // Squared distance ranks the character's own tile (0) before a side (1) and a corner (2);
        // on a tie the item met first stays.
        if (!best || dx * dx + dy * dy < best_d) {
            best = g;
            best_d = dx * dx + dy * dy;
        }
    }
    if (!best) {
        events().battle_log_message.emit("Nada para pegar aqui.");
        return;
    }
    const Vec2i t = best->grid_pos();
    net().send(msg::pickup_item(t.x, t.y, rec::s(best->item_data, "name")));
}

void Player::_sync_hp_to_server() {
    net().send(msg::player_hp_update(player_hp, player_max_hp, player_mp, player_max_mp));
}

} // namespace vandor
