/*
 * Turns the server's messages about one monster into what the player sees. setup builds the sprite
 * and the nameplate and claims the tile; after that the apply_server_ methods change the state at
 * once, while process plays the glide, the walk frames and the hit flash from it. The tile held in
 * the world and grid_pos change together, so a glide is drawing only. Once _dying is set, moves
 * and flashes are ignored, and the tile is given back in exit_tree.
 */
#include "client/scenes/world/entities/enemy.hpp"

#include "client/scenes/world/entities/nameplate.hpp"
#include "client/scenes/world/world.hpp"
#include "client/services/events.hpp"
#include "client/services/services.hpp"
#include "common/tile_rules.hpp"
#include "engine/core/tween.hpp"
#include "engine/render/canvas.hpp"
#include "engine/render/label_2d.hpp"
#include "engine/render/sprite_2d.hpp"
#include "engine/render/texture.hpp"

namespace vandor {

using engine::Vec2i;

Enemy::Enemy()
    : Node2D("Enemy") {}

void Enemy::setup(const std::string& mtype, const MonsterConfig& cfg, Vec2i gpos) {
    monster_type = mtype;
    enemy_name = cfg.display_name();
    current_hp = max_hp = cfg.health;
    atk_element = cfg.attack_element;

    auto sprite = std::make_unique<engine::Sprite2D>("Sprite");
    if (!cfg.sprite.empty()) sprite->set_texture(engine::load_texture(cfg.sprite));
    sprite->set_hframes(cfg.hframes);
    sprite->set_vframes(cfg.vframes);
    _anim_frames = cfg.hframes;
    _anim_frame = cfg.hframes / 2; // resting between steps until the first one
    _anim_row = 2;
    _dir_row = cfg.dir_rows;
    if (cfg.sprite_scale) {
        const float s = float(*cfg.sprite_scale);
        sprite->set_scale(sprite->scale() * engine::Vec2 { s, s });
    }
    sprite->set_offset(cfg.sprite_offset);
    _tint = { cfg.color.r, cfg.color.g, cfg.color.b, 1 };
    sprite->set_self_modulate(_tint);
    _sprite = static_cast<engine::Sprite2D*>(add_child(std::move(sprite)));

    add_to_group("enemies");
    set_z_index(2);
    grid_pos = gpos;
    set_position(cell_center(gpos));
    // The cell -1, -1 stands for no tile: the monster comes from nowhere and takes gpos. world_ref
    // has to be set before setup, or the tile is not claimed.
    if (World* w = world_ref.get()) w->set_entity_pos({ -1, -1 }, gpos);
    show_frame();

    // The name takes the other players' black outline: green text on grass is unreadable without.
    const float zoom = label_zoom(*this);
    _nameplate = static_cast<Nameplate*>(
        add_child(std::make_unique<Nameplate>(enemy_name, zoom, Nameplate::outline_for(zoom))));
    _update_hp_bar();
}

// The row is clamped to the sheet, so a sheet with a single row shows row 0 for every facing: row
// 3 becomes 0. The sprite's vframes must be at least 1 for the clamp to be valid.
void Enemy::show_frame() {
    if (!_sprite) return;
    _sprite->set_frame_coords({ _anim_frame, std::clamp(_anim_row, 0, _sprite->vframes() - 1) });
}

void Enemy::process(double delta) {
    _move_tween.advance(*this, delta);
    if (_anim_running) {
        _anim_elapsed += delta;
        // A slow frame catches up on its ticks and keeps the rest: 0.12 s at 0.05 s a tick gives
        // two ticks and leaves 0.02 s. walk_tick can end the cycle, so the running flag is tested
        // again before each tick.
        while (_anim_running && _anim_elapsed >= ANIM_TICK) {
            _anim_elapsed -= ANIM_TICK;
            walk_tick();
        }
    }
    if (_flash_left > 0) {
        _flash_left -= delta;
        // The last hit's flash ends: the monster takes its own tint again (not while it dies,
        // when the death fade owns the tint).
        if (_flash_left <= 0 && _sprite && !_dying) _sprite->set_self_modulate(_tint);
    }
}

void Enemy::exit_tree() {
    // A dying monster has left the registry but kept its tile taken until now.
    if (_dying)
        if (World* w = world_ref.get()) w->set_entity_pos(grid_pos, { -1, -1 });
    _dying = false;
}

// A step starts at column 0. With 9 columns, eight ticks show 1 to 8 and the ninth wraps to 0 and
// stops the walk, 0.45 s in all. The max keeps the modulo valid for a sheet with no columns.
void Enemy::walk_tick() {
    _anim_frame = (_anim_frame + 1) % std::max(1, _anim_frames);
    if (_anim_frame == 0) _anim_running = false;
    show_frame();
}

// 15 of 20 gives 0.75. Health above the maximum counts as 1 and below zero as 0; no maximum shows
// a full bar and avoids the division by zero.
float Enemy::hp_fraction() const {
    if (max_hp <= 0) return 1.0f;
    return std::clamp(float(current_hp) / float(max_hp), 0.0f, 1.0f);
}

engine::Color Enemy::hp_color() const { return health_color(hp_fraction()); }

void Enemy::_update_hp_bar() {
    if (!_nameplate) return;
    const engine::Color c = hp_color();
    _nameplate->set_fill(hp_fraction(), c);
    _nameplate->set_name_color(c);
}

// The facing comes from the difference to the old tile, so it is worked out before grid_pos
// changes. The same tile again keeps facing and frame.
void Enemy::_set_grid_pos(Vec2i new_pos) {
    if (new_pos != grid_pos) {
        // A diagonal step faces its vertical part.
        const int dx = new_pos.x - grid_pos.x, dy = new_pos.y - grid_pos.y;
        if (dy < 0)
            _anim_row = _dir_row.up;
        else if (dy > 0)
            _anim_row = _dir_row.down;
        else
            _anim_row = dx < 0 ? _dir_row.left : _dir_row.right;
        _anim_frame = 0;
        // A step that arrives during a walk restarts the columns but keeps the time already run
        // towards the next tick.
        if (!_anim_running) {
            _anim_running = true;
            _anim_elapsed = 0;
        }
    }
    // The world needs the old tile to free it, so this call comes before grid_pos is overwritten.
    if (World* w = world_ref.get()) w->set_entity_pos(grid_pos, new_pos);
    grid_pos = new_pos;
    // From where it is drawn, whatever the distance, in one glide's time.
    _move_tween.start(position(), cell_center(new_pos), STEP_TIME);
    show_frame();
}

// A named direction overrides the facing that the step gave, and with an unchanged tile it turns
// the monster on the spot without a walk cycle. An empty or unknown one leaves the facing of the
// step.
void Enemy::apply_server_move(int x, int y, const std::string& dir) {
    if (_dying) return;
    _set_grid_pos({ x, y });
    if (dir == "up")
        _anim_row = _dir_row.up;
    else if (dir == "down")
        _anim_row = _dir_row.down;
    else if (dir == "left")
        _anim_row = _dir_row.left;
    else if (dir == "right")
        _anim_row = _dir_row.right;
    else
        return;
    show_frame();
}

void Enemy::apply_server_hp(int hp, int max_hp_, int dmg, bool is_local_attacker) {
    current_hp = hp;
    max_hp = max_hp_;
    _update_hp_bar();
    if (dmg > 0) {
        events().damage_float_spawned.emit(global_position(), std::to_string(dmg), HIT_COLOR);
        if (_sprite && !_dying) {
            _sprite->set_self_modulate(engine::Color::white());
            _flash_left = FLASH_TIME;
        }
    }
    // Remembered for apply_server_die, which carries no attacker: the blow that brings health to 0
    // has to be applied before the death for the kill to count for quests.
    if (is_local_attacker && hp <= 0) _killed_by_local = true;
}

// A repeated death message returns at once, so the quest kill is raised and the fade started only
// once.
void Enemy::apply_server_die() {
    if (_dying) return;
    if (_killed_by_local && !monster_type.empty()) events().quest_kill_registered.emit(monster_type);
    _anim_running = false;
    if (_nameplate) _nameplate->set_visible(false);
    _move_tween.stop();
    // With no flash time left, process cannot put the normal tint back over the death colours.
    _flash_left = 0;
    _dying = true; // its tile stays taken until it is gone
    // With no sprite or outside the tree there is nothing to animate, so the node is queued for
    // deletion right away.
    if (!_sprite || !is_inside_tree()) {
        queue_free();
        return;
    }
    engine::Sprite2D* s = _sprite;
    const engine::Color red { 1.6f, 0.35f, 0.35f, 1.0f };
    s->set_self_modulate(red);
    // The squash is relative to the scale set by the record: a sprite at 2 x 2 ends at 2.2 x 0.6.
    const engine::Vec2 start = s->scale();
    auto& tw = create_tween();
    tw.set_parallel(true);
    tw.tween_method<engine::Color>([s](const engine::Color& c) { s->set_self_modulate(c); }, red,
                                   { 0.5f, 0.5f, 0.5f, 0.0f }, DEATH_TIME)
        .set_trans(engine::Trans::Quad)
        .set_ease(engine::Ease::In);
    tw.tween_method<engine::Vec2>([s](const engine::Vec2& v) { s->set_scale(v); }, start,
                                  { start.x * 1.1f, start.y * 0.3f }, DEATH_TIME)
        .set_trans(engine::Trans::Quad)
        .set_ease(engine::Ease::In);
    // The tweens above run in parallel; chain makes the deletion wait until both have ended.
    tw.chain().tween_callback([this] { queue_free(); });
}

// Places the monster without a glide. The running glide is stopped first, as its next advance
// would draw the monster back towards the old target.
void Enemy::apply_server_respawn(int x, int y, int hp, int max_hp_val) {
    current_hp = hp;
    max_hp = max_hp_val;
    _move_tween.stop();
    if (World* w = world_ref.get()) w->set_entity_pos(grid_pos, { x, y });
    grid_pos = { x, y };
    set_position(cell_center(grid_pos));
    _update_hp_bar();
    show_frame();
}

void Enemy::become_companion(engine::Node* new_owner) {
    is_companion = true;
    companion_owner.reset(new_owner);
    add_to_group("companions");
    if (_nameplate) {
        _nameplate->set_name_color(COMPANION_COLOR);
        _nameplate->set_fill_color(COMPANION_COLOR);
    }
}

void Enemy::release_companion() {
    is_companion = false;
    companion_owner.reset();
    remove_from_group("companions");
    if (_nameplate) {
        _nameplate->set_name_color(engine::Color::white());
        _nameplate->set_fill_color(RELEASED_BAR_COLOR);
    }
}

// The companion mark wins over the target mark when both apply.
std::optional<engine::Color> Enemy::mark_color() const {
    if (is_companion) return COMPANION_MARK;
    if (_targeted) return TARGET_MARK;
    return std::nullopt;
}

void Enemy::draw(engine::Canvas& canvas) {
    if (_dying) return;
    if (std::optional<engine::Color> c = mark_color())
        canvas.draw_rect({ { -8, -8 }, { 16, 16 } }, *c, false, 2.0f);
}

} // namespace vandor
