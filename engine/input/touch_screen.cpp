/*
 * Answers from a process-wide override when one is set, and asks SDL afresh at each call
 * otherwise.
 */
#include "engine/input/touch_screen.hpp"

#include <SDL2/SDL_touch.h>

namespace engine::touch_screen {

namespace {
std::optional<bool>& forced() {
    static std::optional<bool> value;
    return value;
}
} // namespace

bool available() {
    // Tests whether an answer is set, not what it is: an override of false also wins over SDL.
    if (forced()) return *forced();
    return SDL_GetNumTouchDevices() > 0;
}

void set_override(std::optional<bool> has_touch_screen) { forced() = has_touch_screen; }

std::optional<bool> override_value() { return forced(); }

} // namespace engine::touch_screen
