/*
 * Keeps another player's state and shows it with a sprite from its class sheet. setup() has to
 * come first, as it makes the sprite; until then _apply_facing() does nothing. A move sets the
 * tile at once and leaves the drawn position to a glide that process() advances. A hit that brings
 * the health to 0 or below leaves a corpse and queues the node for deletion.
 */
#include "client/scenes/entities/remote_player.hpp"

#include "client/scenes/entities/chat_bubble.hpp"
#include "client/scenes/entities/dead_body.hpp"
#include "client/scenes/entities/sheet_sprite.hpp"
#include "client/services/game_data.hpp"
#include "client/services/services.hpp"
#include "common/tile_rules.hpp"
#include "engine/render/sprite_2d.hpp"

namespace vandor {

RemotePlayer::RemotePlayer()
    : Node2D("RemotePlayer") {
    set_z_index(2);
}

void RemotePlayer::enter_tree() { add_to_group("remote_players"); }

void RemotePlayer::process(double delta) {
    _move_tween.advance(*this, delta);
    if (_attacker_flash_left > 0) _attacker_flash_left = std::max(0.0, _attacker_flash_left - delta);
}

void RemotePlayer::setup(int id, const std::string& name_str, const std::string& class_key, int x, int y,
                         int p_max_hp, const std::string& dir, int p_hp, bool p_is_gm) {
    char_id = id;
    char_name = name_str;
    player_class = class_key;
    is_gm = p_is_gm;
    grid_pos = { x, y };
    set_position(cell_center(grid_pos));
    // A positive maximum also fills the health, and a p_hp of 0 or more then overrides it: 80 with
    // 25 gives 25 of 80, while 80 with -1 gives 80 of 80.
    if (p_max_hp > 0) current_hp = max_hp = p_max_hp;
    if (p_hp >= 0) current_hp = p_hp;
    const ClassConfig& cls = game_data().class_config(class_key);
    const std::string sheet = p_is_gm ? std::string("res://assets/gm_sprite.png") : cls.sprite;
    auto sprite = make_sheet_sprite(sheet, cls.hframes.value_or(9), cls.vframes, cls.dir_rows.down);
    sprite->set_scale({ float(cls.sprite_scale), float(cls.sprite_scale) });
    sprite->set_offset(cls.sprite_offset);
    _sprite = static_cast<engine::Sprite2D*>(add_child(std::move(sprite)));
    if (!dir.empty()) _apply_facing(dir);
}

void RemotePlayer::move_to(int x, int y, const std::string& dir) {
    grid_pos = { x, y };
    if (!dir.empty()) _apply_facing(dir);
    // Starts from where the figure is drawn, so a move that arrives during a glide does not jump.
    _move_tween.start(position(), cell_center(grid_pos), STEP_TIME);
}

void RemotePlayer::_apply_facing(const std::string& dir) {
    if (!_sprite) return;
    const ClassConfig& cls = game_data().class_config(player_class);
    set_sheet_row(*_sprite, sheet_row_for(cls.dir_rows, dir));
}

void RemotePlayer::update_skull(int s) { skull = std::clamp(s, 0, 4); }

void RemotePlayer::apply_pvp_hit(int hp_remaining, int max_hp_val) {
    current_hp = hp_remaining;
    if (max_hp_val > 0) max_hp = max_hp_val;
    if (current_hp > 0) return;
    leave_corpse();
    queue_free();
}

void RemotePlayer::leave_corpse() {
    engine::Node* parent_node = parent();
    if (!parent_node) return;
    if (auto body = make_dead_body(player_class)) {
        body->set_position(position());
        // The corpse hangs under the parent, because a child of this node would be freed along
        // with it.
        parent_node->add_child(std::move(body));
    }
}

void RemotePlayer::flash_attacker() { _attacker_flash_left = 0.4; }

void RemotePlayer::show_chat_bubble(const std::string& text, engine::Color colour) {
    show_chat_bubble_over(*this, text, colour);
}

} // namespace vandor
