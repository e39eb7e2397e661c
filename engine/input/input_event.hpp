#pragma once
// One input event as the tree delivers it. Key codes are SDL key codes (SDL_Keycode values),
// which is also what the settings store; see engine/input/keys.hpp for names.

#include "engine/core/math.hpp"

#include <cstdint>
#include <string>

namespace engine {

enum class MouseButton : uint8_t { None = 0, Left = 1, Middle = 2, Right = 3, X1 = 4, X2 = 5 };

// Modifier bits, matching SDL's KMOD_* groups.
namespace Mod {
constexpr uint16_t SHIFT = 0x0003;
constexpr uint16_t CTRL = 0x00C0;
constexpr uint16_t ALT = 0x0300;
constexpr uint16_t GUI = 0x0C00;
} // namespace Mod

struct InputEvent {
    enum class Type : uint8_t { Key, Text, MouseButton, MouseMotion, MouseWheel, Touch, TouchDrag };

    Type type { Type::Key };

    // Key
    int32_t keycode { 0 };
    int32_t scancode { 0 };
    uint16_t mods { 0 };
    bool pressed { false }; // key, mouse button, touch
    bool echo { false };    // key auto-repeat

    // Text (UTF-8, already composed: "ç", "ã")
    std::string text;

    // Mouse and touch, in window coordinates (touch: pixels, not normalised)
    Vec2 position;
    Vec2 relative;
    MouseButton button { MouseButton::None };
    uint32_t button_mask { 0 }; // bit (button-1) set while held
    bool double_click { false };
    Vec2 wheel; // +y away from the user
    int finger { 0 };

    bool handled { false };

    bool is_key(int32_t key) const { return type == Type::Key && keycode == key; }
    bool is_key_press(int32_t key) const { return is_key(key) && pressed && !echo; }
    bool is_mouse_press(MouseButton b) const { return type == Type::MouseButton && pressed && button == b; }
    bool is_mouse_release(MouseButton b) const {
        return type == Type::MouseButton && !pressed && button == b;
    }
    bool is_pointer() const {
        return type == Type::MouseButton || type == Type::MouseMotion || type == Type::MouseWheel ||
               type == Type::Touch || type == Type::TouchDrag;
    }
    bool shift() const { return mods & Mod::SHIFT; }
    bool ctrl() const { return mods & Mod::CTRL; }
    bool alt() const { return mods & Mod::ALT; }

    static InputEvent key(int32_t keycode, bool pressed, uint16_t mods = 0, bool echo = false) {
        InputEvent e;
        e.type = Type::Key;
        e.keycode = keycode;
        e.pressed = pressed;
        e.mods = mods;
        e.echo = echo;
        return e;
    }
    static InputEvent text_input(std::string t) {
        InputEvent e;
        e.type = Type::Text;
        e.text = std::move(t);
        return e;
    }
    static InputEvent mouse_button(Vec2 pos, MouseButton b, bool pressed, bool double_click = false) {
        InputEvent e;
        e.type = Type::MouseButton;
        e.position = pos;
        e.button = b;
        e.pressed = pressed;
        e.double_click = double_click;
        return e;
    }
    static InputEvent mouse_motion(Vec2 pos, Vec2 rel = {}, uint32_t mask = 0) {
        InputEvent e;
        e.type = Type::MouseMotion;
        e.position = pos;
        e.relative = rel;
        e.button_mask = mask;
        return e;
    }
    static InputEvent mouse_wheel(Vec2 pos, Vec2 delta) {
        InputEvent e;
        e.type = Type::MouseWheel;
        e.position = pos;
        e.wheel = delta;
        return e;
    }
    static InputEvent touch(Vec2 pos, int finger, bool pressed) {
        InputEvent e;
        e.type = Type::Touch;
        e.position = pos;
        e.finger = finger;
        e.pressed = pressed;
        return e;
    }
    static InputEvent touch_drag(Vec2 pos, Vec2 rel, int finger) {
        InputEvent e;
        e.type = Type::TouchDrag;
        e.position = pos;
        e.relative = rel;
        e.finger = finger;
        return e;
    }
};

} // namespace engine
