#pragma once
// BaseButton: the press logic shared by every button. A press is a primary click released over
// the button (or, with ActionMode::Press, the click itself), or Enter/Space while focused.
// Toggle buttons flip their state on each press; in a ButtonGroup only one stays pressed.

#include "engine/core/signal.hpp"
#include "engine/ui/control.hpp"

#include <memory>

namespace engine {

class ButtonGroup;

class BaseButton : public Control {
public:
    enum class DrawMode : uint8_t { Normal, Pressed, Hover, Disabled, HoverPressed };
    enum class ActionMode : uint8_t { Press, Release };

    BaseButton();
    ~BaseButton() override;

    bool disabled() const { return _disabled; }
    void set_disabled(bool on);
    bool toggle_mode() const { return _toggle_mode; }
    void set_toggle_mode(bool on) { _toggle_mode = on; }
    // The toggled state.
    bool is_pressed() const { return _pressed; }
    void set_pressed(bool on);
    void set_pressed_no_signal(bool on);
    ActionMode action_mode() const { return _action_mode; }
    void set_action_mode(ActionMode m) { _action_mode = m; }
    const std::shared_ptr<ButtonGroup>& button_group() const { return _group; }
    void set_button_group(std::shared_ptr<ButtonGroup> g);

    // Held down by the pointer right now.
    bool is_pressing() const { return _pressing; }
    DrawMode draw_mode() const;

    Signal<> pressed;
    Signal<bool> toggled;
    Signal<> button_down;
    Signal<> button_up;

    CursorShape cursor_shape_at(Vec2 local) const override {
        return _disabled ? CursorShape::Arrow : Control::cursor_shape_at(local);
    }

protected:
    void gui_input(InputEvent& event) override;
    void capture_lost() override { _pressing = false; }
    void exit_tree() override;
    // After `pressed` is emitted (menus open here).
    virtual void pressed_action() {}
    virtual void toggled_action(bool) {}

private:
    void activate();

    bool _disabled { false };
    bool _toggle_mode { false };
    bool _pressed { false };
    bool _pressing { false };
    ActionMode _action_mode { ActionMode::Release };
    std::shared_ptr<ButtonGroup> _group;
};

} // namespace engine
