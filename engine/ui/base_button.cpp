/*
 * Turns pointer and key events into button presses and keeps the toggle state, also across a
 * group. gui_input tracks the hold in _pressing and calls activate, which flips the toggle first
 * and then emits the press signals. ButtonGroup refers to its buttons by NodeRef, while the
 * buttons share ownership of the group.
 */
#include "engine/ui/base_button.hpp"

#include "engine/input/input_event.hpp"
#include "engine/ui/button_group.hpp"

#include <SDL2/SDL_keycode.h>

namespace engine {

BaseButton::BaseButton() {
    set_focus_mode(FocusMode::All);
    set_default_cursor_shape(CursorShape::PointingHand);
}

BaseButton::~BaseButton() {
    if (_group) _group->remove(this);
}

void BaseButton::exit_tree() {
    // Without this, a release arriving after the button left the tree would still count as a
    // press.
    _pressing = false;
    Control::exit_tree();
}

void BaseButton::set_disabled(bool on) {
    if (on == _disabled) return;
    _disabled = on;
    if (on) {
        _pressing = false;
        release_focus();
    }
}

void BaseButton::set_pressed_no_signal(bool on) {
    if (!_toggle_mode || on == _pressed) return;
    _pressed = on;
    // Only this button stays silent: neighbours go through set_pressed, so each emits
    // toggled(false) before set_pressed emits toggled(true) here.
    if (on && _group)
        for (BaseButton* b : _group->buttons())
            if (b != this && b->_pressed) b->set_pressed(false);
}

void BaseButton::set_pressed(bool on) {
    if (!_toggle_mode || on == _pressed) return;
    set_pressed_no_signal(on);
    toggled.emit(on);
    toggled_action(on);
}

void BaseButton::set_button_group(std::shared_ptr<ButtonGroup> g) {
    if (_group) _group->remove(this);
    _group = std::move(g);
    if (_group) {
        _group->add(this);
        _toggle_mode = true;
    }
}

BaseButton::DrawMode BaseButton::draw_mode() const {
    if (_disabled) return DrawMode::Disabled;
    const bool hover = is_hovered();
    // Held but slid off, the button falls back to its toggled look.
    if (_pressing) return hover ? DrawMode::Pressed : (_pressed ? DrawMode::Pressed : DrawMode::Normal);
    if (_pressed) return hover ? DrawMode::HoverPressed : DrawMode::Pressed;
    return hover ? DrawMode::Hover : DrawMode::Normal;
}

void BaseButton::activate() {
    // Handlers may delete the button, so the reference is checked after each step that runs them,
    // before members are touched again.
    NodeRef<BaseButton> self(this);
    if (_toggle_mode) {
        if (_group && _pressed && !_group->allow_unpress()) {
            // The pressed choice of a group stays pressed; the press still counts.
        } else {
            set_pressed(!_pressed);
        }
        if (!self) return;
    }
    pressed.emit();
    if (!self) return;
    if (_group) _group->pressed.emit(this);
    if (!self) return;
    pressed_action();
}

void BaseButton::gui_input(InputEvent& e) {
    const bool primary_press =
        (e.type == InputEvent::Type::MouseButton && e.button == MouseButton::Left && e.pressed) ||
        (e.type == InputEvent::Type::Touch && e.pressed);
    const bool primary_release =
        (e.type == InputEvent::Type::MouseButton && e.button == MouseButton::Left && !e.pressed) ||
        (e.type == InputEvent::Type::Touch && !e.pressed);
    if (primary_press) {
        e.handled = true;
        if (_disabled) return;
        _pressing = true;
        NodeRef<BaseButton> self(this);
        button_down.emit();
        if (self && _action_mode == ActionMode::Press) activate();
        return;
    }
    if (primary_release) {
        e.handled = true;
        // A release counts only after a press here. Clearing the hold first lets button_up
        // handlers see that it has ended; sliding off gives button_up without activating.
        if (!_pressing) return;
        _pressing = false;
        NodeRef<BaseButton> self(this);
        button_up.emit();
        if (self && !_disabled && _action_mode == ActionMode::Release && has_point(e.position)) activate();
        return;
    }
    if (e.type == InputEvent::Type::Key && has_focus() && !_disabled) {
        const bool key = e.keycode == SDLK_RETURN || e.keycode == SDLK_KP_ENTER || e.keycode == SDLK_SPACE;
        if (key && !e.ctrl() && !e.alt()) {
            // Repeats and key-up are swallowed too, but only the first key-down activates.
            e.handled = true;
            if (e.pressed && !e.echo) activate();
        }
    }
}

// --- ButtonGroup ---

void ButtonGroup::add(BaseButton* b) {
    // Removing first keeps a button from being listed twice.
    remove(b);
    _buttons.emplace_back(b);
}

void ButtonGroup::remove(BaseButton* b) {
    // Entries of deleted buttons are dropped in the same pass.
    std::erase_if(_buttons, [&](const NodeRef<BaseButton>& r) { return !r || r.get() == b; });
}

BaseButton* ButtonGroup::pressed_button() const {
    for (auto& r : _buttons)
        if (BaseButton* b = r.get(); b && b->is_pressed()) return b;
    return nullptr;
}

// Returns a separate list, so a handler that changes the group doesn't disturb a caller's loop.
std::vector<BaseButton*> ButtonGroup::buttons() const {
    std::vector<BaseButton*> out;
    for (auto& r : _buttons)
        if (BaseButton* b = r.get()) out.push_back(b);
    return out;
}

} // namespace engine
