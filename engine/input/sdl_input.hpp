#pragma once
// SDL events -> InputEvents. Mouse positions are window pixels; touch positions are turned
// from SDL's normalised 0..1 into pixels of the given window size.

#include "engine/input/input_event.hpp"

#include <optional>

union SDL_Event;

namespace engine {

std::optional<InputEvent> translate_sdl_event(const SDL_Event& e, Vec2 window_size);

} // namespace engine
