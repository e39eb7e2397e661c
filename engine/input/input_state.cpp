/*
 * Keeps one process-wide record of what is held. deliver() updates it before the tree gets the
 * event, so a handler that asks input_state() finds that event already counted.
 */
#include "engine/input/input_state.hpp"

#include "engine/core/scene_tree.hpp"

namespace engine {

void InputState::feed(const InputEvent& e) {
    switch (e.type) {
    case InputEvent::Type::Key:
        if (e.pressed)
            _keys.insert(e.keycode);
        else
            _keys.erase(e.keycode);
        _mods = e.mods;
        break;
    case InputEvent::Type::MouseButton: {
        // Button n is bit n - 1 (X1, 4, is 0x8). None would make the shift negative, and values
        // above 32 would shift past the 32-bit mask.
        if (e.button == MouseButton::None || uint8_t(e.button) > 32) break;
        uint32_t bit = 1u << (uint8_t(e.button) - 1);
        _buttons = e.pressed ? (_buttons | bit) : (_buttons & ~bit);
        _mouse = e.position;
        break;
    }
    case InputEvent::Type::MouseMotion:
    case InputEvent::Type::MouseWheel:
        _mouse = e.position;
        break;
    case InputEvent::Type::Touch:
        if (e.pressed)
            _touches[e.finger] = e.position;
        else
            _touches.erase(e.finger);
        break;
    case InputEvent::Type::TouchDrag:
        _touches[e.finger] = e.position;
        break;
    case InputEvent::Type::Text:
        break;
    }
}

void InputState::release_all() {
    _keys.clear();
    _buttons = 0;
    _touches.clear();
    _mods = 0;
    // Raised last, so listeners that query the state find nothing held. The pointer position is
    // kept.
    released_all.emit();
}

InputState& input_state() {
    static InputState s;
    return s;
}

void deliver(SceneTree& tree, InputEvent& event) {
    input_state().feed(event);
    tree.push_input(event);
}

} // namespace engine
