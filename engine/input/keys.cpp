/*
 * Turns key codes into readable names and back through SDL's own lookup, with 0 and the empty
 * string standing for no key.
 */
#include "engine/input/keys.hpp"

#include <SDL2/SDL_keyboard.h>

namespace engine::keys {

std::string name(int32_t keycode) {
    if (keycode == 0) return {};
    // SDL_GetKeyName works without an initialised video subsystem.
    const char* n = SDL_GetKeyName(keycode);
    return n ? std::string(n) : std::string();
}

int32_t from_name(std::string_view n) {
    if (n.empty()) return 0;
    // SDL wants a terminated string, which a string_view does not promise.
    std::string s(n);
    SDL_Keycode k = SDL_GetKeyFromName(s.c_str());
    return k == SDLK_UNKNOWN ? 0 : k;
}

} // namespace engine::keys
