// The nine offensive spell effects, the ones refused inside a protection zone: area damage, the
// three targeted hits (plain, purging, marking), the stunning earthquake, the cataclysm with its
// ground fire, the ground fire alone, the taunt and the wall. Each sends its game messages first,
// then writes its battle-log line, then draws its local visual and sends it as zone_effect
// (a targeted hit on a player sends its pvp_attack last). No hit or number shows until the server
// answers.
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
using engine::Vec2i;

namespace {

// A spell without a configured name is shown as "magia". The battle log reads square-bracket tags
// such as [color=...], so the name is escaped to keep brackets in it as plain text.
std::string spell_name(const SpellConfig& s) {
    return engine::RichTextLabel::escape(s.name.value_or("magia"));
}

// Visuals drawn here take pixels, while radii in the configuration and in the messages stay in
// tiles. Fractions survive: 2.5 tiles become 2.5 times TILE_SIZE.
float px(double tiles) { return float(tiles * TILE_SIZE); }

// Taken from the node's position in the world, not from a stored grid tile, so a node between two
// cells gives the cell its position falls in at that moment.
Vec2i drawn_tile(const engine::Node2D& n) { return pixel_to_cell(n.global_position()); }

// Every monster, then every player, of the area: one hit each.
void send_area_hits(const PlayerCasting::AreaTargets& area, const SpellConfig& s, const std::string& key,
                    int damage, const Record& monster_extra = Record::object(),
                    std::optional<double> stun = std::nullopt) {
    // A stun reaches monsters only through monster_extra and players only through stun, so a
    // caller that stuns has to pass both. An empty area sends nothing.
    for (const Enemy* m : area.monsters)
        net().send(
            msg::spell_monster_attack(key, m->server_id, damage, s.element, s.mana_cost, monster_extra));
    for (const RemotePlayer* p : area.players)
        net().send(msg::spell_pvp_attack(key, p->char_id, damage, stun));
}

} // namespace

// The damage is scaled once and shared by all targets. With nobody in range the spell still logs
// its line and draws its visual; only the hits are absent.
void PlayerCasting::effect_aoe_damage(const SpellConfig& s, const std::string& key) {
    const int damage = magic_scaled(s.damage);
    const double r = s.radius;
    // The same list serves the hits and the visuals below, so chain lightning and the arcane
    // missile are aimed at those the messages were sent for.
    const PlayerCasting::AreaTargets area = area_targets(r);
    send_area_hits(area, s, key, damage);
    // The number is the damage of one hit, not the sum over the area.
    battle_log(fmt::sprintf("Lançou %s causando %d de dano!", spell_name(s), damage));

    const Vec2 me = _player.global_position();
    const std::string visual = s.chosen_visual();
    // Each branch pairs a local spawn, in pixels around the character's drawn position, with a
    // message in tiles around its grid position. A new visual needs both halves, because a name
    // not matched here falls through to fallback_visual.
    if (visual == "visual_volley") {
        _player._spawn_arrow_volley(me, px(r), s.volley_count);
        broadcast_effect(msg::zone_effect_volley(_player.grid_pos, r, s.volley_count));
    } else if (visual == "visual_lightrain") {
        _player._spawn_light_rain(me, px(r), s.lightrain_count);
        broadcast_effect(msg::zone_effect_lightrain(_player.grid_pos, r, s.lightrain_count));
    } else if (visual == "visual_slash") {
        _player._spawn_slash_aoe(me, px(r), s.element);
        broadcast_effect(msg::zone_effect_slash(_player.grid_pos, r, s.element));
    } else if (visual == "visual_blessed_strike") {
        _player._spawn_blessed_strike(me, px(r));
        broadcast_effect(msg::zone_effect_blessed_strike(_player.grid_pos, r));
    } else if (visual == "visual_chain_lightning") {
        // Monsters come first, then players, as in the hits. The list is used for the local
        // drawing only: the message carries just the centre and the radius.
        std::vector<Vec2> targets;
        for (const Enemy* m : area.monsters)
            targets.push_back(m->global_position());
        for (const RemotePlayer* p : area.players)
            targets.push_back(p->global_position());
        _player._spawn_chain_lightning(me, px(r), targets);
        broadcast_effect(msg::zone_effect_chain_lightning(_player.grid_pos, r));
    } else if (visual == "visual_fire_vortex") {
        _player._spawn_fire_vortex(me, px(r), s.pillar_count);
        broadcast_effect(msg::zone_effect_fire_vortex(_player.grid_pos, r, s.pillar_count));
    } else if (visual == "visual_arcane_missile") {
        // At the nearest one of the area, a monster winning a tie; with nobody, ahead to the east.
        std::optional<Vec2> aim;
        // Means nothing until aim is set, which is why consider() tests aim first and takes the
        // first candidate at whatever distance. The strict comparison together with visiting
        // monsters before players is what settles a tie.
        float best = 0;
        auto consider = [&](const engine::Node2D& n) {
            const float d = me.distance_to(n.global_position());
            if (!aim || d < best) {
                aim = n.global_position();
                best = d;
            }
        };
        for (const Enemy* m : area.monsters)
            consider(*m);
        for (const RemotePlayer* p : area.players)
            consider(*p);
        // With nobody in range the point lies at 0.6 of the radius, so it stays inside the area: a
        // radius of 5 puts it 3 tiles east of the character.
        const Vec2 at = aim.value_or(me + Vec2 { float(0.6 * r * Player::TILE_SIZE), 0.0f });
        _player._spawn_arcane_missile(at, px(r));
        broadcast_effect(msg::zone_effect_arcane_missile(_player.grid_pos, pixel_to_cell(at), r));
    } else {
        fallback_visual(s.element, "aoe_damage", r);
    }
}

