// The PlayerFighting part (player_fighting.hpp): choosing and clearing the monster target, the
// player target and the player followed, the class's attack kind and range, the attack action,
// the combat step that checks the targets every frame and attacks or walks as the attack mode
// says, the attacks on a monster and on a player with their visuals and zone_effect messages,
// and the three ways the chase chooses where to walk (next to the target, into attack range, or
// keeping a distance). The damage of the attacks is in player_damage.cpp.
//
// The client computes each attack's damage and sends it; the server's answers (monster_hp,
// pvp_hit) show what it did.
#include "client/net/combat_messages.hpp"
#include "client/scenes/world/entities/enemy.hpp"
#include "client/scenes/world/entities/player.hpp"
#include "client/scenes/world/entities/player_fighting.hpp"
#include "client/scenes/world/entities/remote_player.hpp"
#include "client/scenes/world/world.hpp"
#include "client/services/battle_log.hpp"
#include "client/services/events.hpp"
#include "client/services/game_data.hpp"
#include "client/services/network_manager.hpp"
#include "client/services/services.hpp"
#include "common/tile_rules.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/core/timer.hpp"
#include "engine/render/viewport.hpp"
#include "engine/ui/rich_text_label.hpp"

#include <algorithm>
#include <cmath>
#include <fmt/printf.h>
#include <unordered_set>

