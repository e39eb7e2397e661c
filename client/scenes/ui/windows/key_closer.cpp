#include "client/scenes/ui/windows/key_closer.hpp"

#include "client/services/game_settings.hpp"
#include "client/services/services.hpp"
#include "engine/input/input_event.hpp"

namespace vandor {

bool KeyCloser::closes_on(const engine::InputEvent& key) const {
    if (key.echo || action_name.empty()) return false;
    const int bound = settings().key(action_name);
    // 0 means no key; a press never carries it as a real key.
    return bound != 0 && key.keycode == bound;
}

} // namespace vandor
