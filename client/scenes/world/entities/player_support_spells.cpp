// The eleven healing and buff spell effects, the ones a protection zone allows. A heal of the
// caster is applied at once and reported with player_hp_update; a buff on the caster is written
// into its buff table at once and reported with cast_buff; what reaches allies is only sent, and
// the server applies it. The companion heal changes the companion on this client only and sends
// nothing; haste and the conjured food send nothing beyond their zone_effect.
#include "client/net/combat_messages.hpp"
#include "client/scenes/world/entities/enemy.hpp"
#include "client/scenes/world/entities/player.hpp"
#include "client/scenes/world/entities/remote_player.hpp"
#include "client/services/battle_log.hpp"
#include "client/services/events.hpp"
#include "client/services/network_manager.hpp"
#include "client/services/services.hpp"
#include "common/content_records.hpp"
#include "common/tile_rules.hpp"
#include "engine/ui/rich_text_label.hpp"

#include <cmath>
#include <fmt/printf.h>

namespace vandor {

using engine::Record;
using engine::Vec2;

namespace {

// A heal of max_hp by the fraction base + level x scale, cut to a whole number.
int heal_amount(int max_hp, double base, int level, double scale) {
    // The percentage is summed before it is applied, and the cut goes toward zero: max_hp 155,
    // base 0.1, level 5 and scale 0.01 give 155 x 0.15 = 23.25, so 23.
    const double v = std::trunc(double(max_hp) * (base + level * scale));
    // NaN is caught first because std::clamp would let it through and turning it into an int is
    // undefined. The lower bound keeps a negative configuration from turning a heal into damage;
    // the upper one keeps the conversion inside an int.
    return std::isnan(v) ? 0 : int(std::clamp(v, 0.0, double(INT32_MAX)));
}

// Names set by players or content go into a log that reads markup, so a name containing [b] has to
// be escaped to show as typed.
std::string escaped(const std::string& text) { return engine::RichTextLabel::escape(text); }

} // namespace

// Replaces the whole entry stored under the type, so casting the same buff again restarts it with
// the new numbers instead of adding to the old ones. An entry gets max_value only when the caller
// passes one, as the shield does.
void Player::_write_own_buff(const std::string& type, double value, double duration,
                             std::optional<double> max_value) {
    // The table may not hold an object yet; it becomes an empty one before it is indexed by name.
    if (!_active_buffs.is_object()) _active_buffs = Record::object();
    Record entry { { "value", value } };
    if (max_value) entry["max_value"] = *max_value;
    // duration keeps the full length while remain starts at the same number, so elapsed time can
    // be told from the two.
    entry["duration"] = duration;
    entry["remain"] = duration;
    _active_buffs[type] = std::move(entry);
}

// Shared by every spell here that heals the caster. The new HP is stored before the event and the
// sync, since the sync call takes no value of its own and would otherwise run against the old
// state.
void PlayerCasting::self_heal(int amount) {
    // The sum is made in 64 bits because amount can be as large as INT32_MAX. With 90 of 100 HP, a
    // heal of 30 ends at 100.
    _player.player_hp = int(std::min<int64_t>(int64_t(_player.player_hp) + amount, _player.player_max_hp));
    events().player_health_changed.emit(_player.player_hp, _player.player_max_hp);
    _player._sync_hp_to_server();
}

// The heal is applied first and the visual picked afterwards, so an unknown visual name changes
// only what is drawn. The logged number is the computed heal, before self_heal caps it at the
// maximum.
void PlayerCasting::effect_heal(const SpellConfig& s) {
    const int amount = heal_amount(_player.player_max_hp, s.base_heal_percent,
                                   Player::skill_level(_player.magic_skill), s.heal_scale_per_level);
    self_heal(amount);
    battle_log(fmt::sprintf("Recuperou %d de HP.", amount));
    const Vec2 me = _player.global_position();
    // Read once and compared by name, so the effect drawn here and the one broadcast to others are
    // the same. Each branch must keep its local spawn and its message in step, including the tier
    // of the divine heal.
    const std::string visual = s.chosen_visual();
    if (visual == "visual_vital_heal") {
        _player._spawn_vital_heal(me);
        broadcast_effect(msg::zone_effect_vital_heal(_player.grid_pos));
    } else if (visual == "visual_energy_heal") {
        _player._spawn_energy_heal(me);
        broadcast_effect(msg::zone_effect_energy_heal(_player.grid_pos));
    } else if (visual == "visual_divine_heal") {
        _player._spawn_divine_heal(me, s.divine_heal_tier);
        broadcast_effect(msg::zone_effect_divine_heal(_player.grid_pos, s.divine_heal_tier));
    } else {
        fallback_visual(s.element, "heal", 0.0);
    }
}

// The size comes from the companion's max_hp but from the caster's magic skill: a companion with
// 400 max HP and a fraction of 0.25 gets 100, whatever the caster's own maximum is.
void PlayerCasting::effect_heal_companion(const SpellConfig& s) {
    // The reference can yield null, so the pointer is fetched once and tested before any use.
    // Without a companion the cast ends with a message and no visual.
    Enemy* pet = _player.companion.get();
    if (!pet) {
        battle_log("Você não tem um companheiro.");
        return;
    }
    const int amount = heal_amount(pet->max_hp, s.base_heal_percent, Player::skill_level(_player.magic_skill),
                                   s.heal_scale_per_level);
    // Same capped 64-bit sum as in self_heal; the bar is refreshed afterwards so that it shows the
    // capped value.
    pet->current_hp = int(std::min<int64_t>(int64_t(pet->current_hp) + amount, pet->max_hp));
    pet->_update_hp_bar();
    battle_log(fmt::sprintf("Curou %s em %d HP.", escaped(pet->enemy_name), amount));
    if (s.visuals.nature_companion)
        _player._spawn_nature_companion_heal(_player.global_position(), pet);
    else
        events().spell_effect_spawned.emit(pet->global_position(), s.element, "heal", 0.0);
}

void PlayerCasting::effect_conjure_food(const SpellConfig& s) {
    // The item is built in full here, name, icon and description included, instead of being looked
    // up by its id. The quantity comes from the spell's configuration, and the same number is
    // logged.
    _player._add_to_backpack(
        Record { { "id", "monster_food" },
                 { "name", "Alimento Mágico" },
                 { "type", "food" },
                 { "quantity", s.quantity },
                 { "icon", "res://assets/alimento-magico.png" },
                 { "description", "Alimento mágico. Use perto de uma criatura para tentar domesticá-la." } });
    battle_log(fmt::sprintf("Conjurou %d Alimento(s) Mágico(s).", s.quantity));
    if (s.visuals.conjure_burst) {
        _player._spawn_conjure_burst(_player.global_position());
        broadcast_effect(msg::zone_effect_conjure_burst(_player.grid_pos));
    } else {
        fallback_visual("magic", "heal", 0.0);
    }
}

void PlayerCasting::effect_haste(const SpellConfig& s) {
    const double t = s.duration;
    // The running time lives in _haste_timer, and the table entry carries 0.0 as its value. Timer,
    // entry and event all take the same t, so they start out equal; a change to the duration has
    // to reach all three.
    _player._haste_timer = t;
    _player._write_own_buff("haste", 0.0, t);
    events().buff_applied.emit(0, "haste", 0.0, t);
    battle_log(fmt::sprintf("Haste ativo por %.0f segundos!", t));
    fallback_visual("magic", "heal", 0.0);
}

// The heal is measured on the ally's max_hp with the caster's magic skill. The ally's HP is not
// touched here: the amount travels in the message together with the spell's key.
void PlayerCasting::effect_targeted_heal(const SpellConfig& s, const std::string& key) {
    RemotePlayer* ally = _player._target_player.get();
    // Without a target the effect ends silently: nothing is sent, logged or drawn.
    if (!ally) return;
    const int amount = heal_amount(ally->max_hp, s.base_heal_percent,
                                   Player::skill_level(_player.magic_skill), s.heal_scale_per_level);
    net().send(msg::player_heal_ally(key, ally->char_id, amount));
    battle_log(fmt::sprintf("Curou %s em %d HP!", escaped(ally->char_name), amount));
    // Taken once so that the heal effect, the arrow and the cell in the broadcast all refer to the
    // same spot. The drawing uses pixels, the message uses cells.
    const Vec2 at = ally->global_position();
    events().spell_effect_spawned.emit(at, s.element, "heal", 0.0);
    _player._spawn_holy_arrow(at);
    broadcast_effect(msg::zone_effect_proj("holy_arrow", _player.grid_pos, pixel_to_cell(at)));
}

void PlayerCasting::effect_buff_shield(const SpellConfig& s, const std::string& key) {
    // Level and skill each add a flat share: level 20 at 5 per level and skill 12 at 3 per level
    // absorb 100 + 36 = 136. Both are widened to 64 bits before they are multiplied.
    const double shield =
        double(int64_t(_player.player_level) * s.base_per_level +
               int64_t(Player::skill_level(_player.shielding_skill)) * s.bonus_per_skill_level);
    const double t = s.duration;
    // The amount is passed twice, as the current value and as max_value, so a fresh shield starts
    // full. shield_value_changed below gets the same pair for the same reason.
    _player._write_own_buff("shield", shield, t, shield);
    net().send(msg::cast_buff(key, "shield", shield, t, s.mana_cost));
    events().buff_applied.emit(0, "shield", shield, t);
    events().shield_value_changed.emit(shield, shield);
    battle_log(fmt::sprintf("Escudo ativado! Absorve %d de dano por %.0fs.", int64_t(shield), t));
    fallback_visual(s.element, "aoe_damage", 1.0);
}

void PlayerCasting::effect_buff_mana_shield(const SpellConfig& s, const std::string& key) {
    // The redirected share grows with magic skill up to a ceiling: base 0.3 plus level 20 x 0.02
    // is 0.7, and with a maximum of 0.5 the result is 0.5. The buff entry and the message carry
    // this fraction; only the log multiplies by 100, giving 50%.
    const double f = std::min(s.base_redirect + Player::skill_level(_player.magic_skill) * s.scale_per_level,
                              s.max_redirect);
    const double t = s.duration;
    _player._write_own_buff("mana_shield", f, t);
    net().send(msg::cast_buff(key, "mana_shield", f, t, s.mana_cost));
    events().buff_applied.emit(0, "mana_shield", f, t);
    battle_log(fmt::sprintf("Escudo de Mana: %.0f%% do dano redirecionado por %.0fs!", f * 100.0, t));
    fallback_visual(s.element, "aoe_damage", 1.0);
}

void PlayerCasting::effect_buff_berserker(const SpellConfig& s, const std::string& key) {
    // Also a fraction, but driven by the weapon skill and without an upper limit: 0.2 + 10 x 0.01
    // = 0.3, logged as +30%.
    const double boost = s.base_boost + Player::skill_level(_player.weapon_skill) * s.scale_per_level;
    const double t = s.duration;
    _player._write_own_buff("damage_boost", boost, t);
    net().send(msg::cast_buff(key, "damage_boost", boost, t, s.mana_cost));
    events().buff_applied.emit(0, "damage_boost", boost, t);
    battle_log(fmt::sprintf("Fúria! +%.0f%% dano melee por %.0fs!", boost * 100.0, t));
    fallback_visual(s.element, "aoe_damage", 1.0);
}

// Combines a self heal with a damage reduction. The HP is changed and synced before the buff is
// sent, and the buff message repeats the heal in its extra record, so one cast reports both
// numbers.
void PlayerCasting::effect_heal_armor(const SpellConfig& s, const std::string& key) {
    const int heal = heal_amount(_player.player_max_hp, s.base_heal_percent,
                                 Player::skill_level(_player.magic_skill), s.heal_scale_per_level);
    self_heal(heal);
    // A fraction taken straight from the configuration with no skill in it; 0.15 is logged as 15%.
    const double armor = s.armor_buff;
    const double t = s.duration;
    _player._write_own_buff("armor_boost", armor, t);
    net().send(msg::cast_buff(key, "armor_boost", armor, t, s.mana_cost, Record { { "heal", heal } }));
    events().buff_applied.emit(0, "armor_boost", armor, t);
    battle_log(
        fmt::sprintf("Curou %d HP e ganhou %.0f%% redução de dano por %.0fs.", heal, armor * 100.0, t));
    if (s.visuals.vital_heal) {
        _player._spawn_vital_heal(_player.global_position());
        // The ring is considered only together with the vital heal. It is given the player node
        // and the duration, not a position, and it has a combined message of its own, so a single
        // broadcast covers both effects.
        if (s.visuals.armor_ring) {
            _player._spawn_armor_ring(&_player, t);
            broadcast_effect(msg::zone_effect_vital_heal_armor(_player.grid_pos, t));
        } else {
            broadcast_effect(msg::zone_effect_vital_heal(_player.grid_pos));
        }
    } else {
        fallback_visual(s.element, "heal", 0.0);
    }
}

void PlayerCasting::effect_buff_group_shield(const SpellConfig& s, const std::string& key) {
    // Skill multiplies the base share here instead of adding to it: 1000 max HP x 0.1 x (1 + 10 x
    // 0.05) = 150. The caster's maximum sets the amount, whoever receives it.
    const double shield = double(_player.player_max_hp) * s.base_percent *
                          (1.0 + Player::skill_level(_player.shielding_skill) * s.scale_per_level);
    // Counted in tiles: the message carries it as a whole number, and the local burst multiplies
    // it by TILE_SIZE to get pixels.
    const double r = s.radius;
    const double t = s.duration;
    // Who receives it is the server's choice: the caster's own shield comes back as buff_applied.
    net().send(msg::cast_buff(key, "shield", shield, t, s.mana_cost, Record { { "radius", int(r) } }));
    battle_log(fmt::sprintf("Escudo em grupo: %.0f de absorção em aliados por %.0fs!", shield, t));
    if (s.visuals.aegis) {
        _player._spawn_aegis_burst(_player.global_position(), float(r * Player::TILE_SIZE));
        broadcast_effect(msg::zone_effect_aegis(_player.grid_pos, r));
    } else {
        fallback_visual(s.element, "aoe_damage", r);
    }
}

void PlayerCasting::effect_aoe_heal_shield(const SpellConfig& s, const std::string& key) {
    // One heal figure, measured on the caster's maximum, serves both the caster and the message
    // for the allies.
    const int heal = heal_amount(_player.player_max_hp, s.heal_percent,
                                 Player::skill_level(_player.magic_skill), s.heal_scale_per_level);
    // Unlike the heal, the shield ignores skill: 1000 max HP x 0.2 is 200 at any level.
    const double shield = double(_player.player_max_hp) * s.shield_percent;
    const double r = s.radius;
    // Only the heal is applied here. The shield goes out in the message and is not written into
    // the caster's own buff table by this method.
    self_heal(heal);
    net().send(msg::aoe_heal_shield(key, heal, shield, s.duration, int(r), s.mana_cost));
    battle_log(fmt::sprintf("Restauração divina! Curou %d HP + %.0f shield em aliados!", heal, shield));
    if (s.visuals.cathedral) {
        _player._spawn_cathedral_of_light(_player.global_position(), float(r * Player::TILE_SIZE));
        broadcast_effect(msg::zone_effect_cathedral(_player.grid_pos, r));
    } else {
        // The fallback is drawn as holy whatever element the configuration names.
        fallback_visual("holy", "aoe_damage", r);
    }
}

} // namespace vandor