namespace vandor {

namespace rec = engine::rec;
using engine::Vec2;
using engine::Vec2i;

namespace {

// A weapon's reach as the record gives it; what a chase may scan stays within a screen.
constexpr double MAX_WEAPON_RANGE = 16.0;

// Names that come from other players go through this before they reach the battle log, so brackets
// in a name show as text instead of acting as markup.
std::string escaped(const std::string& text) { return engine::RichTextLabel::escape(text); }

// Packs a tile into one integer, x in the upper 32 bits and y in the lower. The cast through
// uint32_t keeps the sign of a negative y out of the x half: (1, -1) gives 0x1FFFFFFFF.
int64_t cell_key(Vec2i t) { return (int64_t(t.x) << 32) ^ int64_t(uint32_t(t.y)); }

// The tiles that hold a monster (companions included), for one scan.
std::unordered_set<int64_t> monster_cells(const engine::SceneTree* tree) {
    // A snapshot taken once per scan, so that testing a candidate tile is one hash lookup instead
    // of a pass over the group. Without a tree it is empty and no tile counts as occupied.
    std::unordered_set<int64_t> cells;
    if (!tree) return cells;
    for (engine::Node* n : tree->nodes_in_group("enemies"))
        if (auto* e = dynamic_cast<Enemy*>(n)) cells.insert(cell_key(e->grid_pos));
    return cells;
}

// Read from the drawn position, not from grid_pos, so the tile sent with an effect agrees with the
// pixel position its local visual uses.
Vec2i drawn_tile(const engine::Node2D& n) { return pixel_to_cell(n.global_position()); }

} // namespace

// ---------------------------------------------------------------- the monster target

void PlayerFighting::set_target(Enemy* enemy) {
    // The old mark comes off before the new one goes on, so choosing the same monster again leaves
    // it marked. A null enemy clears the target, and the signal is sent in that case too.
    if (Enemy* old = target_enemy.get()) old->set_targeted(false);
    target_enemy.reset(enemy);
    if (enemy) enemy->set_targeted(true);
    events().player_target_changed.emit(enemy);
}

// The old path and the pending interaction are dropped before the mode acts, because acting may
// lay a new path that a later clear would erase.
void PlayerFighting::on_enemy_targeted(Enemy* enemy) {
    set_target(enemy);
    _player._walk_path.clear();
    _player._drop_pending_interact();
    act_on_target_by_mode();
}

// Mode 1 chases and attacks, mode 2 keeps DODGE_DIST and mode 3 keeps RANGED_DIST. In any other
// mode choosing a target moves nothing.
void PlayerFighting::act_on_target_by_mode() {
    Enemy* target = target_enemy.get();
    if (!target) return;
    switch (_player.attack_mode) {
    case 2:
        dodge_step(target->grid_pos);
        break;
    case 3:
        ranged_step(target->grid_pos);
        break;
    case 1:
        attack_or_walk_to_target();
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------- the player target and the follow

void PlayerFighting::set_pvp_target(RemotePlayer* player) {
    // This test comes before any change: on such a tile the present target and follow stay as they
    // are, even for a null player. clear_pvp_target_and_follow has no such test.
    if (events().is_in_pz(_player.grid_pos.x, _player.grid_pos.y)) return;
    // A player target and a follow exclude each other, so each setter ends the other. The marks
    // are removed while the handles still lead to the nodes.
    if (RemotePlayer* followed = follow_player.get()) followed->set_follow_target(false);
    if (RemotePlayer* old = target_player.get()) old->set_pvp_target(false);
    follow_player.reset();
    target_player.reset(player);
    if (player) player->set_pvp_target(true);
    events().pvp_target_changed.emit(player);
    if (!player) return;
    _player._walk_path.clear();
    _player._drop_pending_interact();
    switch (_player.attack_mode) {
    case 2:
        dodge_step(player->grid_pos);
        break;
    case 3:
        ranged_step(player->grid_pos);
        break;
    // Only the walk is laid here. The attack itself comes from update(), once the path is empty,
    // the cooldown has stopped and the target is within reach.
    case 1:
        if (is_ranged || is_magic)
            walk_to_attack_range(player->grid_pos);
        else
            walk_to_approach_tile(player->grid_pos);
        break;
    default:
        break;
    }
}

// Also ends any player target, with its signal, even when called with null to stop following. No
// step is planned here; update() does that while the followed player is farther than
// FOLLOW_DISTANCE.
void PlayerFighting::set_follow_player(RemotePlayer* player) {
    if (RemotePlayer* old = target_player.get()) old->set_pvp_target(false);
    if (RemotePlayer* followed = follow_player.get()) followed->set_follow_target(false);
    target_player.reset();
    events().pvp_target_changed.emit(nullptr);
    follow_player.reset(player);
    if (!player) return;
    player->set_follow_target(true);
    _player._walk_path.clear();
    _player._drop_pending_interact();
    battle_log(fmt::sprintf("Seguindo %s.", escaped(player->char_name)));
}

void PlayerFighting::clear_pvp_target_and_follow() {
    if (RemotePlayer* rp = target_player.get()) rp->set_pvp_target(false);
    if (RemotePlayer* rp = follow_player.get()) rp->set_follow_target(false);
    target_player.reset();
    follow_player.reset();
    events().pvp_target_changed.emit(nullptr);
}

// ---------------------------------------------------------------- the class's attack

void PlayerFighting::update_class_cache() {
    // The attack kind and reach are cached here and read by every attack and chase, so a change of
    // class or weapon takes effect there only after this runs again.
    const ClassConfig& cls = game_data().class_config(_player.player_class);
    is_magic = cls.is_magic();
    is_ranged = cls.is_ranged();
    // Ranged is tested first, so a class that is both ranged and magic gets the ranged reach. The
    // weapon's own range counts only for a class that is neither.
    if (is_ranged) {
        atk_range = Player::RANGED_CLASS_RANGE;
    } else if (is_magic) {
        atk_range = Player::MAGIC_CLASS_RANGE;
    } else {
        const double r = rec::f(rec::obj(_player.equipment, "weapon"), "weapon_range", DEFAULT_ATTACK_RANGE);
        // The reach sets the size of the scan in walk_to_attack_range, so it must be finite and
        // bounded. A record's 40 becomes 16 and -3 becomes 0, while NaN or infinity falls back to
        // the default. At 16 the scan covers 35 by 35 tiles.
        atk_range = std::isfinite(r) ? std::clamp(r, 0.0, MAX_WEAPON_RANGE) : DEFAULT_ATTACK_RANGE;
    }
}

// ---------------------------------------------------------------- the attack action

void PlayerFighting::try_attack() {
    if (!_player.can_act()) return;
    World* w = _player.world_ref.get();
    if (!w) return;
    Enemy* current = target_enemy.get();
    const engine::Transform2D view = _player.canvas_transform();
    const engine::Rect2 screen = engine::viewport().pixel_rect();
    const Vec2 me = _player.global_position();
    Enemy* nearest = nullptr;
    float nearest_d = 0;
    // Picks the nearest monster on screen other than the current target, so repeated use switches
    // targets. With A at 50 pixels, B at 80 and C at 120, all standing still, the choices run A,
    // B, A: C is not reached while the other two are nearer.
    for (Enemy* e : w->get_enemies()) {
        if (e == current || e->is_companion) continue;
        const Vec2 at = e->global_position();
        // The canvas transform turns the world position into screen pixels, the space of the
        // viewport's rectangle.
        if (!screen.has_point(view.xform(at))) continue;
        const float d = me.distance_to(at);
        if (!nearest || d < nearest_d) {
            nearest = e;
            nearest_d = d;
        }
    }
    // With no other candidate the current target stays, and so does the path being walked.
    if (nearest) {
        set_target(nearest);
        _player._walk_path.clear();
        _player._drop_pending_interact();
    }
    Enemy* target = target_enemy.get();
    if (!target) return;
    switch (_player.attack_mode) {
    case 2:
        dodge_step();
        break;
    case 3:
        ranged_step();
        break;
    case 1:
        attack_or_walk_to_target();
        break;
    // The remaining modes attack from where the character stands and do not walk to the target.
    default:
        if (Player::tile_distance(_player.grid_pos, target->grid_pos) <= atk_range &&
            _player._attack_cooldown->is_stopped())
            do_attack_enemy(target);
        break;
    }
}

// ---------------------------------------------------------------- the combat update

void PlayerFighting::update() {
    Events& ev = events();

    // The handle is emptied before the signal, so a listener that looks at the target already
    // finds none.
    if (target_enemy.expired()) {
        target_enemy.reset();
        ev.player_target_changed.emit(nullptr);
    }
    if (Enemy* m = target_enemy.get()) {
        const double d = Player::tile_distance(_player.grid_pos, m->grid_pos);
        // A plain path waits at a blocked step; while chasing, with the target within reach, the
        // character fights rather than stand there being bitten (a monster stepped onto the
        // chase's way). In the other modes the path is the player's own walk or a keep-distance
        // step, which the target being near does not end.
        if (_player.attack_mode == 1 && !_player._walk_path.empty() &&
            _player._walk_goal == Player::NO_TILE && d <= atk_range &&
            !_player._is_valid_step(_player._walk_path.front() - _player.grid_pos))
            _player._walk_path.clear();
        // Attacks wait until the path is used up, so the character does not strike in the middle
        // of a walk.
        if (_player._walk_path.empty() && _player._attack_cooldown->is_stopped()) {
            if (d <= atk_range)
                do_attack_enemy(m);
            else if (_player.attack_mode == 1 || _player.attack_mode == 3)
                attack_or_walk_to_target();
        }
        // The path is tested again because the block above may just have laid one. The slack
        // applies both ways, too near and too far, and stops the character from shuffling over
        // small differences in distance.
        if (_player.attack_mode == 2 && _player._walk_path.empty() &&
            std::abs(d - Player::DODGE_DIST) > Player::KEEP_DISTANCE_SLACK)
            dodge_step();
        if (_player.attack_mode == 3 && _player._walk_path.empty() &&
            std::abs(d - Player::RANGED_DIST) > Player::KEEP_DISTANCE_SLACK)
            ranged_step();
    }

    RemotePlayer* rp = target_player.get();
    // Two endings meet here. A freed node leaves rp null, so there is no mark to remove and no
    // line to write; a player still present with no HP left gets both.
    if (target_player.expired() || (rp && rp->current_hp <= 0)) {
        if (rp) rp->set_pvp_target(false);
        target_player.reset();
        _player._walk_path.clear();
        ev.pvp_target_changed.emit(nullptr);
        if (rp) battle_log("Alvo derrotado!");
        // With rp null, the blocks below skip the lost target in this same frame.
        rp = nullptr;
    }
    if (follow_player.expired()) follow_player.reset();
    // Only the character's own tile ends the targeting here. The target's tile is tested at each
    // attack, in do_attack_player, so the target is kept while it stands on such a tile.
    if (rp && ev.is_in_pz(_player.grid_pos.x, _player.grid_pos.y)) {
        rp->set_pvp_target(false);
        target_player.reset();
        _player._walk_path.clear();
        ev.pvp_target_changed.emit(nullptr);
        rp = nullptr;
    }
    if (rp) {
        const double d = Player::tile_distance(_player.grid_pos, rp->grid_pos);
        // This attack does not depend on the mode: any player target within reach is struck when
        // the character stands still and the cooldown has stopped.
        if (_player._walk_path.empty() && _player._attack_cooldown->is_stopped() && d <= atk_range)
            do_attack_player(rp);
        if (_player.attack_mode == 1 && d > atk_range) {
            if (_player._walk_path.empty()) {
                if (is_ranged || is_magic)
                    walk_to_attack_range(rp->grid_pos);
                else
                    walk_to_approach_tile(rp->grid_pos);
            } else if (_player._walk_path.size() > 1) {
                _player._walk_path.resize(1); // plan again after this step: the target moves
            }
        }
        // The tile must be passed here. Called without one, dodge_step takes the monster target's
        // tile, and both kinds of target can be held at once.
        if (_player.attack_mode == 2 && _player._walk_path.empty() &&
            std::abs(d - Player::DODGE_DIST) > Player::KEEP_DISTANCE_SLACK)
            dodge_step(rp->grid_pos);
        if (_player.attack_mode == 3 && _player._walk_path.empty() &&
            std::abs(d - Player::RANGED_DIST) > Player::KEEP_DISTANCE_SLACK)
            ranged_step(rp->grid_pos);
    }

    // Runs last, so combat has the first say on the path. A follow does not clear a monster
    // target, and a path laid above for that monster is also cut to one step while the followed
    // player is too far away.
    if (RemotePlayer* f = follow_player.get();
        f && Player::tile_distance(_player.grid_pos, f->grid_pos) > Player::FOLLOW_DISTANCE) {
        if (_player._walk_path.empty())
            walk_to_approach_tile(f->grid_pos);
        else if (_player._walk_path.size() > 1)
            _player._walk_path.resize(1);
    }
}

// Within reach but still on cooldown, the character stands and waits. Beyond reach, ranged and
// magic classes walk to a tile within range, the others to a tile beside the target.
void PlayerFighting::attack_or_walk_to_target() {
    Enemy* m = target_enemy.get();
    if (!m) return;
    if (Player::tile_distance(_player.grid_pos, m->grid_pos) <= atk_range) {
        if (_player._attack_cooldown->is_stopped()) do_attack_enemy(m);
    } else if (is_ranged || is_magic) {
        walk_to_attack_range(m->grid_pos);
    } else {
        walk_to_approach_tile(m->grid_pos);
    }
}

// ---------------------------------------------------------------- the attacks

int PlayerFighting::attack_damage() {
    // attack_damage, attack_source and attack_visuals all test ranged before magic. The order must
    // stay the same in the three, or the damage sent would not match the source named beside it.
    if (is_ranged) return calc_ranged_damage();
    if (is_magic) return calc_magic_damage();
    return calc_melee_damage();
}

const char* PlayerFighting::attack_source() const {
    if (is_ranged) return "ranged";
    if (is_magic) return "magic";
    return "melee";
}

// Takes the same spot twice: p in pixels for the visuals drawn here, t as a tile for the messages
// to the other players. Magic sends two messages, the projectile and its impact; an arrow sends
// only the projectile.
void PlayerFighting::attack_visuals(Vec2 p, Vec2i t) {
    if (is_ranged) {
        _player._spawn_arrow(p);
        _player._broadcast_effect(msg::zone_effect_proj("arrow", _player.grid_pos, t));
    } else if (is_magic) {
        _player._spawn_magic_bolt(p);
        events().spell_effect_spawned.emit(p, "magic", "attack_impact", 0.0);
        _player._broadcast_effect(msg::zone_effect_proj("magic_bolt", _player.grid_pos, t));
        _player._broadcast_effect(msg::zone_effect_spell("magic", "attack_impact", t, 0.0));
    } else {
        events().spell_effect_spawned.emit(p, "physical", "attack_impact", 0.0);
        _player._broadcast_effect(msg::zone_effect_spell("physical", "attack_impact", t, 0.0));
    }
}

void PlayerFighting::do_attack_enemy(Enemy* m) {
    if (!m || !_player._attack_cooldown->is_stopped() || !_player.can_act()) return;
    if (events().is_in_pz(_player.grid_pos.x, _player.grid_pos.y)) return;
    // Started after the last refusal, so a refused attack costs no cooldown and each started
    // cooldown sends one attack.
    _player._attack_cooldown->start(Player::ATTACK_COOLDOWN);
    const Vec2i t = drawn_tile(*m);
    const Vec2 p = m->global_position();
    const int damage = attack_damage();
    net().send(msg::monster_attack(attack_source(), m->server_id, damage,
                                   is_magic && !is_ranged ? "magic" : "physical"));
    attack_visuals(p, t);
}

void PlayerFighting::do_attack_player(RemotePlayer* target) {
    if (!target || !_player._attack_cooldown->is_stopped() || !_player.can_act()) return;
    const Vec2i t = drawn_tile(*target);
    const Events& ev = events();
    // Either side standing on such a tile stops the attack, and the target is judged by its drawn
    // tile. For a monster only the character's own tile is tested.
    if (ev.is_in_pz(_player.grid_pos.x, _player.grid_pos.y) || ev.is_in_pz(t.x, t.y)) return;
    _player._attack_cooldown->start(Player::ATTACK_COOLDOWN);
    const int damage = attack_damage();
    attack_visuals(target->global_position(), t);
    net().send(msg::pvp_attack(target->char_id, damage, attack_source()));
}

// ---------------------------------------------------------------- where the chase walks

void PlayerFighting::walk_to_approach_tile(Vec2i t) {
    const World* w = _player.world_ref.get();
    if (!w) return;
    const auto occupied = monster_cells(_player.tree());
    // Diagonal neighbours are not candidates.
    static constexpr Vec2i SIDES[4] = { { 0, -1 }, { 0, 1 }, { -1, 0 }, { 1, 0 } };
    std::optional<Vec2i> best;
    double best_d = 0;
    for (Vec2i s : SIDES) {
        const Vec2i c = t + s;
        if (!w->is_passable(c.x, c.y) || occupied.contains(cell_key(c))) continue;
        // Distance is measured between tiles, not along the path, so the chosen side may need a
        // detour. Equal distances go to the side listed first.
        const double d = Player::tile_distance(_player.grid_pos, c);
        if (!best || d < best_d) {
            best = c;
            best_d = d;
        }
    }
    // When all four sides are blocked or occupied, the path is left as it was.
    if (best) _player._walk_path = _player._bfs_path(_player.grid_pos, *best);
}

void PlayerFighting::walk_to_attack_range(Vec2i t) {
    const World* w = _player.world_ref.get();
    if (!w) return;
    const auto occupied = monster_cells(_player.tree());
    // The cast cuts off the fraction and the extra tile makes up for it: a reach of 1.5 scans 2
    // tiles each way, and the distance test below drops those beyond 1.5.
    const int scan = int(atk_range) + 1;
    std::optional<Vec2i> best;
    double best_d = 0;
    for (int dx = -scan; dx <= scan; ++dx)
        for (int dy = -scan; dy <= scan; ++dy) {
            const Vec2i c { t.x + dx, t.y + dy };
            if (c == _player.grid_pos || !w->is_passable(c.x, c.y) || occupied.contains(cell_key(c)))
                continue;
            if (Player::tile_distance(c, t) > atk_range) continue;
            // Among the tiles within range the one nearest to the character wins, so it walks no
            // closer to the target than it needs to.
            const double d = Player::tile_distance(_player.grid_pos, c);
            if (!best || d < best_d) {
                best = c;
                best_d = d;
            }
        }
    if (best) _player._walk_path = _player._bfs_path(_player.grid_pos, *best, true);
}

namespace {

// The tile around `t` that keeps `keep` tiles from it, nearest to `me` among equals.
std::optional<Vec2i> keep_distance_tile(const World& w, const std::unordered_set<int64_t>& occupied, Vec2i me,
                                        Vec2i t, double keep, int half_width, bool avoid_teleports) {
    std::optional<Vec2i> best;
    double best_score = 0;
    for (int dx = -half_width; dx <= half_width; ++dx)
        for (int dy = -half_width; dy <= half_width; ++dy) {
            const Vec2i c { t.x + dx, t.y + dy };
            if (c == me || !w.is_passable(c.x, c.y) || occupied.contains(cell_key(c))) continue;
            if (avoid_teleports) {
                const std::optional<int> id = w.tile_at(c.x, c.y);
                if (id && is_teleport_id(*id)) continue;
            }
            // One tile of error in the distance kept costs as much as ten tiles of walking. With
            // keep at 3, a tile 3 from the target and 4 from the character scores -4, while one 2
            // from the target and 1 from the character scores -11, so the first wins.
            const double score =
                -10.0 * std::abs(Player::tile_distance(c, t) - keep) - Player::tile_distance(c, me);
            if (!best || score > best_score) {
                best = c;
                best_score = score;
            }
        }
    // Empty when no tile in the square qualifies; the callers then leave the path unchanged.
    return best;
}

} // namespace

// Without a centre the monster target's tile is used; with neither, nothing happens. Tiles with a
// teleport id may be chosen here, unlike in ranged_step.
void PlayerFighting::dodge_step(std::optional<Vec2i> centre) {
    const World* w = _player.world_ref.get();
    if (!centre && target_enemy) centre = target_enemy->grid_pos;
    if (!w || !centre) return;
    if (auto tile = keep_distance_tile(*w, monster_cells(_player.tree()), _player.grid_pos, *centre,
                                       Player::DODGE_DIST, Player::DODGE_HALF_WIDTH, false))
        _player._walk_path = _player._bfs_path(_player.grid_pos, *tile, true);
}

// Works as dodge_step does, with its own distance and scan width, and does not end on a tile with
// a teleport id. That filter judges the chosen tile, not the ones crossed on the way.
void PlayerFighting::ranged_step(std::optional<Vec2i> centre) {
    const World* w = _player.world_ref.get();
    if (!centre && target_enemy) centre = target_enemy->grid_pos;
    if (!w || !centre) return;
    if (auto tile = keep_distance_tile(*w, monster_cells(_player.tree()), _player.grid_pos, *centre,
                                       Player::RANGED_DIST, Player::RANGED_HALF_WIDTH, true))
        _player._walk_path = _player._bfs_path(_player.grid_pos, *tile, true);
}

} // namespace vandor
