/*
 * Builds, moves and ends the figure of another player. setup() fills in who it is and builds the
 * sprite, nameplate and skull children; until then those pointers are null, and the methods that
 * use them test for it. Moves set the tile at once and leave the glide and walk frames to
 * process(), which also runs down the attacker flash. Buff events only edit a set of names, from
 * which process() adds, pulses or drops the glow nodes.
 */
#include "client/scenes/world/entities/remote_player.hpp"

#include "client/scenes/world/entities/aura_node.hpp"
#include "client/scenes/world/entities/chat_bubble.hpp"
#include "client/scenes/world/entities/dead_body.hpp"
#include "client/scenes/world/entities/nameplate.hpp"
#include "client/scenes/world/entities/skull_icon.hpp"
#include "client/scenes/world/world.hpp"
#include "client/services/events.hpp"
#include "client/services/game_clock.hpp"
#include "client/services/game_data.hpp"
#include "client/services/services.hpp"
#include "common/tile_rules.hpp"
#include "engine/render/canvas.hpp"
#include "engine/render/sprite_2d.hpp"
#include "engine/render/texture.hpp"

namespace vandor {

namespace {

constexpr const char* GM_SPRITE = "res://assets/gm_sprite.png";

// One of the three buff glows: which buffs show it, its colours, radius and pulse.
struct AuraKind {
    // Holding one of these names is enough to show the glow. Unused places are nullptr, which
    // _update_buff_auras skips.
    const char* buffs[3];
    engine::Color inner;
    engine::Color outer;
    float radius;
    // In seconds, like the time _update_buff_auras passes to the pulse.
    double period;
    float base;
    float amplitude;
};

// Three buffs share this glow: with "shield" and "mana_shield" both held, the end of one leaves it
// showing.
const AuraKind SHIELD { { "shield", "mana_shield", "armor_boost" },
                        { 0.3f, 0.6f, 1.0f, 0.18f },
                        { 0.3f, 0.6f, 1.0f, 0.07f },
                        12.0f,
                        1.5,
                        0.12f,
                        0.08f };
const AuraKind BERSERKER { { "damage_boost", nullptr, nullptr },
                           { 1.0f, 0.2f, 0.15f, 0.22f },
                           { 1.0f, 0.2f, 0.15f, 0.08f },
                           10.0f,
                           0.8,
                           0.15f,
                           0.1f };
const AuraKind HASTE { { "haste", nullptr, nullptr },
                       { 0.2f, 0.9f, 0.6f, 0.2f },
                       { 0.2f, 0.9f, 0.6f, 0.07f },
                       11.0f,
                       0.6,
                       0.14f,
                       0.1f };

} // namespace

RemotePlayer::RemotePlayer()
    : Node2D("RemotePlayer") {
    set_z_index(2);
}

void RemotePlayer::enter_tree() {
    add_to_group("remote_players");
    // The handlers capture this, so they must not outlive the node; both are connected with the
    // node as owner, which is what exit_tree disconnects by.
    events().buff_applied.connect(
        *this, [this](int id, const std::string& type, double, double) { _on_buff_applied(id, type); });
    events().buff_expired_remote.connect(
        *this, [this](int id, const std::string& type) { _on_buff_expired(id, type); });
}

void RemotePlayer::exit_tree() {
    events().buff_applied.disconnect(*this);
    events().buff_expired_remote.disconnect(*this);
}

void RemotePlayer::setup(int id, const std::string& name_str, const std::string& class_key, int x, int y,
                         int p_max_hp, const std::string& dir, int p_hp, bool p_is_gm) {
    char_id = id;
    char_name = name_str;
    char_class = class_key;
    is_gm = p_is_gm;
    grid_pos = { x, y };
    set_position(cell_center(grid_pos));
    // A positive maximum fills the health, then a p_hp of 0 or more replaces the current value:
    // 150 and 40 give 40 of 150, 150 and -1 give 150 of 150. A maximum of 0 keeps the earlier one.
    if (p_max_hp > 0) current_hp = max_hp = p_max_hp;
    if (p_hp >= 0) current_hp = p_hp;
    // The order matters: the nameplate draws its bar from the health set above, and _apply_facing
    // does nothing without a sprite, whose building also resets the row to down.
    _build_sprite();
    _build_nameplate();
    if (!dir.empty()) _apply_facing(dir);
}

void RemotePlayer::_build_sprite() {
    const ClassConfig& cls = game_data().class_config(char_class);
    _sprite = add<engine::Sprite2D>("Sprite");
    _sprite->set_texture_filter(engine::TextureFilter::Nearest);
    // GM_SPRITE replaces only the picture; columns, rows, scale and offset still come from the
    // class.
    const std::string path = is_gm ? std::string(GM_SPRITE) : cls.sprite;
    if (!path.empty()) _sprite->set_texture(engine::load_texture(path));
    if (_sprite->texture()) {
        // A class without a column count is cut into 9. process() uses the same number to tell
        // when the walk cycle ends.
        _sprite_hframes = cls.hframes.value_or(9);
        _sprite->set_hframes(_sprite_hframes);
        _sprite->set_vframes(cls.vframes);
        const float s = float(cls.sprite_scale);
        _sprite->set_scale({ s, s });
        _sprite->set_offset(cls.sprite_offset);
        _dir_row = cls.dir_rows; // absent members keep up 0, left 1, down 2, right 3
    }
    _anim_row = _dir_row.down;
    _anim_frame = 0;
    show_frame();
}

void RemotePlayer::_build_nameplate() {
    const float zoom = label_zoom(*this);
    _nameplate = static_cast<Nameplate*>(
        add_child(std::make_unique<Nameplate>(char_name, zoom, Nameplate::outline_for(zoom))));
    _skull = static_cast<engine::Sprite2D*>(add_child(make_skull_icon()));
    // update_skull may have stored a skull before the icon existed; it is shown now.
    if (skull_type != SKULL_NONE) show_skull(*_skull, skull_type);
    _update_hp_bar();
}

void RemotePlayer::show_frame() {
    if (!_sprite || !_sprite->texture()) return;
    // The clamp keeps small sheets valid: on a sheet of one column, the frame 1 that move_to sets
    // is shown as frame 0.
    _sprite->set_frame_coords({ std::clamp(_anim_frame, 0, _sprite->hframes() - 1),
                                std::clamp(_anim_row, 0, _sprite->vframes() - 1) });
}

void RemotePlayer::process(double delta) {
    _move_tween.advance(*this, delta);
    if (_walking) {
        _walk_elapsed += delta;
        // A long frame takes several ticks: 0.3 s from zero runs two of 0.12 s and keeps 0.06 s.
        // With 9 columns a walk from frame 1 wraps to 0 on its eighth tick and stops there, and
        // the test of _walking ends the loop with it.
        while (_walking && _walk_elapsed >= WALK_TICK) {
            _walk_elapsed -= WALK_TICK;
            if (++_anim_frame >= _sprite_hframes) {
                _anim_frame = 0;
                _walking = false;
            }
            show_frame();
        }
    }
    if (_attacker_flash > 0) _attacker_flash = std::max(0.0, _attacker_flash - delta);
    _update_buff_auras();
}

void RemotePlayer::move_to(int x, int y, const std::string& dir) {
    grid_pos = { x, y };
    if (!dir.empty()) _apply_facing(dir);
    // The glide starts where the figure is drawn, not at the centre of its last tile, so a step
    // that arrives during another one causes no jump.
    _move_tween.start(position(), cell_center(grid_pos), MOVE_DURATION);
    // A new step restarts the walk at frame 1 without restarting the timer.
    _anim_frame = 1;
    if (!_walking && _sprite && _sprite->texture()) {
        _walking = true;
        _walk_elapsed = 0;
    }
    show_frame();
}

void RemotePlayer::_apply_facing(const std::string& dir) {
    if (!_sprite) return;
    // The upper diagonals share the up row; "south", the lower diagonals and unknown words fall
    // through to down. An empty word would too, so setup and move_to skip the call to keep the
    // present row.
    if (dir == "north" || dir == "nw" || dir == "ne")
        _anim_row = _dir_row.up;
    else if (dir == "west")
        _anim_row = _dir_row.left;
    else if (dir == "east")
        _anim_row = _dir_row.right;
    else
        _anim_row = _dir_row.down;
    show_frame();
}

void RemotePlayer::update_skull(int skull) {
    skull_type = skull;
    if (_skull) show_skull(*_skull, skull);
}

float RemotePlayer::hp_fraction() const {
    if (max_hp <= 0) return 0.0f;
    // Reports outside the range still give a valid bar: 120 of 100 fills it, -5 of 100 empties it.
    return std::clamp(float(current_hp) / float(max_hp), 0.0f, 1.0f);
}

void RemotePlayer::_update_hp_bar() {
    // Only the bar follows the health; the name stays green.
    if (_nameplate) _nameplate->set_fill(hp_fraction(), health_color(hp_fraction()));
}

void RemotePlayer::apply_pvp_hit(int hp_remaining, int max_hp_val) {
    // The node lives on until the end of the frame after queue_free, so a second report in that
    // time would leave a second corpse without this test.
    if (_dead) return; // a character dies once
    // A maximum of 0 or less keeps the known one. It is set before the bar is updated, as the bar
    // shows the ratio of both.
    if (max_hp_val > 0) max_hp = max_hp_val;
    current_hp = hp_remaining;
    _update_hp_bar();
    if (current_hp > 0) return;
    _dead = true;
    leave_corpse();
    queue_free();
}

void RemotePlayer::leave_corpse() {
    engine::Node* parent_node = parent();
    if (!parent_node) return;
    // The corpse goes under the parent, so it outlasts this node, and it lies where the figure is
    // drawn, which may be between two tiles. When no body is made, nothing is left behind.
    if (auto body = make_dead_body(char_class)) {
        body->set_position(position());
        parent_node->add_child(std::move(body));
    }
}

void RemotePlayer::flash_attacker() { _attacker_flash = ATTACKER_FLASH; }

void RemotePlayer::set_pvp_target(bool val) {
    _pvp_targeted = val;
    // Turning one target mark on turns the other off; turning it off leaves the other alone.
    if (val) _follow_targeted = false;
}

void RemotePlayer::set_follow_target(bool val) {
    _follow_targeted = val;
    if (val) _pvp_targeted = false;
}

std::optional<engine::Color> RemotePlayer::mark_color() const {
    // The flash comes first and hides a target mark for its 0.4 s; the flags are untouched, so the
    // mark shows again afterwards.
    if (_attacker_flash > 0) return ATTACKER_MARK;
    if (_pvp_targeted) return PVP_MARK;
    if (_follow_targeted) return FOLLOW_MARK;
    return std::nullopt;
}

void RemotePlayer::draw(engine::Canvas& canvas) {
    if (std::optional<engine::Color> c = mark_color())
        canvas.draw_rect({ { -TILE_SIZE / 2.0f, -TILE_SIZE / 2.0f }, { float(TILE_SIZE), float(TILE_SIZE) } },
                         *c, false, 2.0f);
}

void RemotePlayer::show_chat_bubble(const std::string& text, engine::Color color) {
    // When no bubble is returned, the reference to the earlier one stays.
    if (engine::Node* bubble = show_chat_bubble_over(*this, text, color)) _chat_bubble.reset(bubble);
}

void RemotePlayer::_on_buff_applied(int target_id, const std::string& buff_type) {
    // Reports for other characters are dropped by id. The names form a set, so a buff applied
    // twice is still removed by one expiry.
    if (target_id == char_id) _remote_buffs.insert(buff_type);
}

void RemotePlayer::_on_buff_expired(int target_id, const std::string& buff_type) {
    if (target_id == char_id) _remote_buffs.erase(buff_type);
}

void RemotePlayer::_update_buff_auras() {
    const double now_s = double(clock_us(*this)) / 1e6;
    auto update = [&](engine::NodeRef<AuraNode>& ref, const AuraKind& kind) {
        bool wanted = false;
        for (const char* b : kind.buffs)
            wanted = wanted || (b && _remote_buffs.contains(b));
        AuraNode* aura = ref.get();
        if (wanted && !aura) {
            // Made now; it pulses from the next frame on.
            ref.reset(static_cast<AuraNode*>(
                add_child(std::make_unique<AuraNode>(kind.inner, kind.outer, kind.radius))));
        } else if (!wanted && aura) {
            // The reference is cleared at once, though the node is freed later, so a buff that
            // returns on the next frame gets a new glow instead of the one on its way out.
            aura->queue_free();
            ref.reset();
        } else if (wanted) {
            aura->set_modulate({ 1, 1, 1, AuraNode::pulse(now_s, kind.period, kind.base, kind.amplitude) });
        }
    };
    update(_shield_aura, SHIELD);
    update(_berserker_aura, BERSERKER);
    update(_haste_aura, HASTE);
}

} // namespace vandor