// A selected monster takes precedence over a selected player. The slow and the resistance
// penetration travel only with a monster hit; a player's hit carries the damage alone.
void PlayerCasting::effect_targeted_damage(const SpellConfig& s, const std::string& key) {
    const int damage = magic_scaled(s.damage);
    Enemy* monster = _player._target_enemy.get();
    // At most one of the two pointers is set, so past the null check below "not a monster" means
    // that player is valid. The purge and mark effects rely on this in their else branches.
    RemotePlayer* player = monster ? nullptr : _player._target_player.get();
    // The cast gives both arms of the conditional a common type, since the player pointer then
    // converts to Node2D by itself.
    engine::Node2D* target = monster ? static_cast<engine::Node2D*>(monster) : player;
    if (!target) return;
    if (monster) {
        Record extra = Record::object();
        // The slow's percentage decides for both fields: without a positive one, a configured
        // duration is not sent either. A spell with neither slow nor penetration sends an empty
        // object.
        if (s.slow_percent > 0) {
            extra["slow_percent"] = s.slow_percent;
            extra["slow_duration"] = s.slow_duration;
        }
        if (s.resist_penetration > 0) extra["resist_penetration"] = s.resist_penetration;
        net().send(msg::spell_monster_attack(key, monster->server_id, damage, s.element, s.mana_cost, extra));
    }
    const Vec2 at = target->global_position();
    const std::string& p = s.projectile_type;
    // Holds the name of the bolt really drawn, not the configured one. An unlisted projectile type
    // is drawn as a fire bolt and also sent as "fire_bolt", so the local picture and the message
    // agree.
    std::string proj;
    if (p == "ice_bolt") {
        _player._spawn_ice_bolt(at);
        proj = "ice_bolt";
    } else if (p == "death_bolt") {
        _player._spawn_death_bolt(at);
        proj = "death_bolt";
    } else if (p == "holy_arrow") {
        _player._spawn_holy_arrow(at);
        proj = "holy_arrow";
    } else {
        _player._spawn_fire_bolt(at);
        proj = "fire_bolt";
    }
    broadcast_effect(msg::zone_effect_proj(proj, _player.grid_pos, drawn_tile(*target)));
    if (player) net().send(msg::spell_pvp_attack(key, player->char_id, damage));
}

