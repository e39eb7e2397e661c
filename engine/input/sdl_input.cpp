/*
 * Maps a single SDL event to the engine's own event, or to nothing when the engine has no use for
 * it. The translation keeps no state, but the wheel case asks SDL where the pointer is. Mouse
 * events that SDL makes up from touches are dropped for buttons and motion, since the finger
 * events report the same gesture and it would otherwise count twice.
 */
#include "engine/input/sdl_input.hpp"

#include <SDL2/SDL_events.h>

namespace engine {
namespace {

MouseButton button_of(uint8_t b) {
    switch (b) {
    case SDL_BUTTON_LEFT:
        return MouseButton::Left;
    case SDL_BUTTON_MIDDLE:
        return MouseButton::Middle;
    case SDL_BUTTON_RIGHT:
        return MouseButton::Right;
    case SDL_BUTTON_X1:
        return MouseButton::X1;
    case SDL_BUTTON_X2:
        return MouseButton::X2;
    default:
        // The event still goes out with None as its button; InputState::feed() skips it.
        return MouseButton::None;
    }
}

} // namespace

std::optional<InputEvent> translate_sdl_event(const SDL_Event& e, Vec2 window_size) {
    InputEvent out;
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        out = InputEvent::key(e.key.keysym.sym, e.type == SDL_KEYDOWN, e.key.keysym.mod, e.key.repeat != 0);
        out.scancode = e.key.keysym.scancode;
        return out;
    case SDL_TEXTINPUT:
        return InputEvent::text_input(e.text.text);
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID) return std::nullopt; // the touch events carry it
        // A third quick click has clicks == 3 and counts as a double click too; releases do not.
        out = InputEvent::mouse_button({ float(e.button.x), float(e.button.y) }, button_of(e.button.button),
                                       e.type == SDL_MOUSEBUTTONDOWN,
                                       e.type == SDL_MOUSEBUTTONDOWN && e.button.clicks >= 2);
        return out;
    case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) return std::nullopt;
        // SDL's state mask has button n at bit n - 1, the same layout as button_mask, so it passes
        // through unchanged.
        return InputEvent::mouse_motion({ float(e.motion.x), float(e.motion.y) },
                                        { float(e.motion.xrel), float(e.motion.yrel) }, e.motion.state);
    case SDL_MOUSEWHEEL: {
        int mx = 0, my = 0;
        SDL_GetMouseState(&mx, &my);
        // With a flipped ("natural") wheel SDL reports opposite signs; turning them back keeps +y
        // away from the user.
        float dir = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
        return InputEvent::mouse_wheel({ float(mx), float(my) }, { e.wheel.x * dir, e.wheel.y * dir });
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
        // A finger at x 0.5 in a window 1280 wide lands on pixel 640. Drags scale their deltas the
        // same way.
        return InputEvent::touch({ e.tfinger.x * window_size.x, e.tfinger.y * window_size.y },
                                 int(e.tfinger.fingerId), e.type == SDL_FINGERDOWN);
    case SDL_FINGERMOTION:
        return InputEvent::touch_drag({ e.tfinger.x * window_size.x, e.tfinger.y * window_size.y },
                                      { e.tfinger.dx * window_size.x, e.tfinger.dy * window_size.y },
                                      int(e.tfinger.fingerId));
    default:
        return std::nullopt;
    }
}

} // namespace engine
