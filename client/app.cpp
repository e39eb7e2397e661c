#include "client/app.hpp"

#include "client/first_scene.hpp"
#include "client/inspector.hpp"
#include "client/services/services.hpp"
#include "engine/audio/audio_server.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/input/input_state.hpp"
#include "engine/input/sdl_input.hpp"
#include "engine/input/touch_screen.hpp"
#include "engine/platform/files.hpp"
#include "engine/platform/main_loop.hpp"
#include "engine/platform/os.hpp"
#include "engine/platform/window.hpp"
#include "engine/render/font.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/viewport.hpp"

#include <SDL2/SDL.h>
#include <charconv>
#include <cstdio>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace vandor {
namespace {

bool parse_int(const std::string& s, int& out, int lo, int hi) {
    int v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size() || v < lo || v > hi) return false;
    out = v;
    return true;
}

SDL_Window* sdl_window(void* w) { return static_cast<SDL_Window*>(w); }

} // namespace

std::string usage() {
    return "usage: vandor [--headless] [--frames N] [--screenshot PATH] [--server URL]\n"
           "              [--user-dir DIR] [--content DIR] [--fixed-step] [--size WxH] [--debug]\n"
           "              [--touch-ui] [--inspect]\n";
}

std::optional<AppOptions> parse_args(const std::vector<std::string>& args) {
    AppOptions o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) return false;
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--fixed-step") {
            o.fixed_step = true;
        } else if (a == "--debug") {
            o.debug = true;
        } else if (a == "--touch-ui") {
            o.touch_ui = true;
        } else if (a == "--inspect") {
            o.inspect = true;
        } else if (a == "--frames") {
            if (!value(v) || !parse_int(v, o.frames, 1, 100000000)) return std::nullopt;
        } else if (a == "--screenshot") {
            if (!value(o.screenshot)) return std::nullopt;
        } else if (a == "--server") {
            if (!value(o.server_url)) return std::nullopt;
        } else if (a == "--user-dir") {
            if (!value(o.user_dir)) return std::nullopt;
        } else if (a == "--content") {
            if (!value(o.content_dir)) return std::nullopt;
        } else if (a == "--size") {
            if (!value(v)) return std::nullopt;
            auto x = v.find('x');
            if (x == std::string::npos || !parse_int(v.substr(0, x), o.width, 64, 8192) ||
                !parse_int(v.substr(x + 1), o.height, 64, 8192))
                return std::nullopt;
        } else {
            std::fprintf(stderr, "vandor: unknown option '%s'\n", a.c_str());
            return std::nullopt;
        }
    }
    return o;
}

App::App(AppOptions options)
    : _options(std::move(options)) {}

App::~App() {
    _tree.reset(); // nodes may still release textures through the renderer
    Services::shutdown();
    _renderer.reset();
    engine::shutdown_fonts();
    engine::reset_audio_server();
    engine::window::attach(nullptr);
    if (_window) SDL_DestroyWindow(sdl_window(_window));
    engine::files::shutdown();
    SDL_Quit();
}

bool App::init() {
    engine::log::set_debug(_options.debug);
    // At a desk without a touch screen: the touch layer is built and the left button drives it.
    if (_options.touch_ui) engine::touch_screen::set_override(true);
    std::string content =
        _options.content_dir.empty() ? std::string(VANDOR_DEFAULT_CONTENT_DIR) : _options.content_dir;
    if (!engine::files::init({ content, _options.user_dir })) {
        engine::log::error("vandor: could not start the file system");
        return false;
    }

    if (_options.headless) {
        SDL_setenv("SDL_AUDIODRIVER", "dummy", 0);
        _renderer = engine::Renderer::create_headless(_options.width, _options.height);
        engine::window::set_size(_options.width, _options.height);
    } else {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            engine::log::error(std::string("vandor: no video: ") + SDL_GetError());
            return false;
        }
        _sdl_video = true;
        SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
        // In a page, keys go to the canvas only, so the page's own fields (its sign-in form)
        // keep theirs.
        SDL_SetHint(SDL_HINT_EMSCRIPTEN_KEYBOARD_ELEMENT, "#canvas");
        _window = SDL_CreateWindow("Vandor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, _options.width,
                                   _options.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!_window) {
            engine::log::error(std::string("vandor: no window: ") + SDL_GetError());
            return false;
        }
        engine::window::attach(sdl_window(_window));
        engine::window::set_size(_options.width, _options.height);
        _renderer = engine::Renderer::create_window_backend(sdl_window(_window));
        SDL_StartTextInput();
    }
    if (!_renderer) {
        engine::log::error("vandor: no renderer");
        return false;
    }
    engine::Vec2 px = _renderer->output_size();
    engine::viewport().set_pixel_size(px);

    _tree = std::make_unique<engine::SceneTree>();
    if (!start_services(*_tree, _options)) return false;
    _tree->set_current_scene(create_first_scene(*_tree, _options));
    if (_options.inspect) expose_to_page(*_tree);
    return true;
}

