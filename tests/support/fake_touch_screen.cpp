/*
 * Turns window points into SDL finger events and delivers them to the tree before returning, so a
 * test can check the result at once. down, move and up all end in send; down and move also store
 * the finger's point, from which the next move works out its delta.
 */
#include "support/fake_touch_screen.hpp"

#include "engine/core/scene_tree.hpp"
#include "engine/input/input_state.hpp"
#include "engine/input/sdl_input.hpp"
#include "engine/input/touch_screen.hpp"

#include <SDL2/SDL_events.h>

namespace testkit {

FakeTouchScreen::FakeTouchScreen(engine::Vec2 window_size)
    : _window(window_size) {
    engine::touch_screen::set_override(true);
}

FakeTouchScreen::~FakeTouchScreen() { engine::touch_screen::set_override(std::nullopt); }

bool FakeTouchScreen::send(engine::SceneTree& tree, unsigned type, int finger, engine::Vec2 at,
                           engine::Vec2 delta) {
    SDL_Event e {};
    e.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = finger;
    // SDL gives finger positions and deltas as fractions of the window: x = 640 in a window 1280
    // wide becomes 0.5.
    e.tfinger.x = at.x / _window.x;
    e.tfinger.y = at.y / _window.y;
    e.tfinger.dx = delta.x / _window.x;
    e.tfinger.dy = delta.y / _window.y;
    e.tfinger.pressure = 1.0f;
    auto ev = engine::translate_sdl_event(e, _window);
    if (!ev) return false;
    engine::deliver(tree, *ev);
    return ev->handled;
}

bool FakeTouchScreen::down(engine::SceneTree& tree, int finger, engine::Vec2 at) {
    if (finger >= 0 && finger < 16) _last[finger] = at;
    return send(tree, SDL_FINGERDOWN, finger, at, {});
}

bool FakeTouchScreen::move(engine::SceneTree& tree, int finger, engine::Vec2 to) {
    // A finger outside 0..15 has no stored point, so its delta is zero. Down at (100, 100), then a
    // move to (130, 100), sends (30, 0).
    engine::Vec2 from = finger >= 0 && finger < 16 ? _last[finger] : to;
    if (finger >= 0 && finger < 16) _last[finger] = to;
    return send(tree, SDL_FINGERMOTION, finger, to, to - from);
}

bool FakeTouchScreen::up(engine::SceneTree& tree, int finger, engine::Vec2 at) {
    return send(tree, SDL_FINGERUP, finger, at, {});
}

void FakeTouchScreen::focus_lost() { engine::input_state().release_all(); }

} // namespace testkit
