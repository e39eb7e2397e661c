// Input that the interface left for the local character: the left press (own menu, another
// player, a monster, or a walk to the tile), the held left button steering a walk, the right press
// (own menu, a door or chest next to it, a player or monster target), Escape and the bound keys.
// Movement keys are not events here: the step timer reads them as held keys. The character is the
// last to hear an event, so what it acts on needs no mark.
#include "client/scenes/world/entities/chest.hpp"
#include "client/scenes/world/entities/door.hpp"
#include "client/scenes/world/entities/enemy.hpp"
#include "client/scenes/world/entities/interactable.hpp"
#include "client/scenes/world/entities/player.hpp"
#include "client/scenes/world/entities/remote_player.hpp"
#include "client/scenes/world/world.hpp"
#include "client/services/events.hpp"
#include "client/services/game_clock.hpp"
#include "client/services/game_settings.hpp"
#include "client/services/services.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/input/input_event.hpp"
#include "engine/input/input_state.hpp"

#include <SDL2/SDL_keycode.h>
#include <cmath>

namespace vandor {

using engine::InputEvent;
using engine::MouseButton;
using engine::Vec2i;

void Player::unhandled_input(InputEvent& e) {
    if (is_dead || _chat_open || _stun_timer > 0) return;
    // The first finger on a touch screen is the left button.
    const bool touch = e.type == InputEvent::Type::Touch && e.finger == 0;
    if (e.is_mouse_press(MouseButton::Left) || (touch && e.pressed)) {
        _hold_press_ms = std::max<int64_t>(1, clock_ms(*this));
        _hold_active = false;
        _on_left_press(e.position);
        return;
    }
    if (e.is_mouse_release(MouseButton::Left) || (touch && !e.pressed)) {
        _cancel_hold();
        return;
    }
    const bool left_held = (e.button_mask & 1u) || engine::input_state().is_mouse_pressed(MouseButton::Left);
    if ((e.type == InputEvent::Type::MouseMotion && left_held) || e.type == InputEvent::Type::TouchDrag) {
        _maybe_update_hold_walk(e.position);
        return;
    }
    if (e.is_mouse_press(MouseButton::Right)) {
        _on_right_press(e.position);
        return;
    }
    if (e.type == InputEvent::Type::Key && e.pressed && !e.echo) _on_key_press(e.keycode);
}

Vec2i Player::_tile_at_screen(Vec2 screen_pos) const {
    const Vec2 at = canvas_transform().affine_inverse().xform(screen_pos);
    // Cut toward zero, as the tile of a pixel is taken everywhere a pointer is read.
    return { int(at.x / float(TILE_SIZE)), int(at.y / float(TILE_SIZE)) };
}

Player::Vec2 Player::_popup_point(Vec2 screen_pos) const {
    // A menu at the root takes its point in the world's canvas, as this node's own points are.
    return canvas_transform().affine_inverse().xform(screen_pos);
}

void Player::_on_left_press(Vec2 screen_pos) {
    if (!world_ref.get()) return;
    const Vec2i t = _tile_at_screen(screen_pos);
    if (t == grid_pos) {
        _cancel_hold();
        _open_context_menu(screen_pos);
        return;
    }
    if (RemotePlayer* rp = _get_remote_player_at(t)) {
        _cancel_hold();
        _open_player_context_menu(screen_pos, rp);
        return;
    }
    if (_enemy_at(t)) {
        _cancel_hold();
        _try_target_enemy_at(t);
        return;
    }
    const Vec2i goal = _nearest_passable(t);
    if (goal == grid_pos) return;
    _drop_pending_interact();
    _walk_path = _bfs_path(grid_pos, goal);
}

void Player::_on_right_press(Vec2 screen_pos) {
    if (!world_ref.get() || !tree()) return;
    const Vec2i t = _tile_at_screen(screen_pos);
    if (t == grid_pos) {
        _open_context_menu(screen_pos);
        return;
    }
    const double dx = t.x - grid_pos.x, dy = t.y - grid_pos.y;
    if (std::sqrt(dx * dx + dy * dy) <= 1.5) {
        engine::Node* found = nullptr;
        for (engine::Node* n : tree()->nodes_in_group("doors"))
            if (auto* d = dynamic_cast<Door*>(n); d && d->grid_pos == t) {
                found = n;
                break;
            }
        if (!found)
            for (engine::Node* n : tree()->nodes_in_group("chests"))
                if (auto* c = dynamic_cast<Chest*>(n); c && c->grid_pos == t) {
                    found = n;
                    break;
                }
        if (found) {
            if (auto* thing = dynamic_cast<Interactable*>(found)) thing->interact(this);
            return;
        }
    }
    if (RemotePlayer* rp = _get_remote_player_at(t)) {
        _set_pvp_target(rp);
        return;
    }
    // With a companion, a tile without a monster is where it is sent.
    if (Enemy* c = companion.get(); c && !_enemy_stands_on(t)) {
        c->_companion_move_target = t;
        return;
    }
    _try_target_enemy_at(t);
}

void Player::_on_key_press(int32_t keycode) {
    if (keycode == SDLK_ESCAPE) {
        _on_escape();
        return;
    }
    const GameSettings& keys = settings();
    auto bound = [&](const char* action) {
        const int k = keys.key(action);
        return k != 0 && k == keycode;
    };
    if (bound("attack")) return try_attack();
    if (bound("spell_1")) return cast_spell(_class_spell(0));
    if (bound("spell_2")) return cast_spell(_class_spell(1));
    if (bound("spell_3")) return cast_spell(_class_spell(2));
    if (bound("pickup")) return try_pickup();
    if (bound("interact")) return try_interact();
    if (bound("bag")) {
        events().bag_toggled.emit(true);
        return;
    }
    if (keycode >= SDLK_1 && keycode <= SDLK_9) return use_hotbar(keycode - SDLK_1);
    if (keycode == SDLK_0) return use_hotbar(9);
}

void Player::_on_escape() {
    _cancel_walk();
    _drop_pending_interact();
    _set_target(nullptr);
    _combat.clear_pvp_target_and_follow();
}

} // namespace vandor
