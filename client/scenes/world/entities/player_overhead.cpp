// The OverheadDisplay part (player_overhead.hpp): what floats over the local character, its
// nameplate (name, health and mana bars) built over the two frames after it enters the tree, the
// name taking the health bar's colour, the skull icon, and the chat bubble.
#include "client/scenes/world/entities/player_overhead.hpp"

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

engine::Task OverheadDisplay::build_nameplate() {
    Player& p = _player;
    co_await engine::next_frame(); // the task ends with the node if it is freed meanwhile
    const float z = label_zoom(p);
    auto plate = std::make_unique<Nameplate>(p.player_name.empty() ? std::string("...") : p.player_name, z,
                                             Nameplate::outline_for(z), true);
    plate->set_modulate({ 1, 1, 1, 0 }); // shown once laid out, the next frame
    _nameplate.reset(static_cast<Nameplate*>(p.add_child(std::move(plate))));
    co_await engine::next_frame();
    Nameplate* np = _nameplate.get();
    if (!np) co_return;
    np->set_modulate({ 1, 1, 1, 1 });
    if (!_skull.get()) _skull.reset(static_cast<engine::Sprite2D*>(p.add_child(make_skull_icon())));
    if (p.skull_type != Player::SKULL_NONE) update_skull(p.skull_type);
    update_hp_bar();
    update_mp_bar();
}

void OverheadDisplay::update_hp_bar() {
    Nameplate* np = _nameplate.get();
    if (!np) return;
    const float share = bar_share(_player.player_hp, _player.player_max_hp);
    const engine::Color c = health_color(share);
    np->set_fill(share, c);
    // The name shows the state of health too.
    np->set_name_color(c);
}

void OverheadDisplay::update_mp_bar() {
    if (Nameplate* np = _nameplate.get())
        np->set_mana_fill(bar_share(_player.player_mp, _player.player_max_mp));
}

void OverheadDisplay::update_skull(int skull) {
    _player.skull_type = skull;
    if (engine::Sprite2D* s = _skull.get()) show_skull(*s, skull);
}

void OverheadDisplay::show_chat_bubble(const std::string& text, engine::Color colour) {
    if (engine::Node* b = show_chat_bubble_over(_player, text, colour)) _chat_bubble.reset(b);
}

std::string Player::_wrap_chat_text(const std::string& text, int width) {
    return wrap_chat_text(text, width);
}

} // namespace vandor
