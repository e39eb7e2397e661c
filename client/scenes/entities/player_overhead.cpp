// What floats over the local character: its nameplate (name, health and mana bars) built over
// the two frames after it enters the tree, the name taking the health bar's colour, the skull
// icon, and the chat bubble.
#include "client/scenes/entities/chat_bubble.hpp"
#include "client/scenes/entities/overhead_display.hpp"
#include "client/scenes/entities/player.hpp"
#include "engine/render/sprite_2d.hpp"
#include "engine/ui/box_container.hpp"
#include "engine/ui/color_rect.hpp"
#include "engine/ui/label.hpp"

namespace vandor {

engine::Task Player::_build_nameplate() {
    co_await engine::next_frame(); // the task ends with the node if it is freed meanwhile
    const float z = vandor::overhead_zoom(*this);
    const Nameplate np = add_nameplate(*this, player_name, z, true);
    _nameplate.reset(np.box);
    _name_label.reset(np.name);
    _hp_bg.reset(np.hp_bg);
    _hp_fill.reset(np.hp_fill);
    _mp_bg.reset(np.mp_bg);
    _mp_fill.reset(np.mp_fill);
    co_await engine::next_frame(); // the box has its size now
    engine::VBoxContainer* box = _nameplate.get();
    if (!box) co_return;
    place_nameplate(*box, z);
    _build_skull();
    if (skull_type != SKULL_NONE) update_skull(skull_type);
    _update_hp_bar();
    _update_mp_bar();
}

void Player::_update_hp_bar() {
    engine::ColorRect* bg = _hp_bg.get();
    engine::ColorRect* fill = _hp_fill.get();
    if (!bg || !fill) return;
    const float p = bar_share(player_hp, player_max_hp);
    const engine::Color c = health_color(p);
    set_bar(*bg, *fill, p);
    fill->set_color(c);
    // The name shows the state of health too.
    if (engine::Label* name = _name_label.get()) name->add_theme_color_override("font_color", c);
}

void Player::_update_mp_bar() {
    engine::ColorRect* bg = _mp_bg.get();
    engine::ColorRect* fill = _mp_fill.get();
    if (!bg || !fill) return;
    set_bar(*bg, *fill, bar_share(player_mp, player_max_mp));
}

void Player::_build_skull() {
    if (!_skull.get()) _skull.reset(add_skull(*this));
}

void Player::update_skull(int skull) {
    skull_type = skull;
    if (engine::Sprite2D* s = _skull.get()) show_skull(*s, skull);
}

void Player::show_chat_bubble(const std::string& text, engine::Color colour) {
    if (engine::Node* b = show_chat_bubble_over(*this, text, colour)) _chat_bubble.reset(b);
}

std::string Player::_wrap_chat_text(const std::string& text, int width) { return wrap_chat_text(text, width); }

engine::VBoxContainer* Player::nameplate() const { return _nameplate.get(); }
engine::Sprite2D* Player::skull_sprite() const { return _skull.get(); }
engine::Node* Player::chat_bubble() const { return _chat_bubble.get(); }
float Player::overhead_zoom() const { return vandor::overhead_zoom(*this); }

} // namespace vandor
