// The local character's fighting: the attack action, the combat update that checks the targets
// every frame and attacks or walks as the attack mode says, the attacks on a monster and on a
// player with their visuals and zone_effect messages, and the three ways the chase chooses where
// to walk (next to the target, into attack range, or keeping a distance).
//
// The client computes each attack's damage and sends it; the server's answers (monster_hp,
// pvp_hit) show what it did.
#include "client/net/combat_messages.hpp"
#include "client/scenes/world/entities/enemy.hpp"
#include "client/scenes/world/entities/player.hpp"
#include "client/scenes/world/entities/remote_player.hpp"
#include "client/scenes/world/world.hpp"
#include "client/services/battle_log.hpp"
#include "client/services/events.hpp"
#include "client/services/network_manager.hpp"
#include "client/services/services.hpp"
#include "common/tile_rules.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/core/timer.hpp"
#include "engine/render/viewport.hpp"

#include <cmath>
#include <unordered_set>

namespace vandor {

using engine::Vec2;
using engine::Vec2i;

namespace {

int64_t cell_key(Vec2i t) { return (int64_t(t.x) << 32) ^ int64_t(uint32_t(t.y)); }

// The tiles that hold a monster (companions included), for one scan.
std::unordered_set<int64_t> monster_cells(const engine::SceneTree* tree) {
    std::unordered_set<int64_t> cells;
    if (!tree) return cells;
    for (engine::Node* n : tree->nodes_in_group("enemies"))
        if (auto* e = dynamic_cast<Enemy*>(n)) cells.insert(cell_key(e->grid_pos));
    return cells;
}

Vec2i drawn_tile(const engine::Node2D& n) { return pixel_to_cell(n.global_position()); }

} // namespace

// ---------------------------------------------------------------- the attack action

void Player::try_attack() {
    if (!can_act()) return;
    World* w = world_ref.get();
    if (!w) return;
    Enemy* current = _target_enemy.get();
    const engine::Transform2D view = canvas_transform();
    const engine::Rect2 screen = engine::viewport().pixel_rect();
    const Vec2 me = global_position();
    Enemy* nearest = nullptr;
    float nearest_d = 0;
    for (Enemy* e : w->get_enemies()) {
        if (e == current || e->is_companion) continue;
        const Vec2 at = e->global_position();
        if (!screen.has_point(view.xform(at))) continue;
        const float d = me.distance_to(at);
        if (!nearest || d < nearest_d) {
            nearest = e;
            nearest_d = d;
        }
    }
    if (nearest) {
        _set_target(nearest);
        _walk_path.clear();
        _drop_pending_interact();
    }
    Enemy* target = _target_enemy.get();
    if (!target) return;
    switch (attack_mode) {
    case 2:
        _dodge_step();
        break;
    case 3:
        _ranged_step();
        break;
    case 1:
        _attack_or_walk_to_target();
        break;
    default:
        if (tile_distance(grid_pos, target->grid_pos) <= _atk_range && _attack_cooldown->is_stopped())
            _do_attack_enemy(target);
        break;
    }
}

// ---------------------------------------------------------------- the combat update

void Player::_combat_update() {
    Events& ev = events();

    if (_target_enemy.expired()) {
        _target_enemy.reset();
        ev.player_target_changed.emit(nullptr);
    }
    if (Enemy* m = _target_enemy.get()) {
        const double d = tile_distance(grid_pos, m->grid_pos);
        // A plain path waits at a blocked step; while chasing, with the target within reach, the
        // character fights rather than stand there being bitten (a monster stepped onto the
        // chase's way). In the other modes the path is the player's own walk or a keep-distance
        // step, which the target being near does not end.
        if (attack_mode == 1 && !_walk_path.empty() && _walk_goal == NO_TILE && d <= _atk_range &&
            !_is_valid_step(_walk_path.front() - grid_pos))
            _walk_path.clear();
        if (_walk_path.empty() && _attack_cooldown->is_stopped()) {
            if (d <= _atk_range)
                _do_attack_enemy(m);
            else if (attack_mode == 1 || attack_mode == 3)
                _attack_or_walk_to_target();
        }
        if (attack_mode == 2 && _walk_path.empty() && std::abs(d - DODGE_DIST) > KEEP_DISTANCE_SLACK)
            _dodge_step();
        if (attack_mode == 3 && _walk_path.empty() && std::abs(d - RANGED_DIST) > KEEP_DISTANCE_SLACK)
            _ranged_step();
    }

    RemotePlayer* rp = _target_player.get();
    if (_target_player.expired() || (rp && rp->current_hp <= 0)) {
        if (rp) rp->set_pvp_target(false);
        _target_player.reset();
        _walk_path.clear();
        ev.pvp_target_changed.emit(nullptr);
        if (rp) battle_log("Alvo derrotado!");
        rp = nullptr;
    }
    if (_follow_player.expired()) _follow_player.reset();
    if (rp && ev.is_in_pz(grid_pos.x, grid_pos.y)) {
        rp->set_pvp_target(false);
        _target_player.reset();
        _walk_path.clear();
        ev.pvp_target_changed.emit(nullptr);
        rp = nullptr;
    }
    if (rp) {
        const double d = tile_distance(grid_pos, rp->grid_pos);
        if (_walk_path.empty() && _attack_cooldown->is_stopped() && d <= _atk_range) _do_attack_player(rp);
        if (attack_mode == 1 && d > _atk_range) {
            if (_walk_path.empty()) {
                if (_is_ranged || _is_magic)
                    _walk_to_attack_range(rp->grid_pos);
                else
                    _walk_to_approach_tile(rp->grid_pos);
            } else if (_walk_path.size() > 1) {
                _walk_path.resize(1); // plan again after this step: the target moves
            }
        }
        if (attack_mode == 2 && _walk_path.empty() && std::abs(d - DODGE_DIST) > KEEP_DISTANCE_SLACK)
            _dodge_step(rp->grid_pos);
        if (attack_mode == 3 && _walk_path.empty() && std::abs(d - RANGED_DIST) > KEEP_DISTANCE_SLACK)
            _ranged_step(rp->grid_pos);
    }

    if (RemotePlayer* f = _follow_player.get(); f && tile_distance(grid_pos, f->grid_pos) > FOLLOW_DISTANCE) {
        if (_walk_path.empty())
            _walk_to_approach_tile(f->grid_pos);
        else if (_walk_path.size() > 1)
            _walk_path.resize(1);
    }
}

void Player::_attack_or_walk_to_target() {
    Enemy* m = _target_enemy.get();
    if (!m) return;
    if (tile_distance(grid_pos, m->grid_pos) <= _atk_range) {
        if (_attack_cooldown->is_stopped()) _do_attack_enemy(m);
    } else if (_is_ranged || _is_magic) {
        _walk_to_attack_range(m->grid_pos);
    } else {
        _walk_to_approach_tile(m->grid_pos);
    }
}

// ---------------------------------------------------------------- the attacks

int Player::_attack_damage() {
    if (_is_ranged) return _calc_ranged_damage();
    if (_is_magic) return _calc_magic_damage();
    return _calc_melee_damage();
}

const char* Player::_attack_source() const {
    if (_is_ranged) return "ranged";
    if (_is_magic) return "magic";
    return "melee";
}

void Player::_attack_visuals(Vec2 p, Vec2i t) {
    if (_is_ranged) {
        _spawn_arrow(p);
        _broadcast_effect(msg::zone_effect_proj("arrow", grid_pos, t));
    } else if (_is_magic) {
        _spawn_magic_bolt(p);
        events().spell_effect_spawned.emit(p, "magic", "attack_impact", 0.0);
        _broadcast_effect(msg::zone_effect_proj("magic_bolt", grid_pos, t));
        _broadcast_effect(msg::zone_effect_spell("magic", "attack_impact", t, 0.0));
    } else {
        events().spell_effect_spawned.emit(p, "physical", "attack_impact", 0.0);
        _broadcast_effect(msg::zone_effect_spell("physical", "attack_impact", t, 0.0));
    }
}

void Player::_do_attack_enemy(Enemy* m) {
    if (!m || !_attack_cooldown->is_stopped() || !can_act()) return;
    if (events().is_in_pz(grid_pos.x, grid_pos.y)) return;
    _attack_cooldown->start(ATTACK_COOLDOWN);
    const Vec2i t = drawn_tile(*m);
    const Vec2 p = m->global_position();
    const int damage = _attack_damage();
    net().send(msg::monster_attack(_attack_source(), m->server_id, damage,
                                   _is_magic && !_is_ranged ? "magic" : "physical"));
    _attack_visuals(p, t);
}

void Player::_do_attack_player(RemotePlayer* target) {
    if (!target || !_attack_cooldown->is_stopped() || !can_act()) return;
    const Vec2i t = drawn_tile(*target);
    const Events& ev = events();
    if (ev.is_in_pz(grid_pos.x, grid_pos.y) || ev.is_in_pz(t.x, t.y)) return;
    _attack_cooldown->start(ATTACK_COOLDOWN);
    const int damage = _attack_damage();
    _attack_visuals(target->global_position(), t);
    net().send(msg::pvp_attack(target->char_id, damage, _attack_source()));
}

// ---------------------------------------------------------------- where the chase walks

void Player::_walk_to_approach_tile(Vec2i t) {
    const World* w = world_ref.get();
    if (!w) return;
    const auto occupied = monster_cells(tree());
    static constexpr Vec2i SIDES[4] = { { 0, -1 }, { 0, 1 }, { -1, 0 }, { 1, 0 } };
    std::optional<Vec2i> best;
    double best_d = 0;
    for (Vec2i s : SIDES) {
        const Vec2i c = t + s;
        if (!w->is_passable(c.x, c.y) || occupied.contains(cell_key(c))) continue;
        const double d = tile_distance(grid_pos, c);
        if (!best || d < best_d) {
            best = c;
            best_d = d;
        }
    }
    if (best) _walk_path = _bfs_path(grid_pos, *best);
}

void Player::_walk_to_attack_range(Vec2i t) {
    const World* w = world_ref.get();
    if (!w) return;
    const auto occupied = monster_cells(tree());
    const int scan = int(_atk_range) + 1;
    std::optional<Vec2i> best;
    double best_d = 0;
    for (int dx = -scan; dx <= scan; ++dx)
        for (int dy = -scan; dy <= scan; ++dy) {
            const Vec2i c { t.x + dx, t.y + dy };
            if (c == grid_pos || !w->is_passable(c.x, c.y) || occupied.contains(cell_key(c))) continue;
            if (tile_distance(c, t) > _atk_range) continue;
            const double d = tile_distance(grid_pos, c);
            if (!best || d < best_d) {
                best = c;
                best_d = d;
            }
        }
    if (best) _walk_path = _bfs_path(grid_pos, *best, true);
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
            const double score =
                -10.0 * std::abs(Player::tile_distance(c, t) - keep) - Player::tile_distance(c, me);
            if (!best || score > best_score) {
                best = c;
                best_score = score;
            }
        }
    return best;
}

} // namespace

void Player::_dodge_step(std::optional<Vec2i> centre) {
    const World* w = world_ref.get();
    if (!centre && _target_enemy) centre = _target_enemy->grid_pos;
    if (!w || !centre) return;
    if (auto tile = keep_distance_tile(*w, monster_cells(tree()), grid_pos, *centre, DODGE_DIST,
                                       DODGE_HALF_WIDTH, false))
        _walk_path = _bfs_path(grid_pos, *tile, true);
}

void Player::_ranged_step(std::optional<Vec2i> centre) {
    const World* w = world_ref.get();
    if (!centre && _target_enemy) centre = _target_enemy->grid_pos;
    if (!w || !centre) return;
    if (auto tile = keep_distance_tile(*w, monster_cells(tree()), grid_pos, *centre, RANGED_DIST,
                                       RANGED_HALF_WIDTH, true))
        _walk_path = _bfs_path(grid_pos, *tile, true);
}

} // namespace vandor
