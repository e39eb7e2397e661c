// The local character's per-frame update and its steps on the grid: the update in its strict
// order, the step timer with its overshoot carry, key and joystick steps (and turns with Ctrl),
// the step itself with its player_move, set_grid_pos with its glide, facing and the walk
// animation and the reset before a floor change (the camera shake's steps are player_effects.cpp's).
#include "client/net/player_messages.hpp"
#include "client/scenes/effects/camera_shake.hpp"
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
#include "engine/input/input_state.hpp"
#include "engine/render/sprite_2d.hpp"
#include "engine/ui/control.hpp"
#include "engine/ui/gui_root.hpp"

#include <SDL2/SDL_keycode.h>
#include <fmt/printf.h>

namespace vandor {

namespace rec = engine::rec;
using engine::Vec2i;

namespace {

bool is_diagonal(Vec2i s) { return std::abs(s.x) == 1 && std::abs(s.y) == 1; }

} // namespace

// ---------------------------------------------------------------- the per-frame update

void Player::process(double delta) {
    // The glide is the position's tween: it runs on in every state, as tweens do.
    _move_tween.advance(*this, delta);

    if (_stun_timer > 0) {
        _stun_timer -= delta;
        if (_stun_timer <= 0) {
            _stun_timer = 0;
            battle_log("[color=#aaddff]Voce nao esta mais atordoado.[/color]");
        }
    }
    if (is_dead || _chat_open || _stun_timer > 0) return;

    if (_hold_press_ms != 0) {
        // Only a button or finger that is really down steers: its release may have gone to an
        // interface control, or come while the character could not hear it.
        const engine::InputState& held = engine::input_state();
        if (held.is_mouse_pressed(engine::MouseButton::Left) || held.is_touching(0))
            _maybe_update_hold_walk(held.mouse_position());
        else
            _cancel_hold();
    }

    _combat_update();

    _run_timers(delta);
    _update_buff_auras();
    _tick_spawn_shield(delta);
    _process_camera_shake();

    _move_timer -= delta;
    if (_move_timer <= 0) _movement_tick();
}

void Player::_run_timers(double delta) {
    if (_potion_cooldown > 0) _potion_cooldown -= delta;
    if (_global_spell_cd > 0) _global_spell_cd -= delta;
    _tick_buffs(delta);
}

// ---------------------------------------------------------------- the step timer

double Player::_step_duration(Vec2i step) const {
    const double base = _haste_timer > 0 ? MOVE_DELAY * 0.5 : MOVE_DELAY;
    return is_diagonal(step) ? base * DIAGONAL_PENALTY : base;
}

void Player::_advance_move_timer(double d) {
    // A timer that fell more than a whole step behind (standing still) restarts at one step; a
    // smaller overshoot is carried into the next step so that steady walking keeps its cadence.
    _move_timer = _move_timer + d < 0 ? d : _move_timer + d;
}

void Player::_movement_tick() {
    const Vec2i dir = _input_direction();
    if (dir != Vec2i {}) {
        const auto& in = engine::input_state();
        const bool ctrl =
            in.is_key_pressed(SDLK_LCTRL) || in.is_key_pressed(SDLK_RCTRL) || (in.mods() & engine::Mod::CTRL);
        _key_step(dir, ctrl);
    } else {
        _walk.step();
    }
    _walk.bookkeeping();
}

Vec2i Player::_input_direction() const {
    Vec2i d;
    // Keys typed into a text field of the interface are text, not steps.
    const engine::GuiRoot* gui = tree() ? engine::GuiRoot::find(tree()) : nullptr;
    const engine::Control* focus = gui ? gui->focus_owner() : nullptr;
    const bool typing = focus && focus->wants_text_input() && focus->is_visible_in_tree();
    if (!typing) {
        const auto& in = engine::input_state();
        const bool right = in.is_key_pressed(SDLK_RIGHT) || in.is_key_pressed(SDLK_d);
        const bool left = in.is_key_pressed(SDLK_LEFT) || in.is_key_pressed(SDLK_a);
        const bool down = in.is_key_pressed(SDLK_DOWN) || in.is_key_pressed(SDLK_s);
        const bool up = in.is_key_pressed(SDLK_UP) || in.is_key_pressed(SDLK_w);
        d.x = (right ? 1 : 0) - (left ? 1 : 0);
        d.y = (down ? 1 : 0) - (up ? 1 : 0);
    }
    if (_mobile_dir != Vec2i {}) d = _mobile_dir;
    return d;
}

void Player::_key_step(Vec2i dir, bool ctrl) {
    if (ctrl) {
        _face(dir);
        net().send(msg::player_turn(direction_name(dir)));
        _advance_move_timer(_step_duration({}));
        return;
    }
    if (attack_mode == 1 && (_target_enemy.get() || _target_player.get())) {
        attack_mode = 0;
        events().attack_mode = 0;
        events().attack_mode_changed.emit(0);
    }
    if (is_walking()) _cancel_walk();
    _drop_pending_interact();
    const Vec2i s = _resolve_key_step(dir);
    if (s != Vec2i {}) {
        _try_move(s);
        _advance_move_timer(_step_duration(s));
    } else {
        _face(dir);
        _advance_move_timer(_step_duration(dir));
    }
}

// ---------------------------------------------------------------- steps

Vec2i Player::_resolve_key_step(Vec2i s) const {
    const World* w = world_ref.get();
    if (!w || s == Vec2i {}) return {};
    if (is_diagonal(s)) {
        // A key's diagonal looks only at its target, not at the corners it passes.
        const Vec2i t = grid_pos + s;
        if (w->is_passable(t.x, t.y) && !_enemy_stands_on(t)) return s;
        if (_is_valid_step({ s.x, 0 })) return { s.x, 0 };
        if (_is_valid_step({ 0, s.y })) return { 0, s.y };
        return {};
    }
    return _is_valid_step(s) ? s : Vec2i {};
}

bool Player::_is_valid_step(Vec2i s) const {
    const World* w = world_ref.get();
    if (!w || s == Vec2i {}) return false;
    if (std::abs(s.x) > 1 || std::abs(s.y) > 1) return false;
    const Vec2i t = grid_pos + s;
    if (!w->is_passable(t.x, t.y) || _enemy_stands_on(t)) return false;
    if (is_diagonal(s))
        return w->is_passable(grid_pos.x + s.x, grid_pos.y) && w->is_passable(grid_pos.x, grid_pos.y + s.y);
    return true;
}

void Player::_try_move(Vec2i s) {
    World* w = world_ref.get();
    if (!w) return;
    const Vec2i target = grid_pos + s;
    if (!w->is_passable(target.x, target.y) || _enemy_stands_on(target)) return;
    _face(s);
    set_grid_pos(target);
    const bool changing_map = w->check_map_transition(target);
    _anim_frame = 1;
    _refresh_frame();
    if (_anim_timer->is_stopped()) _anim_timer->start();
    if (changing_map) return; // the map change's own message takes the step's place
    ++_move_seq;
    net().send(msg::player_move(direction_name(s), _move_seq));
}

const char* Player::direction_name(Vec2i s) {
    if (s.x == 0 && s.y < 0) return "north";
    if (s.x == 0 && s.y > 0) return "south";
    if (s.y == 0 && s.x < 0) return "west";
    if (s.y == 0 && s.x > 0) return "east";
    if (s.x > 0 && s.y < 0) return "ne";
    if (s.x < 0 && s.y < 0) return "nw";
    if (s.x > 0 && s.y > 0) return "se";
    if (s.x < 0 && s.y > 0) return "sw";
    return "";
}

void Player::set_grid_pos(Vec2i tile, bool instant) {
    const Vec2i step = tile - grid_pos;
    grid_pos = tile;
    events().player_grid_moved.emit(tile);
    _move_tween.stop();
    const Vec2 centre = cell_center(tile);
    if (instant)
        set_position(centre);
    else
        _move_tween.start(position(), centre, _step_duration(step) + MOVE_TWEEN_OVERLAP);
}

// ---------------------------------------------------------------- facing and animation

void Player::_face(Vec2i dir) {
    const int dx = std::clamp(dir.x, -1, 1), dy = std::clamp(dir.y, -1, 1);
    _anim_row = _dir_row[size_t((dx + 1) * 3 + (dy + 1))];
    _refresh_frame();
}

void Player::_refresh_frame() { _sprite->set_frame(_anim_row * _sprite_hframes + _anim_frame); }

void Player::_on_anim_tick() {
    if (++_anim_frame >= _sprite_hframes) {
        _anim_frame = 0;
        _anim_timer->stop();
    }
    _refresh_frame();
}

// ---------------------------------------------------------------- floor change

void Player::reset_for_floor_transition() {
    _walk_path.clear();
    _walk_goal = NO_TILE;
    _target_enemy.reset();
    _target_player.reset();
    _drop_pending_interact();
    _pending_pile_pickups.clear();
    _move_tween.stop();
    end_camera_shake(shake_fields(*this));
    events().player_target_changed.emit(nullptr);
    events().pvp_target_changed.emit(nullptr);
}

} // namespace vandor
