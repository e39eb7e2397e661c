#include "client/scenes/ui/key_closer.hpp"

#include "client/services/game_settings.hpp"
#include "client/services/services.hpp"
#include "engine/input/input_event.hpp"
#include "engine/ui/control.hpp"

namespace vandor {

void KeyCloser::enter_tree() {
    auto* window = dynamic_cast<engine::Control*>(parent());
    if (!window) return;
    _window = window;
    // The window's own input signal sees a key only after its focused controls let it go.
    window->gui_input_event.connect(*this, [this](engine::InputEvent& e) {
        if (e.type != engine::InputEvent::Type::Key || !e.pressed || e.echo || action_name.empty()) return;
        const int bound = settings().key(action_name);
        // 0 means no key; a press never carries it as a real key.
        if (bound == 0 || e.keycode != bound) return;
        e.handled = true;
        if (engine::Control* w = _window.get()) w->queue_free();
    });
}

void KeyCloser::exit_tree() {
    if (engine::Control* w = _window.get()) w->gui_input_event.disconnect(*this);
    _window.reset();
}

} // namespace vandor
