/*
 * Turns server messages about one monster into what the player sees: position, facing, health
 * values, damage numbers and the death fade. The logical tile in grid_pos changes at once, while
 * the drawn figure catches up through _move_tween, which process advances frame by frame. The same
 * tile is mirrored in the world's entity grid, so moving, dying and respawning each report the old
 * and the new cell there. world_ref has to be set before setup, or the first mark in that grid is
 * skipped.
 */
#include "client/scenes/entities/enemy.hpp"

#include "client/scenes/entities/sheet_sprite.hpp"
#include "client/scenes/game/world.hpp"
#include "client/services/events.hpp"
#include "client/services/services.hpp"
#include "common/tile_rules.hpp"
#include "engine/core/tween.hpp"
#include "engine/render/sprite_2d.hpp"

namespace vandor {

using engine::Vec2i;

Enemy::Enemy()
    : Node2D("Enemy") {}

void Enemy::process(double delta) { _move_tween.advance(*this, delta); }

void Enemy::setup(const std::string& mtype, const MonsterConfig& cfg, Vec2i gpos) {
    monster_type = mtype;
    enemy_name = cfg.display_name();
    current_hp = max_hp = cfg.health;
    atk_element = cfg.attack_element;
    _dir_rows = cfg.dir_rows;
    _tint = { cfg.color.r, cfg.color.g, cfg.color.b, 1 };
    auto sprite = make_sheet_sprite(cfg.sprite, cfg.hframes, cfg.vframes, _dir_rows.down);
    const float s = float(cfg.sprite_scale.value_or(1.0));
    sprite->set_scale({ s, s });
    sprite->set_offset(cfg.sprite_offset);
    sprite->set_self_modulate(_tint);
    _sprite = static_cast<engine::Sprite2D*>(add_child(std::move(sprite)));
    add_to_group("enemies");
    set_z_index(2);
    grid_pos = gpos;
    set_position(cell_center(gpos));
    // The pair -1, -1 stands for no cell: here there is no earlier tile to clear, and in
    // apply_server_die there is no new one to take.
    if (World* w = world_ref.get()) w->set_entity_pos({ -1, -1 }, gpos);
}

// A maximum of 0 or less counts as full, which also avoids dividing by zero; health above the
// maximum is cut to 1.
float Enemy::hp_fraction() const {
    if (max_hp <= 0) return 1.0f;
    return std::clamp(float(current_hp) / float(max_hp), 0.0f, 1.0f);
}

engine::Color Enemy::hp_color() const {
    const float f = hp_fraction();
    if (f > 0.5f) return { 0.0f, 0.75f, 0.0f };
    if (f > 0.25f) return { 0.75f, 0.55f, 0.0f };
    return { 0.75f, 0.0f, 0.0f };
}

void Enemy::_update_hp_bar() {}

void Enemy::_set_grid_pos(Vec2i new_pos) {
    if (new_pos != grid_pos && _sprite) {
        const int dx = new_pos.x - grid_pos.x, dy = new_pos.y - grid_pos.y;
        // Vertical movement wins on a diagonal: a step of +1, -1 faces up, not right.
        const char* facing = dy < 0 ? "up" : dy > 0 ? "down" : dx < 0 ? "left" : "right";
        set_sheet_row(*_sprite, sheet_row_for(_dir_rows, facing));
    }
    // Must run before grid_pos is overwritten, since the world needs the cell being left.
    if (World* w = world_ref.get()) w->set_entity_pos(grid_pos, new_pos);
    grid_pos = new_pos;
    _move_tween.start(position(), cell_center(new_pos), STEP_TIME);
}

void Enemy::apply_server_move(int x, int y, const std::string& dir) {
    if (_dying) return;
    _set_grid_pos({ x, y });
    // A direction named by the server overrides the facing derived from the step, and also turns a
    // monster that stays on its tile. An empty one leaves the derived facing.
    if (_sprite && (dir == "up" || dir == "down" || dir == "left" || dir == "right"))
        set_sheet_row(*_sprite, sheet_row_for(_dir_rows, dir));
}

void Enemy::apply_server_hp(int hp, int max_hp_, int dmg, bool is_local_attacker) {
    current_hp = hp;
    max_hp = max_hp_;
    _update_hp_bar();
    if (dmg > 0)
        events().damage_float_spawned.emit(position(), std::to_string(dmg),
                                           engine::Color { 1.0f, 0.2706f, 0.0f });
    // Remembered for apply_server_die, which reads it to count the quest kill, so the fatal hit
    // has to be applied before the death.
    if (is_local_attacker && hp <= 0) _killed_by_local = true;
}

void Enemy::apply_server_die() {
    // A repeated death message stops here, so the quest kill is counted once and one fade runs.
    if (_dying) return;
    _dying = true;
    if (_killed_by_local && !monster_type.empty()) events().quest_kill_registered.emit(monster_type);
    // The cell is given up before the fade, so the tile does not stay marked for the DEATH_TIME
    // seconds in which the body is still visible.
    if (World* w = world_ref.get()) w->set_entity_pos(grid_pos, { -1, -1 });
    _move_tween.stop();
    if (!_sprite || !is_inside_tree()) {
        queue_free();
        return;
    }
    engine::Sprite2D* s = _sprite;
    s->set_self_modulate({ 1.6f, 0.35f, 0.35f, 1.0f });
    const engine::Vec2 start = s->scale();
    auto& tw = create_tween();
    tw.set_parallel(true);
    tw.tween_method<engine::Color>([s](const engine::Color& c) { s->set_self_modulate(c); },
                                   { 1.6f, 0.35f, 0.35f, 1.0f }, { 0.5f, 0.5f, 0.5f, 0.0f }, DEATH_TIME)
        .set_trans(engine::Trans::Quad)
        .set_ease(engine::Ease::In);
    tw.tween_method<engine::Vec2>([s](const engine::Vec2& v) { s->set_scale(v); }, start,
                                  { start.x * 1.1f, start.y * 0.3f }, DEATH_TIME)
        .set_trans(engine::Trans::Quad)
        .set_ease(engine::Ease::In);
    // Chained after the two parallel tweens, so the node is freed when both colour and squash have
    // finished.
    tw.chain().tween_callback([this] { queue_free(); });
}

void Enemy::apply_server_respawn(int x, int y, int hp, int max_hp_val) {
    current_hp = hp;
    max_hp = max_hp_val;
    // Without this stop, process would go on gliding the figure toward its former tile after the
    // jump below.
    _move_tween.stop();
    if (World* w = world_ref.get()) w->set_entity_pos(grid_pos, { x, y });
    grid_pos = { x, y };
    set_position(cell_center(grid_pos));
    _update_hp_bar();
}

void Enemy::become_companion(engine::Node* owner) {
    is_companion = true;
    companion_owner.reset(owner);
    add_to_group("companions");
}

void Enemy::release_companion() {
    is_companion = false;
    companion_owner.reset();
    remove_from_group("companions");
}

} // namespace vandor
