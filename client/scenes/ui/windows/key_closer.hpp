#pragma once
// KeyCloser: added as a child of a window, it frees that window when the key bound to
// `action_name` is pressed (not its repeats), so the key that opened a window also closes it
// while the window has the keyboard. The binding is looked up at each press, so a changed key
// works at once. With an empty action_name it does nothing.

#include "client/scenes/ui/windows/window_closer.hpp"

#include <string>

namespace vandor {

class KeyCloser : public WindowCloser {
public:
    KeyCloser()
        : WindowCloser("KeyCloser") {}

    // The key-binding action whose key closes the window ("attrs", "spells", "settings").
    std::string action_name;

protected:
    bool closes_on(const engine::InputEvent& key) const override;
};

} // namespace vandor
