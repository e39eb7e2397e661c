#include "client/scenes/ui/windows/window_closer.hpp"

#include "engine/input/input_event.hpp"
#include "engine/ui/control.hpp"

namespace vandor {

void WindowCloser::enter_tree() {
    auto* window = dynamic_cast<engine::Control*>(parent());
    if (!window) return;
    _window = window;
    // The window's own input signal sees a key only after its focused controls let it go.
    window->gui_input_event.connect(*this, [this](engine::InputEvent& e) {
        if (e.type != engine::InputEvent::Type::Key || !e.pressed || !closes_on(e)) return;
        e.handled = true;
        if (engine::Control* w = _window.get()) w->queue_free();
    });
}

void WindowCloser::exit_tree() {
    if (engine::Control* w = _window.get()) w->gui_input_event.disconnect(*this);
    _window.reset();
}

} // namespace vandor