// The purge exists only against players: pvp_purge takes the place of the ordinary player hit and
// carries its damage too. A monster receives a plain hit with no extra fields. Unlike in
// effect_targeted_damage, the player's message leaves before the projectile is drawn.
void PlayerCasting::effect_targeted_damage_purge(const SpellConfig& s, const std::string& key) {
    const int damage = magic_scaled(s.damage);
    Enemy* monster = _player._target_enemy.get();
    RemotePlayer* player = monster ? nullptr : _player._target_player.get();
    engine::Node2D* target = monster ? static_cast<engine::Node2D*>(monster) : player;
    if (!target) return;
    if (monster) {
        net().send(msg::spell_monster_attack(key, monster->server_id, damage, s.element, s.mana_cost));
    } else {
        net().send(msg::pvp_purge(key, player->char_id, damage));
        battle_log(
            fmt::sprintf("Purificou %s! Buff removido!", engine::RichTextLabel::escape(player->char_name)));
    }
    _player._spawn_projectile_by_type(s.projectile_type, target->global_position());
    // The configured name travels as it stands: a receiver draws only the names it knows.
    broadcast_effect(msg::zone_effect_proj(s.projectile_type, _player.grid_pos, drawn_tile(*target)));
}

// Only a monster is marked and gets a log line; a player takes an ordinary hit, sent before the
// visual.
void PlayerCasting::effect_targeted_damage_mark(const SpellConfig& s, const std::string& key) {
    const int damage = magic_scaled(s.damage);
    Enemy* monster = _player._target_enemy.get();
    RemotePlayer* player = monster ? nullptr : _player._target_player.get();
    engine::Node2D* target = monster ? static_cast<engine::Node2D*>(monster) : player;
    if (!target) return;
    if (monster) {
        // The bonus is sent as a fraction and shown as a percentage: 0.25 travels as 0.25 and is
        // logged as +25%. Both fields are sent even when zero.
        const Record extra { { "mark_bonus", s.mark_bonus }, { "mark_duration", s.mark_duration } };
        net().send(msg::spell_monster_attack(key, monster->server_id, damage, s.element, s.mana_cost, extra));
        battle_log(fmt::sprintf("Marcou %s! Próximo hit faz +%.0f%% dano!",
                                engine::RichTextLabel::escape(monster->enemy_name), s.mark_bonus * 100.0));
    } else {
        net().send(msg::spell_pvp_attack(key, player->char_id, damage));
    }
    const Vec2 at = target->global_position();
    // There are two pictures only: a projectile type other than "nature_blast" is drawn and sent
    // as a holy arrow.
    const bool blast = s.projectile_type == "nature_blast";
    if (blast)
        _player._spawn_nature_blast(at);
    else
        _player._spawn_holy_arrow(at);
    broadcast_effect(
        msg::zone_effect_proj(blast ? "nature_blast" : "holy_arrow", _player.grid_pos, drawn_tile(*target)));
}

void PlayerCasting::effect_aoe_stun(const SpellConfig& s, const std::string& key) {
    const int damage = magic_scaled(s.damage);
    const double r = s.radius;
    const double stun = s.stun_duration;
    // The stun is passed twice, as a record field for monsters and as the optional argument for
    // players.
    send_area_hits(area_targets(r), s, key, damage, Record { { "stun_duration", stun } }, stun);
    // The log rounds the seconds while the messages keep the exact value: a stun of 1.6 is shown
    // as 2s.
    battle_log(fmt::sprintf("TERREMOTO! %d dano + stun %.0fs!", damage, stun));
    if (s.chosen_visual() == "visual_earthquake") {
        _player._spawn_earthquake(_player.global_position(), px(r), stun);
        broadcast_effect(msg::zone_effect_earthquake(_player.grid_pos, r, stun));
    } else {
        fallback_visual(s.element, "aoe_damage", r);
    }
}

// Two separate kinds of damage: an immediate hit on those standing in the area now, and a single
// ground_dot message describing the burning ground, which names no targets.
void PlayerCasting::effect_aoe_dot(const SpellConfig& s, const std::string& key) {
    const int damage = magic_scaled(s.damage);
    const int tick = magic_scaled(s.tick_damage);
    const double r = s.radius;
    send_area_hits(area_targets(r), s, key, damage);
    // The ground's radius is cut to whole tiles, while the immediate hits use it uncut: with 2.5,
    // targets are gathered within 2.5 and the ground gets 2.
    net().send(msg::ground_dot(key, _player.grid_pos, int(r), tick, s.element, s.duration, s.tick_interval));
    battle_log(fmt::sprintf("CATACLISMO! %d dano + %d/s por %.0fs!", damage, tick, s.duration));
    if (s.chosen_visual() == "visual_lightning_rain") {
        _player._spawn_lightning_rain(_player.global_position(), px(r), s.lightning_count, s.duration);
        broadcast_effect(msg::zone_effect_lightning_rain(_player.grid_pos, r, s.lightning_count, s.duration));
    } else {
        fallback_visual(s.element, "aoe_damage", r);
    }
}

