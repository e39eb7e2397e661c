// What floats over the local character: its nameplate (name, health and mana bars) built over
// the two frames after it enters the tree, the name taking the health bar's colour, the skull
// icon, and the chat bubble.
#include "client/scenes/world/entities/chat_bubble.hpp"
#include "client/scenes/world/entities/nameplate.hpp"
#include "client/scenes/world/entities/player.hpp"
#include "client/scenes/world/entities/skull_icon.hpp"
#include "engine/render/label_2d.hpp"
#include "engine/render/sprite_2d.hpp"

#include <algorithm>

namespace vandor {

namespace {

// The share a bar shows: value / max clamped to 0..1, a full bar when the maximum is 0 or less.
float bar_share(int value, int max) {
    if (max <= 0) return 1.0f;
    return std::clamp(float(double(value) / double(max)), 0.0f, 1.0f);
}

} // namespace

engine::Task Player::_build_nameplate() {
    co_await engine::next_frame(); // the task ends with the node if it is freed meanwhile
    const float z = label_zoom(*this);
    auto plate = std::make_unique<Nameplate>(player_name.empty() ? std::string("...") : player_name, z,
                                             Nameplate::outline_for(z), true);
    plate->set_modulate({ 1, 1, 1, 0 }); // shown once laid out, the next frame
    _nameplate.reset(static_cast<Nameplate*>(add_child(std::move(plate))));
    co_await engine::next_frame();
    Nameplate* np = _nameplate.get();
    if (!np) co_return;
    np->set_modulate({ 1, 1, 1, 1 });
    if (!_skull.get()) _skull.reset(static_cast<engine::Sprite2D*>(add_child(make_skull_icon())));
    if (skull_type != SKULL_NONE) update_skull(skull_type);
    _update_hp_bar();
    _update_mp_bar();
}

void Player::_update_hp_bar() {
    Nameplate* np = _nameplate.get();
    if (!np) return;
    const float p = bar_share(player_hp, player_max_hp);
    const engine::Color c = health_color(p);
    np->set_fill(p, c);
    // The name shows the state of health too.
    np->set_name_color(c);
}

void Player::_update_mp_bar() {
    if (Nameplate* np = _nameplate.get()) np->set_mana_fill(bar_share(player_mp, player_max_mp));
}

void Player::update_skull(int skull) {
    skull_type = skull;
    if (engine::Sprite2D* s = _skull.get()) show_skull(*s, skull);
}

void Player::show_chat_bubble(const std::string& text, engine::Color colour) {
    if (engine::Node* b = show_chat_bubble_over(*this, text, colour)) _chat_bubble.reset(b);
}

std::string Player::_wrap_chat_text(const std::string& text, int width) {
    return wrap_chat_text(text, width);
}

Nameplate* Player::nameplate() const { return _nameplate.get(); }
engine::Sprite2D* Player::skull_sprite() const { return _skull.get(); }
engine::Node* Player::chat_bubble() const { return _chat_bubble.get(); }

} // namespace vandor