void App::pump_events() {
    if (!_sdl_video) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT || (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE)) {
            engine::window::handle_close_request();
            continue;
        }
        if (e.type == SDL_WINDOWEVENT) {
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                engine::window::set_size(e.window.data1, e.window.data2);
                engine::viewport().set_pixel_size(_renderer->output_size());
            } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                engine::input_state().release_all();
            }
            // The window's picture may be gone (uncovered, shown again): draw it anew even if
            // nothing in it changed.
            if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SHOWN ||
                e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                _renderer->redraw_next_frame();
            continue;
        }
        // Everything below works in output pixels. SDL reports the mouse in window units, which
        // differ from pixels on high-density screens; touches come normalised.
        engine::Vec2 win { float(engine::window::width()), float(engine::window::height()) };
        engine::Vec2 out = _renderer->output_size();
        if (auto ev = engine::translate_sdl_event(e, out)) {
            bool touch = ev->type == engine::InputEvent::Type::Touch ||
                         ev->type == engine::InputEvent::Type::TouchDrag;
            if (ev->is_pointer() && !touch && win.x > 0 && win.y > 0) {
                engine::Vec2 ratio { out.x / win.x, out.y / win.y };
                ev->position = ev->position * ratio;
                ev->relative = ev->relative * ratio;
            }
            if (ev->is_pointer()) engine::viewport().set_mouse_position(ev->position);
            engine::deliver(*_tree, *ev);
        }
    }
}

void App::frame(double delta) {
    pump_events();
    _tree->step(delta);
    _renderer->draw_frame(*_tree);
    ++_frames_done;
    // A new screen leaves the old one's memory and its own loading's (parsed tables, decoded
    // pictures once uploaded) free inside the heap, where malloc keeps it: a couple of seconds
    // after the change, when the screen has drawn, the free pages go back to the system.
    if (_tree->current_scene() != _scene_seen) {
        _scene_seen = _tree->current_scene();
        _frames_to_trim = 120;
    }
    if (_frames_to_trim >= 0 && _frames_to_trim-- == 0) {
#if defined(__GLIBC__)
        malloc_trim(0);
#endif
    }
}

int App::run() {
    engine::main_loop::Settings loop;
    loop.fixed_step = _options.fixed_step;
    // Headless runs have no vsync to wait on: about 60 frames a second unless stepping fixed. In a
    // window whose presentation mode asks for vsync, a frame presented faster than the display
    // refreshes (vsync not honoured: a virtual display, some drivers) would spin the loop at full
    // speed: it waits the rest of the refresh instead. Mode 0 stays unpaced.
    loop.min_frame_seconds = [this] {
        if (_options.fixed_step) return 0.0;
        if (_options.headless) return 1.0 / 60.0;
        if (engine::window::vsync_for(engine::window::present_mode()))
            return 1.0 / engine::window::refresh_rate();
        return 0.0;
    };
    engine::main_loop::run([this](double delta) { return loop_frame(delta); }, loop);
    if (!_options.screenshot.empty() && !_renderer->save_png(_options.screenshot))
        engine::log::error("vandor: could not write the screenshot " + _options.screenshot);
    return engine::os::exit_code();
}

bool App::loop_frame(double delta) {
    // A window's presented frame may not read back: ask for the last one before it shows.
    if (!_options.screenshot.empty() && _options.frames > 0 && _frames_done + 1 == _options.frames)
        _renderer->capture_next_frame();
    frame(delta);
    if (_options.frames > 0 && _frames_done >= _options.frames) return false;
    if (_tree->quit_requested() || engine::os::quit_requested()) return false;
    if (engine::window::close_requested() && engine::window::quit_on_close()) return false;
    return true;
}

} // namespace vandor
