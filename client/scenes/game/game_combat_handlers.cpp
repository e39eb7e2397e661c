// Server messages of fighting and dying: monsters' and players' hits, damage over time, stuns,
// the kill feed, the local character's deaths, and skull and status notices. The server decides
// every hit; the client applies it, shows the numbers and writes the battle log.
#include "client/scenes/game/game_combat_handlers.hpp"

#include "client/scenes/world/entities/enemy.hpp"
#include "client/scenes/world/entities/player.hpp"
#include "client/scenes/world/entities/remote_player.hpp"
#include "client/scenes/world/world.hpp"
#include "client/services/battle_log.hpp"
#include "client/services/events.hpp"
#include "client/services/services.hpp"
#include "common/content_records.hpp"
#include "engine/ui/rich_text_label.hpp"

#include <fmt/printf.h>

namespace vandor {

namespace rec = engine::rec;
using engine::Color;
using engine::Record;
using engine::RichTextLabel;
using engine::Vec2;

namespace {

constexpr Color SHIELD_FLOAT { 0.3f, 0.65f, 1.0f };
constexpr Color MANA_FLOAT { 0.3f, 0.5f, 1.0f };
constexpr Color OTHER_PLAYER_FLOAT { 1.0f, 0.35f, 0.35f };
constexpr Color FIRE_TICK_FLOAT { 1.0f, 0.4f, 0.0f };
constexpr Color OTHER_TICK_FLOAT { 0.22f, 0.88f, 1.0f };

// Emits the number at a world position as plain digits, with no sign; what kind of hit it was
// shows only in the colour.
void float_number(Vec2 at, int n, Color color) {
    events().damage_float_spawned.emit(at, std::to_string(n), color);
}

// The battle-log line of a hit on the local character: what the shield took, else the damage,
// else what the mana shield took.
struct HitLines {
    // Each format takes the escaped name as %s and then one amount as %d. own_hit_line passes them
    // in that order, so a new text must keep both.
    const char* shield;
    const char* damage;
    const char* mana;
};
constexpr HitLines MONSTER_HIT_LINES {
    "[color=#4499ff]%s te atacou — Escudo absorveu [b]%d[/b] de dano![/color]",
    "[color=#ff4444]%s te atacou causando [b]%d[/b] de dano![/color]",
    "[color=#5588ff]%s te atacou — Mana Shield absorveu [b]%d[/b] de dano![/color]",
};
constexpr HitLines PVP_HIT_LINES {
    "[color=#4499ff]%s atacou — Escudo absorveu %d![/color]",
    "[color=#ff6666]%s atacou você com %d de dano![/color]",
    "[color=#5588ff]%s atacou — Mana Shield absorveu %d![/color]",
};

// Picks one line per hit. With shield_dmg 12 and damage 0 it is the shield line with 12; with
// shield_dmg 12 and damage 5 it is the damage line with 5, and the shield's share goes unlogged.
// With neither above 0 it falls to the mana line. The name is escaped here, so callers pass it
// raw.
std::string own_hit_line(const HitLines& lines, const std::string& name, const Record& msg) {
    const int damage = read_int(msg, "damage", 0);
    const int shield_dmg = read_int(msg, "shield_dmg", 0);
    const std::string who = RichTextLabel::escape(name);
    if (shield_dmg > 0 && damage <= 0) return fmt::sprintf(lines.shield, who, shield_dmg);
    if (damage > 0) return fmt::sprintf(lines.damage, who, damage);
    return fmt::sprintf(lines.mana, who, read_int(msg, "mana_dmg", 0));
}

} // namespace

// The strings are the message names the handlers answer to. A handler added to the class receives
// nothing until it has its line here.
void CombatHandlers::register_into(MessageTable& table) {
    table.on("monster_attack", *this, &CombatHandlers::_on_monster_attack);
    table.on("pvp_hit", *this, &CombatHandlers::_on_pvp_hit);
    table.on("dot_tick", *this, &CombatHandlers::_on_dot_tick);
    table.on("pvp_stun", *this, &CombatHandlers::_on_pvp_stun);
    table.on("pvp_kill_feed", *this, &CombatHandlers::_on_pvp_kill_feed);
    table.on("pvp_killed", *this, &CombatHandlers::_on_pvp_killed);
    table.on("player_killed_by_monster", *this, &CombatHandlers::_on_player_killed_by_monster);
    table.on("skull_locked", *this, &CombatHandlers::_on_skull_locked);
    table.on("status_timers_update", *this, &CombatHandlers::_on_status_timers_update);
}

// Shared by monster and player hits. The hit points come from the server's message and are not
// worked out from the damage; shield and mana follow only if the message carries them. Without a
// local player nothing happens, though the callers still write their log line.
void CombatHandlers::_apply_own_hit(Player* p, const Record& msg) {
    if (!p) return;
    p->apply_pvp_hit(read_int(msg, "hp", 0), read_int(msg, "damage", 0));
    const Vec2 at = p->global_position();
    if (const int shield_dmg = read_int(msg, "shield_dmg", 0); shield_dmg > 0)
        float_number(at + Vec2 { 0, -6 }, shield_dmg, SHIELD_FLOAT);
    // Presence is tested, not the value, because a remainder of 0 is news too: it means the shield
    // is used up.
    if (rec::has(msg, "shield_remain")) {
        const double remain = rec::f(msg, "shield_remain", 0.0);
        // Without a recorded shield buff the remainder also serves as the maximum, so 40 left is
        // reported as 40 of 40.
        double max_value = remain;
        if (auto it = p->_active_buffs.find("shield"); it != p->_active_buffs.end()) {
            // The maximum must be read before the erase below, which invalidates the iterator.
            // With 30 left of 100 the buff's value becomes 30 and the event says 30 of 100; with 0
            // left the buff is removed and the event still says 0 of 100.
            max_value = rec::f(*it, "max_value", remain);
            if (remain <= 0)
                p->_active_buffs.erase(it);
            else if (it->is_object())
                (*it)["value"] = remain;
        }
        events().shield_value_changed.emit(remain, max_value);
    }
    if (const int mana_dmg = read_int(msg, "mana_dmg", 0); mana_dmg > 0) {
        // The mana total changes only if the message brings it; the absorbed amount floats either
        // way, at an offset that keeps it clear of the shield's number.
        if (rec::has(msg, "mp")) {
            p->player_mp = read_int(msg, "mp", p->player_mp);
            events().player_mana_changed.emit(p->player_mp, p->player_max_mp);
        }
        float_number(at + Vec2 { 8, -4 }, mana_dmg, MANA_FLOAT);
    }
}

void CombatHandlers::_on_monster_attack(const Record& msg) {
    // This comes before everything else, so a message for another floor changes no hit points and
    // writes no log line.
    if (_ctx.is_for_other_floor(msg)) return;
    World* w = _ctx.world();
    // The monster may be unknown to this client. The hit still counts then, under a general name,
    // but no attack effect is drawn because it would have no starting point.
    Enemy* monster = w ? w->get_server_monster(read_int(msg, "monster_id", -1)) : nullptr;
    const std::string name = monster ? monster->enemy_name : "Monstro";
    const std::string mtype = monster ? monster->monster_type : rec::s(msg, "mtype");
    const std::string element = monster ? monster->atk_element : rec::s(msg, "element", "physical");

    const int target_id = read_int(msg, "target_id", -1);
    if (target_id == _ctx.own_id()) {
        Player* p = _ctx.player();
        _apply_own_hit(p, msg);
        battle_log(own_hit_line(MONSTER_HIT_LINES, name, msg));
        // Without a local player the effect ends where it starts, on the monster itself.
        if (monster && w)
            w->spawn_monster_attack_effect(monster->global_position(),
                                           p ? p->global_position() : monster->global_position(), mtype,
                                           element);
        return;
    }
    RemotePlayer* rp = w ? w->get_remote_player(target_id) : nullptr;
    // A remote player found here also proves that w is not null, which the effect call at the end
    // relies on.
    if (!rp) return;
    // For a remote player the second argument is the maximum hit points, while the local player's
    // method of the same name takes the damage there.
    rp->apply_pvp_hit(read_int(msg, "hp", 0), read_int(msg, "max_hp", 100));
    if (const int damage = read_int(msg, "damage", 0); damage > 0)
        float_number(rp->global_position(), damage, OTHER_PLAYER_FLOAT);
    if (monster)
        w->spawn_monster_attack_effect(monster->global_position(), rp->global_position(), mtype, element);
}

void CombatHandlers::_on_pvp_hit(const Record& msg) {
    World* w = _ctx.world();
    const int attacker_id = read_int(msg, "attacker_id", 0);
    const int victim_id = read_int(msg, "victim_id", 0);
    if (victim_id == _ctx.own_id()) {
        _apply_own_hit(_ctx.player(), msg);
        // Used when the attacker is not among the remote players this world knows; the hit is
        // applied and logged all the same.
        std::string name = "outro jogador";
        if (RemotePlayer* attacker = w ? w->get_remote_player(attacker_id) : nullptr) {
            attacker->flash_attacker();
            name = attacker->char_name;
        }
        battle_log(own_hit_line(PVP_HIT_LINES, name, msg));
        return;
    }
    RemotePlayer* victim = w ? w->get_remote_player(victim_id) : nullptr;
    if (!victim) return;
    // Hit points are updated even when the damage is 0, as with a fully absorbed hit; only the
    // number and the log line need damage above 0.
    victim->apply_pvp_hit(read_int(msg, "hp", 0), read_int(msg, "max_hp", 100));
    const int damage = read_int(msg, "damage", 0);
    if (damage <= 0) return;
    float_number(victim->global_position(), damage, OTHER_PLAYER_FLOAT);
    // A fight between two other players shows its numbers but stays out of the battle log.
    if (attacker_id == _ctx.own_id())
        battle_log(fmt::sprintf("Você atacou [b]%s[/b] com %d de dano!",
                                RichTextLabel::escape(victim->char_name), damage));
}

void CombatHandlers::_on_dot_tick(const Record& msg) {
    if (_ctx.is_for_other_floor(msg)) return;
    const int damage = read_int(msg, "damage", 0);
    const int hp = read_int(msg, "hp", 0);
    // Local and remote players are handled by separate branches, and this common base lets one
    // call below float the number over either. It stays null when the target is not found, and
    // then no number appears.
    engine::Node2D* target = nullptr;
    if (const int target_id = read_int(msg, "target_id", 0); target_id == _ctx.own_id()) {
        Player* p = _ctx.player();
        if (p) p->apply_pvp_hit(hp, damage);
        battle_log(fmt::sprintf("[color=#ff6644]Queimando! -%d HP[/color]", damage));
        target = p;
    } else if (World* w = _ctx.world()) {
        if (RemotePlayer* rp = w->get_remote_player(target_id)) {
            rp->apply_pvp_hit(hp, read_int(msg, "max_hp", 100));
            target = rp;
        }
    }
    // A tick that names no element is coloured as fire.
    if (target)
        float_number(target->global_position(), damage,
                     rec::s(msg, "element", "fire") == "fire" ? FIRE_TICK_FLOAT : OTHER_TICK_FLOAT);
}

void CombatHandlers::_on_pvp_stun(const Record& msg) {
    // No target is read: the stun is applied to the local player, for 2.0 when the message gives
    // no duration.
    if (Player* p = _ctx.player()) p->apply_pvp_stun(rec::f(msg, "duration", 2.0));
}

void CombatHandlers::_on_pvp_kill_feed(const Record& msg) {
    events().pvp_kill_feed.emit(rec::s(msg, "killer", "???"), rec::s(msg, "victim", "???"));
}

// Both coordinates must be 0 or more to count, so tile (0, 0) is a valid place, while a missing x
// or y reads as -1 and puts the body by the player's node instead.
void CombatHandlers::_place_own_death_body(const Record& msg) {
    Player* p = _ctx.player();
    if (!p) return;
    const int x = read_int(msg, "x", -1), y = read_int(msg, "y", -1);
    if (x >= 0 && y >= 0)
        _ctx.spawn_dead_body_at(p->player_class, x, y);
    else
        _ctx.spawn_player_dead_body(p);
}

void CombatHandlers::_on_pvp_killed(const Record& msg) {
    // Needs the local player, so it runs before the inventory is cleared and the death is started.
    _place_own_death_body(msg);
    std::string suffix;
    // full_drop only matters once items_dropped is set: it chooses between losing the whole
    // inventory and losing the backpack.
    if (rec::b(msg, "items_dropped")) {
        if (rec::b(msg, "full_drop")) {
            _ctx.clear_all_inventory_on_death();
            suffix = " Todos os seus itens foram dropados (skull).";
        } else {
            _ctx.clear_backpack_on_death();
            suffix = " Sua mochila foi dropada.";
        }
    }
    battle_log(fmt::sprintf("Você foi morto por %s!%s",
                            RichTextLabel::escape(rec::s(msg, "attacker", "outro jogador")), suffix));
    // A lethal hit before this report has started the death already; this shows its screen again.
    _ctx.player_died();
}

void CombatHandlers::_on_player_killed_by_monster(const Record& msg) {
    _place_own_death_body(msg);
    std::string suffix;
    // full_drop is tested first, so a report with both flags clears everything and not just the
    // backpack.
    if (rec::b(msg, "full_drop")) {
        _ctx.clear_all_inventory_on_death();
        suffix = " Você perdeu TUDO (caveira vermelha)!";
    } else if (rec::b(msg, "items_dropped")) {
        _ctx.clear_backpack_on_death();
        suffix = " Sua mochila foi dropada.";
    }
    // The death itself starts from the player's own hit points reaching 0.
    battle_log(fmt::sprintf("Você foi morto por um %s!%s",
                            RichTextLabel::escape(rec::s(msg, "monster", "monstro")), suffix));
}

void CombatHandlers::_on_skull_locked(const Record& msg) {
    // The text is escaped for the log only; the refused switch below gets it as it came.
    const std::string text = rec::s(msg, "message", "Não pode sair com skull ativa!");
    battle_log(fmt::sprintf("[color=#ffffff][b]%s[/b][/color]", RichTextLabel::escape(text)));
    // It is how the server turns down a character that may not leave: a switch waiting for its
    // answer ends here (the line above says why), and saves go on for the character in play.
    _ctx.refuse_awaited_switch(text);
}

void CombatHandlers::_on_status_timers_update(const Record& msg) {
    // These go on as they came, with 0 for a missing field; nothing is kept here.
    events().status_timers_update.emit(rec::i(msg, "pz_lock_until", 0), rec::i(msg, "white_skull_until", 0),
                                       rec::i(msg, "red_skull_until", 0));
}

} // namespace vandor