// There is no immediate hit, so no targets are gathered: the damage rests entirely on the
// ground_dot message. The visual is the fallback one, whatever the configuration chooses.
void PlayerCasting::effect_dot_aoe(const SpellConfig& s, const std::string& key) {
    const int tick = magic_scaled(s.tick_damage);
    const double r = s.radius;
    net().send(msg::ground_dot(key, _player.grid_pos, int(r), tick, s.element, s.duration, s.tick_interval));
    battle_log(fmt::sprintf("Inferno! %d dano/s por %.0fs em %d tiles!", tick, s.duration, int(r)));
    fallback_visual(s.element, "aoe_damage", r);
}

// No monsters are looked up here; the message gives only the radius and the duration, and the log
// line is the same when nobody is near. The log cuts the radius to whole tiles, the message does
// not.
void PlayerCasting::effect_taunt(const SpellConfig& s, const std::string& key) {
    const double r = s.radius;
    net().send(msg::player_taunt(key, r, s.duration));
    battle_log(fmt::sprintf("Provocou monstros em %d tiles por %.0fs!", int(r), s.duration));
    if (s.chosen_visual() == "visual_taunt") {
        _player._spawn_taunt_burst(_player.global_position(), px(r), s.duration);
        broadcast_effect(msg::zone_effect_taunt(_player.grid_pos, r, s.duration));
    } else {
        // The element is fixed to "physical" here, so the spell's own element plays no part.
        fallback_visual("physical", "aoe_damage", r);
    }
}

void PlayerCasting::effect_wall(const SpellConfig& s, const std::string& key) {
    // Forward: the straight direction whose sprite row the character shows (a diagonal shares
    // its row with north or south); south when none does.
    static constexpr Vec2i STRAIGHT[4] = { { 0, -1 }, { 1, 0 }, { 0, 1 }, { -1, 0 } };
    Vec2i forward { 0, 1 };
    // The index must match the one in _face: north {0, -1} gives 1 * 3 + 0 = 3 and east {1, 0}
    // gives 2 * 3 + 1 = 7. When straight directions share a row, the earlier one in STRAIGHT wins.
    for (Vec2i d : STRAIGHT)
        if (_player._dir_row[size_t((d.x + 1) * 3 + (d.y + 1))] == _player._anim_row) {
            forward = d;
            break;
        }
    // The wall runs at right angles to the facing: along x when facing north or south, along y
    // when facing east or west.
    const Vec2i across = forward.x == 0 ? Vec2i { 1, 0 } : Vec2i { 0, 1 };
    const Vec2i centre = _player.grid_pos + forward;
    // Whole-number halving makes the wall symmetric around its centre, so its length is odd: a
    // width of 3 gives 3 tiles and a width of 4 gives 5. Facing north from (10, 10) with width 3,
    // the tiles are (9, 9), (10, 9) and (11, 9).
    const int h = s.wall_width / 2;
    std::vector<Vec2i> tiles;
    for (int i = -h; i <= h; ++i)
        tiles.push_back({ centre.x + across.x * i, centre.y + across.y * i });
    // The tiles are sent as computed; whether they are passable or occupied is not tested here.
    net().send(msg::place_wall(key, tiles, s.duration));
    battle_log(fmt::sprintf("Parede de energia criada por %.0fs!", s.duration));
    if (s.chosen_visual() == "visual_electric_wall") {
        // The local visual takes a record of [x, y] pairs where the message takes the vector
        // itself; both come from the same tiles in the same order.
        Record list = Record::array();
        for (Vec2i t : tiles)
            list.push_back(Record::array({ t.x, t.y }));
        _player._spawn_electric_wall(list, s.duration);
        broadcast_effect(msg::zone_effect_electric_wall(tiles, s.duration));
    } else {
        // The fallback gets a fixed radius of 2 tiles, as this effect works with a width and does
        // not read the spell's radius.
        fallback_visual(s.element, "aoe_damage", 2.0);
    }
}

} // namespace vandor
