// Casting: the one entry point for a spell, whoever asked for it (the spell keys, the hotbar, a
// chat line, the hotkey bar), with its tests in their fixed order, each refusal with its line;
// on success the mana is paid, both cooldowns start, the server hears spell_cast, and the effect
// runs. Also the rules the effects share: magic scaling, who an area holds, the fallback burst,
// and zone_effect, the visual sent to the other players.
#include "client/net/combat_messages.hpp"
#include "client/scenes/world/entities/enemy.hpp"
#include "client/scenes/world/entities/player.hpp"
#include "client/scenes/world/entities/remote_player.hpp"
#include "client/scenes/world/world.hpp"
#include "client/services/battle_log.hpp"
#include "client/services/events.hpp"
#include "client/services/game_clock.hpp"
#include "client/services/game_data.hpp"
#include "client/services/network_manager.hpp"
#include "client/services/services.hpp"
#include "common/content_records.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/platform/os.hpp"
#include "engine/ui/rich_text_label.hpp"

#include <cmath>
#include <fmt/printf.h>

namespace vandor {

namespace rec = engine::rec;
using engine::Record;
using engine::Vec2;

namespace {

// Gives a spell without a name the caller's fallback word, escaped for the battle log like the
// rest.
std::string name_or(const SpellConfig& s, const char* fallback) {
    return engine::RichTextLabel::escape(s.name.value_or(fallback));
}

} // namespace

// The times kept in spell_cd come from this clock, so cast must compare them with this clock and
// no other.
double Player::unix_now() const { return wall_clock(*this); }

void PlayerCasting::cast(const std::string& spell_key) {
    // Dead or stunned, nothing is cast, whichever way the cast was asked for.
    if (!_player.can_act()) return;
    const SpellConfig* found = game_data().spell_configs().find(spell_key);
    // An unknown key is dropped without a line in the log. From here to the payment each test
    // returns before any mana or cooldown is touched, so a refused cast costs nothing.
    if (!found) return;
    const SpellConfig& s = *found;
    Events& ev = events();
    const ClassConfig& cls = game_data().class_config(_player.player_class);
    const std::string key_text = engine::RichTextLabel::escape(spell_key);

    if (!cls.knows_spell(spell_key)) {
        battle_log(fmt::sprintf("Sua classe não conhece '%s'.", key_text));
        return;
    }
    // A spell for which the class gives no level has no level requirement.
    if (const std::optional<int> needed = cls.spell_level(spell_key);
        needed && _player.player_level < *needed) {
        battle_log(fmt::sprintf("Você precisa ser nível %d para usar %s.", *needed,
                                engine::RichTextLabel::escape(s.display_name())));
        return;
    }
    // This cooldown is shared by all spells and holds the seconds left, unlike spell_cd, which
    // holds the time of each spell's last cast.
    if (global_spell_cd > 0) {
        battle_log(fmt::sprintf("Aguarde %.1fs para lançar outra magia.", global_spell_cd));
        return;
    }
    const double now = _player.unix_now();
    // The table is made an object if it is anything else, since the lookup below and the write
    // after payment both go by spell key.
    if (!spell_cd.is_object()) spell_cd = Record::object();
    const double cooldown = s.cooldown.value_or(Player::DEFAULT_SPELL_COOLDOWN);
    // A spell not cast yet reads as time 0, far enough back to pass. With a cooldown of 6 and a
    // cast at 1000.0, a cast at 1005.9 is refused and one at 1006.0 goes through.
    if (now - rec::f(spell_cd, spell_key, 0.0) < cooldown) {
        battle_log("Magia em recarga.");
        return;
    }
    // Refused without a message, unlike the cooldown, target and mana tests.
    if (ev.is_in_pz(_player.grid_pos.x, _player.grid_pos.y) && !s.allowed_in_protection_zone()) return;
    if (s.needs_enemy_target()) {
        const engine::Node2D* target = spell_target();
        if (!target) {
            battle_log(fmt::sprintf("Selecione um alvo para lançar %s.", name_or(s, "a magia")));
            return;
        }
        // Range is given in tiles and compared in pixels, along the straight line between the two
        // positions. A target 4 tiles across and 4 down is about 5.7 tiles away, so a range of 5
        // does not reach it.
        if (double(_player.global_position().distance_to(target->global_position())) >
            s.range * Player::TILE_SIZE) {
            // The message drops the fraction: a range of 4.5 is shown as 4, though the test above
            // uses the full value.
            battle_log(fmt::sprintf("Alvo fora de alcance (máx %d tiles).", int(s.range)));
            return;
        }
    }
    if (s.needs_ally_target()) {
        // Only a selected player will do here. An enemy target does not count, and the caster is
        // not taken as a substitute.
        const RemotePlayer* ally = _player._target_player.get();
        if (!ally) {
            battle_log(fmt::sprintf("Selecione um aliado para curar com %s.", name_or(s, "a magia")));
            return;
        }
        if (double(_player.global_position().distance_to(ally->global_position())) >
            s.range * Player::TILE_SIZE) {
            battle_log(fmt::sprintf("Aliado fora de alcance (máx %d tiles).", int(s.range)));
            return;
        }
    }
    // A negative cost is read as 0, so that casting cannot add mana.
    const int cost = std::max(0, s.mana_cost);
    if (_player.player_mp < cost) {
        battle_log("Mana insuficiente.");
        return;
    }

    // The cast is settled from here on. Mana and cooldowns are written before the effect runs, so
    // an effect that finds nothing to act on has still been paid for.
    _player.player_mp -= cost;
    spell_cd[spell_key] = now;
    global_spell_cd = Player::GLOBAL_SPELL_COOLDOWN;
    ev.spell_global_cooldown_started.emit(Player::GLOBAL_SPELL_COOLDOWN);
    // Sent before apply, so that whatever the effect sends, such as a zone_effect, follows the
    // spell_cast it belongs to.
    net().send(msg::spell_cast(spell_key));
    apply(s, spell_key);
    // Emitted after the effect, so the figure shown includes any mana the effect itself changed.
    ev.player_mana_changed.emit(_player.player_mp, _player.player_max_mp);
    ev.spell_cast_success.emit(spell_key);
}

// Picks the effect by the exact text in the spell's configuration. Nothing is returned to cast, so
// an effect has no way to refuse or refund. A new effect needs its own line here.
void PlayerCasting::apply(const SpellConfig& s, const std::string& key) {
    const std::string& e = s.effect;
    if (e == "aoe_damage") return effect_aoe_damage(s, key);
    if (e == "targeted_damage") return effect_targeted_damage(s, key);
    if (e == "targeted_damage_purge") return effect_targeted_damage_purge(s, key);
    if (e == "targeted_damage_mark") return effect_targeted_damage_mark(s, key);
    if (e == "aoe_stun") return effect_aoe_stun(s, key);
    // "aoe_dot" and "dot_aoe" are two different effects with handlers of their own. Mixing up the
    // words in a configuration selects the other one without any error.
    if (e == "aoe_dot") return effect_aoe_dot(s, key);
    if (e == "dot_aoe") return effect_dot_aoe(s, key);
    if (e == "taunt") return effect_taunt(s, key);
    if (e == "wall") return effect_wall(s, key);
    if (e == "heal") return effect_heal(s);
    if (e == "heal_companion") return effect_heal_companion(s);
    if (e == "conjure_food") return effect_conjure_food(s);
    if (e == "haste") return effect_haste(s);
    if (e == "targeted_heal") return effect_targeted_heal(s, key);
    if (e == "buff_shield") return effect_buff_shield(s, key);
    if (e == "buff_mana_shield") return effect_buff_mana_shield(s, key);
    if (e == "buff_berserker") return effect_buff_berserker(s, key);
    if (e == "heal_armor") return effect_heal_armor(s, key);
    if (e == "buff_group_shield") return effect_buff_group_shield(s, key);
    if (e == "aoe_heal_shield") return effect_aoe_heal_shield(s, key);
    // Any other effect does nothing more: the mana stays paid and the cooldowns run.
}

// ---------------------------------------------------------------- shared rules

engine::Node2D* PlayerCasting::spell_target() const {
    // A selected enemy comes before a selected player when both are set, and null means neither is
    // there. cast tests the range against this same choice.
    if (Enemy* m = _player._target_enemy.get()) return m;
    if (RemotePlayer* p = _player._target_player.get()) return p;
    return nullptr;
}

int PlayerCasting::magic_scaled(double base) const {
    // The bonus grows in a straight line with the magic skill, and the fraction is cut off, not
    // rounded: a bonus of 0.25 on a base of 30 gives 37.5 and returns 37.
    const double v =
        std::trunc(base * (1.0 + Player::MAGIC_SCALE_PER_LEVEL * Player::skill_level(_player.magic_skill)));
    // The clamp comes before the conversion because a double outside the range of int has no
    // defined result. NaN would pass through the clamp, so it is caught first and becomes 0.
    return std::isnan(v) ? 0 : int(std::clamp(v, double(INT32_MIN), double(INT32_MAX)));
}

// Collects who stands in a circle around the caster, edge included, at this moment. The result
// holds plain pointers that keep no node alive, so it should be used at once and not stored.
// Without a world or a tree it is empty.
PlayerCasting::AreaTargets PlayerCasting::area_targets(double radius_tiles) const {
    PlayerCasting::AreaTargets out;
    const World* w = _player.world_ref.get();
    if (!w || !_player.tree()) return out;
    const Vec2 me = _player.global_position();
    // The radius comes in tiles and the positions are in pixels, hence the conversion before
    // anything is compared.
    const double reach = radius_tiles * Player::TILE_SIZE;
    auto within = [&](const engine::Node2D& n) {
        const Vec2 at = n.global_position();
        const double dx = double(at.x) - me.x, dy = double(at.y) - me.y;
        return std::sqrt(dx * dx + dy * dy) <= reach;
    };
    for (Enemy* e : w->get_enemies())
        if (within(*e)) out.monsters.push_back(e);
    // Monsters come from the world's own list, other players from a group of the tree. The group
    // yields plain nodes, so each is cast and one of another type is passed over.
    for (engine::Node* n : _player.tree()->nodes_in_group("remote_players"))
        if (auto* rp = dynamic_cast<RemotePlayer*>(n); rp && within(*rp)) out.players.push_back(rp);
    return out;
}

void PlayerCasting::fallback_visual(const std::string& element, const std::string& fx, double radius_tiles) {
    // The same burst is shown twice: here at the caster's pixel position, and for the others
    // through a message that carries the caster's tile.
    events().spell_effect_spawned.emit(_player.global_position(), element, fx, radius_tiles);
    broadcast_effect(msg::zone_effect_spell(element, fx, _player.grid_pos, radius_tiles));
}

// The record is taken by value, so setting "type" leaves the caller's own record alone. Any type
// it already had is replaced.
void PlayerCasting::broadcast_effect(Record data) {
    data["type"] = "zone_effect";
    net().send(data);
}

} // namespace vandor
