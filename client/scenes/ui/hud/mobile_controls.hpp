#pragma once
// MobileControls: the touch layer (drawing order 15) with the joystick at the bottom left, clear
// of the hotkey bar, and the attack button at the bottom right. On a device without a touch
// screen it stays empty. Sizes follow the touch-controls scale; the joystick's place follows the
// hotbar scale. The interface layer hides the children "Joystick" and "ActionBar" while the chat
// input is open.

#include "engine/render/canvas_layer.hpp"

namespace engine {
class Button;
class Control;
} // namespace engine

namespace vandor {

class MobileJoystick;

class MobileControls : public engine::CanvasLayer {
public:
    static constexpr int LAYER = 15;
    static constexpr float BASE_BTN_BIG = 112;
    static constexpr float BASE_JOY_SIZE = 120;
    static constexpr float ANCHOR_OFFSET = 10;
    static constexpr float JOY_GAP = 4;
    // The attack button's right edge lies this far left of the screen's right edge.
    static constexpr float ACTION_BAR_RIGHT = 182;

    MobileControls();

    // The attack button's side at a touch scale (used clamped to 0.8..2.0).
    static int attack_btn_size_for(double scale);

    void _apply_hotbar_layout(double hotbar_scale);
    void _build_attack_btn();
    void _apply_attack_btn_size();

    MobileJoystick* joystick() const { return _joystick; }
    engine::Control* action_bar() const { return _action_bar; }
    engine::Button* attack_button() const { return _attack_btn; }

protected:
    void enter_tree() override;
    void exit_tree() override;

private:
    double touch_scale() const;
    double hotbar_scale() const;

    MobileJoystick* _joystick { nullptr };
    engine::Control* _action_bar { nullptr };
    engine::Button* _attack_btn { nullptr };
};

} // namespace vandor
