#pragma once
// WindowCloser: what EscClosable and KeyCloser share. Added as a child of a window, it frees that
// window on the key presses that closes_on() accepts, among those that reach the window and that
// no control inside it used. It has no look of its own; it lives and dies with its window.

#include "engine/core/node.hpp"

#include <string>

namespace engine {
class Control;
struct InputEvent;
} // namespace engine

namespace vandor {

class WindowCloser : public engine::Node {
protected:
    explicit WindowCloser(std::string name)
        : Node(std::move(name)) {}

    void enter_tree() override;
    void exit_tree() override;
    // A key press (repeats included) that reached the window: whether it closes the window.
    virtual bool closes_on(const engine::InputEvent& key) const = 0;

private:
    engine::NodeRef<engine::Control> _window;
};

} // namespace vandor
