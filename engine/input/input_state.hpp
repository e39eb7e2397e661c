#pragma once
// What is held right now: keys, mouse buttons, the pointer, touches. Fed by deliver(), which
// the application's event pump (and any test that needs held keys) uses to push events.

#include "engine/core/signal.hpp"
#include "engine/input/input_event.hpp"

#include <cstdint>
#include <map>
#include <set>

namespace engine {

class SceneTree;

class InputState {
public:
    void feed(const InputEvent& e);
    bool is_key_pressed(int32_t keycode) const { return _keys.contains(keycode); }
    bool is_mouse_pressed(MouseButton b) const {
        // None (and anything out of range) is never held.
        return b != MouseButton::None && uint8_t(b) <= 32 && (_buttons & (1u << (uint8_t(b) - 1)));
    }
    Vec2 mouse_position() const { return _mouse; }
    uint16_t mods() const { return _mods; }
    bool is_touching(int finger) const { return _touches.contains(finger); }
    // Keys released without an event (the window lost focus).
    void release_all();
    // Raised by release_all: what follows a held key or finger lets go too.
    Signal<> released_all;

private:
    std::set<int32_t> _keys;
    std::map<int, Vec2> _touches;
    uint32_t _buttons { 0 };
    uint16_t _mods { 0 };
    Vec2 _mouse;
};

InputState& input_state();

// Feeds the held-state and pushes the event through the tree.
void deliver(SceneTree& tree, InputEvent& event);

} // namespace engine
