/*
 * Keeps its own copy of each text set and passes it to SDL when video is running; reads fall back
 * to that copy.
 */
#include "engine/ui/clipboard.hpp"

#include <SDL2/SDL.h>

namespace engine::clipboard {

namespace {
std::string& fallback() {
    static std::string s;
    return s;
}
bool has_video() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }
} // namespace

void set_text(std::string_view text) {
    fallback() = std::string(text);
    if (has_video()) SDL_SetClipboardText(fallback().c_str());
}

std::string text() {
    if (has_video() && SDL_HasClipboardText()) {
        char* t = SDL_GetClipboardText();
        if (t) {
            std::string s = t;
            // The caller owns SDL's string, so it is freed once copied.
            SDL_free(t);
            return s;
        }
    }
    return fallback();
}

} // namespace engine::clipboard
