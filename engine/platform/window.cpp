/*
 * Keeps the window's settings in one shared State and passes them to SDL when a window is
 * attached. Setters record the value first, so it can be read without a window and attach() can
 * apply fullscreen later. Presentation mode and content scale reach other code through hooks,
 * which run inside the setter. A close request flows from handle_close_request() through the flag
 * and the hook to os::request_quit().
 */
#include "engine/platform/window.hpp"

#include "engine/core/log.hpp"
#include "engine/platform/os.hpp"

#include <SDL.h>
#include <algorithm>
#include <cmath>
#include <string>

namespace engine::window {
namespace {

struct State {
    SDL_Window* window { nullptr };
    bool fullscreen { false };
    PresentMode present { PresentMode::Mailbox };
    float scale { 1.0f };
    int width { 1280 };
    int height { 720 };
    bool quit_on_close { true };
    bool close_requested { false };
    PresentHook present_hook;
    ScaleHook scale_hook;
    CloseHook close_hook;
};

State& state() {
    static State s;
    return s;
}

// A failure is logged and the recorded flag stays, so fullscreen() reports what was asked for, not
// what SDL did.
void apply_fullscreen() {
    State& s = state();
    if (!s.window) return;
    if (SDL_SetWindowFullscreen(s.window, s.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
        log::warn(std::string("Cannot change the window mode: ") + SDL_GetError());
}

} // namespace

PresentMode present_mode_from_int(int mode) { return PresentMode(std::clamp(mode, 0, 3)); }

bool vsync_for(PresentMode mode) { return mode != PresentMode::Off; }

void attach(SDL_Window* window) {
    State& s = state();
    s.window = window;
    if (window) {
        // The real window's size replaces the recorded one, so a set_size() made while headless
        // does not resize it.
        SDL_GetWindowSize(window, &s.width, &s.height);
        apply_fullscreen();
    }
}

SDL_Window* handle() { return state().window; }

void set_fullscreen(bool on) {
    state().fullscreen = on;
    apply_fullscreen();
}

bool fullscreen() { return state().fullscreen; }

void set_present_mode(PresentMode mode) {
    State& s = state();
    s.present = present_mode_from_int(int(mode));
    if (s.present_hook) s.present_hook(s.present);
}

PresentMode present_mode() { return state().present; }

void set_present_hook(PresentHook hook) {
    State& s = state();
    s.present_hook = std::move(hook);
    if (s.present_hook) s.present_hook(s.present);
}

void set_content_scale(float scale) {
    State& s = state();
    // Tested before the clamp because NaN would pass through it. So 0 becomes 1, while 0.1 becomes
    // 0.25 and 9 becomes 4.
    if (!std::isfinite(scale) || scale <= 0.0f) scale = 1.0f;
    s.scale = std::clamp(scale, 0.25f, 4.0f);
    if (s.scale_hook) s.scale_hook(s.scale);
}

float content_scale() { return state().scale; }

// Not called on registration, unlike the present hook; read content_scale() for the value in
// force.
void set_content_scale_hook(ScaleHook hook) { state().scale_hook = std::move(hook); }

void set_size(int w, int h) {
    State& s = state();
    s.width = std::clamp(w, 1, 16384);
    s.height = std::clamp(h, 1, 16384);
    if (s.window) SDL_SetWindowSize(s.window, s.width, s.height);
}

int refresh_rate() {
    SDL_Window* w = state().window;
    SDL_DisplayMode mode {};
    if (w && SDL_GetWindowDisplayMode(w, &mode) == 0 && mode.refresh_rate >= 20 && mode.refresh_rate <= 1000)
        return mode.refresh_rate;
    return 60;
}

int width() {
    State& s = state();
    if (s.window) SDL_GetWindowSize(s.window, &s.width, &s.height);
    return s.width;
}

int height() {
    State& s = state();
    if (s.window) SDL_GetWindowSize(s.window, &s.width, &s.height);
    return s.height;
}

void set_quit_on_close(bool on) { state().quit_on_close = on; }
bool quit_on_close() { return state().quit_on_close; }

void handle_close_request() {
    State& s = state();
    s.close_requested = true;
    // Copy first: the hook may replace itself.
    CloseHook hook = s.close_hook;
    if (hook) hook();
    // Read after the hook, so the hook can still turn quitting off for this request.
    if (s.quit_on_close) os::request_quit();
}

bool close_requested() { return state().close_requested; }
void clear_close_request() { state().close_requested = false; }
void set_close_hook(CloseHook hook) { state().close_hook = std::move(hook); }

// Forgets the window without destroying it, and drops the hooks.
void reset() { state() = State {}; }

} // namespace engine::window
