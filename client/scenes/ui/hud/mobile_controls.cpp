/*
 * Builds the touch controls the first time the node enters the tree with a touch screen present,
 * then keeps them placed and sized. Changes of hotbar scale and window size move the joystick; a
 * change of touch scale also resizes the attack button. Leaving the tree drops the connections but
 * keeps the children, so a later entry connects again without building again. A press on the
 * button goes out as mobile_attack_pressed, with no direct tie to the player.
 */
#include "client/scenes/ui/hud/mobile_controls.hpp"

#include "client/scenes/ui/hud/hotkey_bar.hpp"
#include "client/scenes/ui/hud/mobile_joystick.hpp"
#include "client/services/events.hpp"
#include "client/services/game_settings.hpp"
#include "client/services/services.hpp"
#include "engine/input/touch_screen.hpp"
#include "engine/render/texture.hpp"
#include "engine/render/viewport.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/style_box.hpp"

#include <cmath>

namespace vandor {

using engine::Color;
using engine::Side;

namespace {

constexpr Color BUTTON_FILL { 0.1f, 0.1f, 0.13f, 0.8f };
constexpr Color BUTTON_BORDER { 0.675f, 0.2625f, 0.1875f };  // the red 0.9, 0.35, 0.25 darkened by a quarter
constexpr Color BUTTON_PRESSED { 0.405f, 0.1575f, 0.1125f }; // the red darkened by 0.55

// Anchored to one bottom corner (x_anchor 0 left, 1 right) with the given offsets.
void place(engine::Control* c, float x_anchor, float left, float right, float top, float bottom) {
    // Each pair of anchors coincides, so the size is purely the difference of the offsets.
    // Vertical offsets count from the bottom edge and are negative going up: top -130 and bottom
    // -10 make a height of 120.
    c->set_anchor(Side::Left, x_anchor);
    c->set_anchor(Side::Right, x_anchor);
    c->set_anchor(Side::Top, 1);
    c->set_anchor(Side::Bottom, 1);
    c->set_offset(Side::Left, left);
    c->set_offset(Side::Right, right);
    c->set_offset(Side::Top, top);
    c->set_offset(Side::Bottom, bottom);
}

} // namespace

MobileControls::MobileControls()
    : CanvasLayer("MobileControls") {
    set_layer(LAYER);
}

int MobileControls::attack_btn_size_for(double scale) {
    // std::clamp lets NaN through, and rounding NaN to an integer gives no usable value, so a
    // non-finite scale counts as 1. A scale of 1.5 gives 168; 3 is held to 2 and gives 224.
    const double s = std::isfinite(scale) ? std::clamp(scale, 0.8, 2.0) : 1.0;
    return int(std::lround(BASE_BTN_BIG * s));
}

double MobileControls::touch_scale() const { return engine::rec::f(settings().ui, "touch_ui_scale", 1.0); }
double MobileControls::hotbar_scale() const { return engine::rec::f(settings().ui, "hotbar_scale", 1.0); }

void MobileControls::enter_tree() {
    CanvasLayer::enter_tree();
    // Without a touch screen nothing is built or connected, and the three accessors keep returning
    // null.
    if (!engine::touch_screen::available()) return;
    if (!_joystick) {
        _joystick = add<MobileJoystick>();
        _build_attack_btn();
    }
    // Runs on every entry, not just the first: the hotbar scale or the window may have changed
    // while the signals were disconnected.
    _apply_hotbar_layout(hotbar_scale());
    _apply_attack_btn_size();
    Events& ev = events();
    ev.hotbar_scale_changed.connect(*this, [this](double h) { _apply_hotbar_layout(h); });
    engine::viewport().size_changed.connect(*this, [this] { _apply_hotbar_layout(hotbar_scale()); });
    // After the joystick's own handler (it connected first): it has its new size by then.
    ev.touch_ui_scale_changed.connect(*this, [this](double) {
        _apply_hotbar_layout(hotbar_scale());
        _apply_attack_btn_size();
    });
}

void MobileControls::exit_tree() {
    events().hotbar_scale_changed.disconnect(*this);
    events().touch_ui_scale_changed.disconnect(*this);
    engine::viewport().size_changed.disconnect(*this);
    CanvasLayer::exit_tree();
}

void MobileControls::_apply_hotbar_layout(double h) {
    if (!_joystick) return;
    // With a hotkey bar 60 wide on screen, left is 10 + 60 + 4 = 74, and a joystick of 120 spans
    // 74 to 194. The side comes from the joystick itself, so its sizes must be set before this
    // runs.
    const float left = ANCHOR_OFFSET + float(HotkeyBar::panel_width_on_screen(h)) + JOY_GAP;
    const float side = float(_joystick->joy_size);
    place(_joystick, 0, left, left + side, -ANCHOR_OFFSET - side, -ANCHOR_OFFSET);
}

void MobileControls::_build_attack_btn() {
    _action_bar = add<engine::Control>("ActionBar");
    _action_bar->set_mouse_filter(engine::MouseFilter::Ignore);
    _attack_btn = _action_bar->add<engine::Button>();
    _attack_btn->set_name("AttackButton");
    _attack_btn->set_focus_mode(engine::FocusMode::None);
    _attack_btn->set_icon(engine::load_texture("res://assets/UI/icons/icon_damage_sword.png"));
    _attack_btn->set_expand_icon(true);
    _attack_btn->set_alignment(engine::HAlign::Center);
    auto face = [](Color fill) {
        auto s = engine::make_flat_style(fill, 8, 2, BUTTON_BORDER, 0);
        return s;
    };
    _attack_btn->add_theme_stylebox_override("normal", face(BUTTON_FILL));
    // The hover faces repeat the normal and pressed ones, so a pointer resting on the button
    // changes nothing in its look.
    _attack_btn->add_theme_stylebox_override("hover", face(BUTTON_FILL));
    _attack_btn->add_theme_stylebox_override("pressed", face(BUTTON_PRESSED));
    _attack_btn->add_theme_stylebox_override("hover_pressed", face(BUTTON_PRESSED));
    _attack_btn->pressed.connect(*this, [] { events().mobile_attack_pressed.emit(); });
}

void MobileControls::_apply_attack_btn_size() {
    if (!_attack_btn) return;
    const float side = float(attack_btn_size_for(touch_scale()));
    // The bar grows up and to the left from a fixed bottom right corner. At scale 1 the side is
    // 112, so it spans -294 to -182 from the right edge.
    place(_action_bar, 1, -ACTION_BAR_RIGHT - side, -ACTION_BAR_RIGHT, -ANCHOR_OFFSET - side, -ANCHOR_OFFSET);
    _attack_btn->set_custom_minimum_size({ side, side });
    _attack_btn->set_rect({ 0, 0, side, side });
    // Leaves 16 free on each side of the icon: a button of 112 gets an icon at most 80 wide.
    _attack_btn->add_theme_constant_override("icon_max_width", int(side) - 32);
}

} // namespace vandor
