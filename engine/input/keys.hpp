#pragma once
// Key codes are SDL key codes; these are the few the engine itself names, and the readable
// names the settings window shows ("W", "Space", "F1").

#include <SDL2/SDL_keycode.h>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine::keys {

constexpr int32_t ESCAPE = SDLK_ESCAPE;
constexpr int32_t ENTER = SDLK_RETURN;
constexpr int32_t KP_ENTER = SDLK_KP_ENTER;
constexpr int32_t TAB = SDLK_TAB;
constexpr int32_t BACKSPACE = SDLK_BACKSPACE;
constexpr int32_t DELETE = SDLK_DELETE;
constexpr int32_t SPACE = SDLK_SPACE;
constexpr int32_t LEFT = SDLK_LEFT;
constexpr int32_t RIGHT = SDLK_RIGHT;
constexpr int32_t UP = SDLK_UP;
constexpr int32_t DOWN = SDLK_DOWN;
constexpr int32_t HOME = SDLK_HOME;
constexpr int32_t END = SDLK_END;

// "A", "Space", "Left Shift"...; empty for 0 or an unknown code.
std::string name(int32_t keycode);
// The code of a name as name() gives it; 0 when unknown.
int32_t from_name(std::string_view name);

} // namespace engine::keys
