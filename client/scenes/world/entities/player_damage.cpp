// The damage of the local character's attacks (melee, ranged and magic, with equipment, skill
// levels, the damage boost and critical hits), the completion of an item from the catalogue that
// the damage and the item rules read, the hits and stuns the server reports, and the report of
// health and mana after a heal made on the client.
//
// The client applies nothing to what it takes: armour, shields and the mana shield reach it in
// the HP the server reports.
#include "client/net/entity_messages.hpp"
#include "client/scenes/world/entities/player.hpp"
#include "client/services/battle_log.hpp"
#include "client/services/events.hpp"
#include "client/services/game_data.hpp"
#include "client/services/network_manager.hpp"
#include "client/services/services.hpp"
#include "engine/core/random.hpp"

#include <cmath>
#include <fmt/printf.h>

namespace vandor {

namespace rec = engine::rec;
using engine::Record;

namespace {

constexpr engine::Color HIT_NUMBER { 1.0f, 0.0f, 0.0f, 1.0f };

// A product cut toward zero into the int range (a broken record's NaN counts as 0).
int cut_to_int(double v) {
    if (std::isnan(v)) return 0;
    return int(std::clamp(std::trunc(v), double(INT32_MIN), double(INT32_MAX)));
}

} // namespace

Record Player::_resolve_item_full(const Record& item) const {
    const std::string name = rec::s(item, "name");
    if (name.empty()) return item;
    const Record& cat = game_data().item_by_name(name);
    if (cat.empty() || !item.is_object()) return item;
    Record full = cat;
    for (auto it = item.begin(); it != item.end(); ++it)
        if (!full.contains(it.key())) full[it.key()] = *it;
    return full;
}

int64_t Player::_equip_bonus(const std::string& key) const {
    double total = 0;
    for (const char* slot : EQUIPMENT_SLOTS) {
        const Record& item = rec::obj(equipment, slot);
        if (item.empty()) continue;
        const double v = rec::f(_resolve_item_full(item), key, 0.0);
        if (std::isfinite(v)) total = std::trunc(total + v);
    }
    return int64_t(std::clamp(total, double(INT32_MIN), double(INT32_MAX)));
}

namespace {

// Doubles the damage when the equipment's crit_bonus (percent) wins the draw.
int with_critical(int base, int64_t crit_bonus) {
    const double chance = double(crit_bonus) / 100.0;
    if (engine::rng().randf() >= chance) return base;
    battle_log("CRÍTICO!");
    return cut_to_int(double(base) * 2.0);
}

} // namespace

int PlayerFighting::calc_melee_damage() {
    const double w = double(rec::i(rec::obj(_player.equipment, "weapon"), "damage", 0));
    const double b = double(_player._equip_bonus("damage_bonus"));
    const int level = Player::skill_level(_player.weapon_skill);
    const double raw = double(_player.player_damage) + w + b + level;
    int base = cut_to_int(raw * (1.0 + level * Player::MELEE_SCALE_PER_LEVEL));
    if (const Record& boost = rec::obj(_player._active_buffs, "damage_boost"); !boost.empty())
        base = cut_to_int(double(base) * (1.0 + rec::f(boost, "value", 0.0)));
    return with_critical(base, _player._equip_bonus("crit_bonus"));
}

int PlayerFighting::calc_ranged_damage() {
    const double w = double(rec::i(rec::obj(_player.equipment, "weapon"), "damage", 0));
    const double b = double(_player._equip_bonus("damage_bonus"));
    const int level = Player::skill_level(_player.distance_skill);
    const double raw = double(_player.player_damage) + w + b + level;
    return with_critical(cut_to_int(raw * (1.0 + level * Player::RANGED_SCALE_PER_LEVEL)),
                         _player._equip_bonus("crit_bonus"));
}

int PlayerFighting::calc_magic_damage() {
    const double w = double(rec::i(rec::obj(_player.equipment, "weapon"), "damage", 0));
    const double b = double(_player._equip_bonus("damage_bonus"));
    return with_critical(cut_to_int(double(_player.player_damage) + w + b),
                         _player._equip_bonus("crit_bonus"));
}

// ---------------------------------------------------------------- what the server reports

void Player::apply_pvp_hit(int hp_remaining, int known_damage) {
    // Reported numbers may be anything: the difference is taken where it cannot overflow.
    const int64_t shown =
        known_damage >= 0 ? known_damage : std::max<int64_t>(0, int64_t(player_hp) - hp_remaining);
    player_hp = std::max(0, hp_remaining);
    events().player_health_changed.emit(player_hp, player_max_hp);
    if (shown > 0) events().damage_float_spawned.emit(global_position(), std::to_string(shown), HIT_NUMBER);
    if (player_hp == 0 && !is_dead) _die();
}

void Player::apply_pvp_stun(double duration) {
    if (!(duration > 0)) return;
    // A stun replaces one in progress.
    _stun_timer = std::min(duration, MAX_STUN);
    // The path goes; a goal walk resumes from where the stun ends. A hold ends: the button's
    // release may come while the stunned character hears nothing.
    _walk_path.clear();
    _cancel_hold();
    battle_log(fmt::sprintf("[color=#ff4444]Voce foi atordoado por %.1fs![/color]", _stun_timer));
}

void Player::_sync_hp_to_server() {
    net().send(msg::player_hp_update(player_hp, player_max_hp, player_mp, player_max_mp));
}

} // namespace vandor
