// The local character's death (with its experience loss), the respawn, and experience with its
// levels. The client never regenerates health or mana by itself: they change through reported
// hits, heals, potions, spell costs, level-ups, the respawn and the server's corrections.
#include "client/scenes/entities/player.hpp"
#include "client/services/events.hpp"
#include "client/services/game_data.hpp"
#include "client/services/services.hpp"
#include "common/content_records.hpp"
#include "engine/core/timer.hpp"

#include <fmt/printf.h>

namespace vandor {

using engine::Record;
using engine::Vec2i;

namespace {

int add_clamped(int a, int64_t b) { return int(std::clamp<int64_t>(int64_t(a) + b, INT32_MIN, INT32_MAX)); }

} // namespace

void Player::_die() {
    is_dead = true;
    _active_buffs = Record::object();
    _haste_timer = 0;
    _stun_timer = 0;
    events().shield_value_changed.emit(0.0, 0.0);
    _free_auras();
    _free_spawn_shield();
    player_xp = std::max<int64_t>(0, player_xp - int64_t(double(xp_to_next_level()) * 0.1));
    events().player_xp_changed.emit(player_xp, xp_to_next_level());
    events().player_died.emit();
}

void Player::respawn(Vec2i tile) {
    is_dead = false;
    _stun_timer = 0;
    player_hp = player_max_hp;
    player_mp = player_max_mp;
    _walk_path.clear();
    _walk_goal = NO_TILE;
    _drop_pending_interact();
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
    int64_t sum = 0;
    if (__builtin_add_overflow(player_xp, amount, &sum)) sum = amount > 0 ? INT64_MAX : 0;
    player_xp = std::max<int64_t>(0, sum);
    events().player_xp_changed.emit(player_xp, xp_to_next_level());
    _check_level_up();
}

void Player::_check_level_up() {
    const ClassConfig& cls = game_data().class_config(player_class);
    Events& ev = events();
    // Each level has its own announcements (and its own save); the top level ends the loop even
    // for an experience the server reported far beyond anything reachable.
    while (player_xp >= xp_to_next_level() && player_level < MAX_LEVEL) {
        player_xp -= xp_to_next_level();
        ++player_level;
        player_max_hp = add_clamped(player_max_hp, cls.hp_per_level.value_or(15));
        player_max_mp = add_clamped(player_max_mp, cls.mana_per_level.value_or(10));
        player_damage = add_clamped(player_damage, cls.damage_per_level.value_or(2));
        player_hp = player_max_hp;
        player_mp = player_max_mp;
        ev.player_health_changed.emit(player_hp, player_max_hp);
        ev.player_mana_changed.emit(player_mp, player_max_mp);
        ev.player_class_changed.emit(player_class, player_level);
        ev.player_level_up.emit(player_level);
        ev.battle_log_message.emit(fmt::sprintf("[color=gold]Subiu de nível! Agora é nível %d.[/color]", player_level));
    }
    ev.player_xp_changed.emit(player_xp, xp_to_next_level());
}

} // namespace vandor
