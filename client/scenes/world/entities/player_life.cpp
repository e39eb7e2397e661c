// The local character's death (with its experience loss), the respawn, and experience with its
// levels. The client never regenerates health or mana by itself: they change through reported
// hits, heals, potions, spell costs, level-ups, the respawn and the server's corrections.
#include "client/scenes/world/entities/player.hpp"
#include "client/services/battle_log.hpp"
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
    _cancel_hold();
    _drop_pending_interact();
    _move_tween.stop();
    _set_target(nullptr);
    _combat.clear_pvp_target_and_follow();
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
    const int64_t hp_gain = cls.hp_per_level.value_or(15);
    const int64_t mp_gain = cls.mana_per_level.value_or(10);
    const int64_t dmg_gain = cls.damage_per_level.value_or(2);
    // The levels an experience gain reaches, counted on plain numbers first: the top level ends
    // the count, so even an experience the server reported far beyond anything reachable costs
    // at most MAX_LEVEL cheap steps.
    int64_t xp = player_xp;
    int level = player_level;
    while (level < MAX_LEVEL && xp >= (level <= 0 ? 500 : int64_t(level) * 500)) {
        xp -= level <= 0 ? 500 : int64_t(level) * 500;
        ++level;
    }
    const int gained = level - player_level;
    // Each level has its own announcements (and the game controller saves the character on each),
    // up to ANNOUNCED_LEVELS_PER_GAIN of them; the levels beyond are taken in one step with one
    // set of announcements, so one message never floods the log, the signals or the server.
    const int announced = std::min(gained, ANNOUNCED_LEVELS_PER_GAIN);
    player_xp = xp;
    for (int i = 0; i < announced; ++i) {
        // The final announced step carries every level not announced on its own.
        const int64_t levels = i == announced - 1 ? int64_t(gained - announced + 1) : 1;
        player_level += int(levels);
        player_max_hp = add_clamped(player_max_hp, hp_gain * levels);
        player_max_mp = add_clamped(player_max_mp, mp_gain * levels);
        player_damage = add_clamped(player_damage, dmg_gain * levels);
        player_hp = player_max_hp;
        player_mp = player_max_mp;
        ev.player_health_changed.emit(player_hp, player_max_hp);
        ev.player_mana_changed.emit(player_mp, player_max_mp);
        ev.player_class_changed.emit(player_class, player_level);
        ev.player_level_up.emit(player_level);
        battle_log(fmt::sprintf("[color=gold]Subiu de nível! Agora é nível %d.[/color]", player_level));
    }
    ev.player_xp_changed.emit(player_xp, xp_to_next_level());
}

} // namespace vandor
