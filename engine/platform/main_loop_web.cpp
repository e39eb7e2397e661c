#include "engine/core/log.hpp"
#include "engine/platform/main_loop.hpp"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

namespace engine::main_loop {
namespace {

// While the tab is hidden the browser draws no frames; a timer then keeps the game (and its
// connection) going, as often as the browser lets it.
constexpr int HIDDEN_FRAME_MS = 100;

struct Loop {
    Frame frame;
    Settings settings;
    double last_ms { 0 };
};

Loop& loop() {
    static Loop l;
    return l;
}

void tick(void*) {
    Loop& l = loop();
    const double now = emscripten_get_now();
    const double delta = frame_delta(l.last_ms > 0 ? (now - l.last_ms) / 1000.0 : 0.0, l.settings.fixed_step);
    l.last_ms = now;
    if (!l.frame(delta)) {
        emscripten_cancel_main_loop();
        log::print("main loop: stopped");
    }
}

// The timing in force while visible (the renderer's vsync setting chooses it), put back when the
// tab shows again.
struct Timing {
    int mode { EM_TIMING_RAF };
    int value { 1 };
    bool saved { false };
};

EM_BOOL on_visibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    static Timing visible;
    if (e->hidden) {
        if (!visible.saved) emscripten_get_main_loop_timing(&visible.mode, &visible.value);
        visible.saved = true;
        emscripten_set_main_loop_timing(EM_TIMING_SETTIMEOUT, HIDDEN_FRAME_MS);
    } else if (visible.saved) {
        emscripten_set_main_loop_timing(visible.mode, visible.value);
        visible.saved = false;
    }
    return EM_FALSE;
}

} // namespace

void run(Frame frame, Settings settings) {
    Loop& l = loop();
    l.frame = std::move(frame);
    l.settings = settings;
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, on_visibility);
    // Does not return: the page calls tick from now on, and main()'s frame stays as it is.
    emscripten_set_main_loop_arg(tick, nullptr, 0, EM_TRUE);
}

} // namespace engine::main_loop
