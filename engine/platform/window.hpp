#pragma once
// Control of the application's one window. The application creates the SDL window and attaches
// it; without one (headless runs, tests) every setting is still recorded and readable.
//
// The presentation mode belongs to the renderer (SDL sets vsync on the SDL_Renderer), so the
// render backend registers a present hook: it is called at once with the mode in force and again
// on every change.

#include <functional>

struct SDL_Window;

namespace engine::window {

// Off: no vsync. On: vsync. Adaptive: vsync that lets a late frame through. Mailbox: newest frame
// at each refresh without tearing. SDL_Renderer offers vsync on or off only, so the last three
// all mean vsync on there (see vsync_for).
enum class PresentMode { Off = 0, On = 1, Adaptive = 2, Mailbox = 3 };

// Numbers outside 0..3 are clamped into it.
PresentMode present_mode_from_int(int mode);
bool vsync_for(PresentMode mode);

void attach(SDL_Window* window); // nullptr detaches (headless)
SDL_Window* handle();

void set_fullscreen(bool on);
bool fullscreen();

void set_present_mode(PresentMode mode);
PresentMode present_mode();
using PresentHook = std::function<void(PresentMode)>;
void set_present_hook(PresentHook hook);

// The factor by which the interface is drawn larger (the UI root reads it). Non-finite or
// non-positive values count as 1; the rest is limited to 0.25..4.
void set_content_scale(float scale);
float content_scale();
using ScaleHook = std::function<void(float)>;
void set_content_scale_hook(ScaleHook hook);

// The refresh rate of the display the window is on, in Hz; 60 when unknown (headless, a
// virtual display that reports none).
int refresh_rate();

// Window size in pixels (the recorded size when headless).
void set_size(int width, int height);
int width();
int height();

// When on (the default), closing the window quits the application. When off, the close request
// is only reported, so the game can save first and then quit itself.
void set_quit_on_close(bool on);
bool quit_on_close();
// Called by the main loop when the window is asked to close (SDL_QUIT or the window's close).
void handle_close_request();
bool close_requested();
void clear_close_request();
using CloseHook = std::function<void()>;
void set_close_hook(CloseHook hook);

// Back to the starting state (headless, windowed, Mailbox, scale 1, quit on close); tests.
void reset();

} // namespace engine::window
