/*
 * Matches the Escape keycode alone; acting on the match is left to WindowCloser.
 */
#include "client/scenes/ui/windows/esc_closable.hpp"

#include "engine/input/input_event.hpp"
#include "engine/input/keys.hpp"

namespace vandor {

bool EscClosable::closes_on(const engine::InputEvent& key) const {
    return key.keycode == engine::keys::ESCAPE;
}

} // namespace vandor
