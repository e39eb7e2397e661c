#pragma once
// EscClosable: added as a child of a window, it frees that window on Escape (held-key repeats
// included), for the key presses that reach the window and that no control inside it used.

#include "client/scenes/ui/windows/window_closer.hpp"

namespace vandor {

class EscClosable : public WindowCloser {
public:
    EscClosable()
        : WindowCloser("EscClosable") {}

protected:
    bool closes_on(const engine::InputEvent& key) const override;
};

} // namespace vandor
