#pragma once
// EscClosable: added as a child of a window, it frees that window on Escape (held-key repeats
// included), for the key presses that reach the window and that no control inside it used.
// It has no look of its own; it lives and dies with its window.

#include "engine/core/node.hpp"

namespace engine {
class Control;
}

namespace vandor {

class EscClosable : public engine::Node {
public:
    EscClosable()
        : Node("EscClosable") {}

protected:
    void enter_tree() override;
    void exit_tree() override;

private:
    engine::NodeRef<engine::Control> _window;
};

} // namespace vandor
