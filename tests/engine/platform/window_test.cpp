/*
 * Checks the window settings, their hooks and the handling of close requests, mostly with no
 * window attached and finally on a real SDL window. Settings are kept even without a window, and
 * they are shared by the whole process, so the fixture resets them around each test. A close
 * request is noted and passed to the hook in either case, and reaches the quit request in os only
 * if quit-on-close is set.
 */
#include "engine/platform/os.hpp"
#include "engine/platform/window.hpp"

#include <SDL.h>
#include <cstdlib>
#include <gtest/gtest.h>

namespace window = engine::window;
using window::PresentMode;

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        window::reset();
        // The quit flag belongs to os and not to the window module, so it is cleared separately; a
        // close request in one test would otherwise be seen by the next.
        engine::os::clear_quit_request();
    }
    void TearDown() override {
        window::reset();
        engine::os::clear_quit_request();
    }
};

TEST_F(WindowTest, HeadlessRecordsEverySetting) {
    EXPECT_EQ(window::handle(), nullptr);
    window::set_fullscreen(true);
    EXPECT_TRUE(window::fullscreen());
    window::set_content_scale(1.25f);
    EXPECT_FLOAT_EQ(window::content_scale(), 1.25f);
    window::set_size(800, 600);
    EXPECT_EQ(window::width(), 800);
    EXPECT_EQ(window::height(), 600);
}

TEST_F(WindowTest, PresentModesMapToVsyncAndReachTheRenderer) {
    // Numbers outside 0 to 3 go to the nearest end: -1 gives Off and 9 gives Mailbox.
    const std::pair<int, PresentMode> table[] = {
        { -1, PresentMode::Off },     { 0, PresentMode::Off },     { 1, PresentMode::On },
        { 2, PresentMode::Adaptive }, { 3, PresentMode::Mailbox }, { 9, PresentMode::Mailbox },
    };
    for (const auto& [n, mode] : table)
        EXPECT_EQ(window::present_mode_from_int(n), mode) << n;
    EXPECT_FALSE(window::vsync_for(PresentMode::Off));
    EXPECT_TRUE(window::vsync_for(PresentMode::On));
    EXPECT_TRUE(window::vsync_for(PresentMode::Mailbox));

    std::vector<PresentMode> seen;
    // Registering calls the hook at once, so the first entry is Mailbox, the mode in force after
    // the reset.
    window::set_present_hook([&](PresentMode m) { seen.push_back(m); });
    window::set_present_mode(PresentMode::Off);
    window::set_present_mode(PresentMode::Adaptive);
    // The hook learns the mode in force when it registers, then every change.
    EXPECT_EQ(seen,
              (std::vector<PresentMode> { PresentMode::Mailbox, PresentMode::Off, PresentMode::Adaptive }));
    EXPECT_EQ(window::present_mode(), PresentMode::Adaptive);
}

TEST_F(WindowTest, ContentScaleRefusesNonsense) {
    // Starts at a value that no row expects, so a hook that is never called fails on the first
    // row.
    float reported = 0;
    window::set_content_scale_hook([&](float s) { reported = s; });
    // Zero, negative, infinite and NaN scales fall back to 1, while a finite one that is too large
    // is cut to 4: 50 becomes 4, but INFINITY becomes 1.
    const std::pair<float, float> table[] = {
        { 1.5f, 1.5f }, { 3.0f, 3.0f },     { 0.0f, 1.0f },  { -2.0f, 1.0f },
        { NAN, 1.0f },  { INFINITY, 1.0f }, { 50.0f, 4.0f },
    };
    for (const auto& [in, out] : table) {
        window::set_content_scale(in);
        EXPECT_FLOAT_EQ(window::content_scale(), out) << in;
        EXPECT_FLOAT_EQ(reported, out) << in;
    }
}

TEST_F(WindowTest, CloseRequestQuitsOnlyWhenQuitOnClose) {
    int hooked = 0;
    window::set_close_hook([&] { ++hooked; });

    window::set_quit_on_close(false);
    window::handle_close_request();
    EXPECT_TRUE(window::close_requested());
    EXPECT_EQ(hooked, 1);
    EXPECT_FALSE(engine::os::quit_requested());

    window::clear_close_request();
    EXPECT_FALSE(window::close_requested());
    window::set_quit_on_close(true);
    window::handle_close_request();
    EXPECT_EQ(hooked, 2);
    EXPECT_TRUE(engine::os::quit_requested());
}

TEST_F(WindowTest, DrivesARealSdlWindow) {
    // The last argument 0 keeps a driver that is already chosen. This has to come before the video
    // start below, which is when SDL reads the variable.
    setenv("SDL_VIDEODRIVER", "dummy", 0); // as under ctest, when run by hand
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* w = SDL_CreateWindow("t", 0, 0, 320, 200, SDL_WINDOW_HIDDEN);
    ASSERT_NE(w, nullptr) << SDL_GetError();
    window::attach(w);
    // Nothing has called set_size, so the width was taken from the window when it was attached.
    EXPECT_EQ(window::width(), 320);
    window::set_fullscreen(true);
    EXPECT_TRUE(SDL_GetWindowFlags(w) & SDL_WINDOW_FULLSCREEN_DESKTOP);
    window::set_fullscreen(false);
    // The desktop fullscreen flag contains this bit, so its absence rules out both kinds of
    // fullscreen.
    EXPECT_FALSE(SDL_GetWindowFlags(w) & SDL_WINDOW_FULLSCREEN);
    // Detached before the window is destroyed, so the module does not keep a dangling pointer for
    // the reset in TearDown.
    window::attach(nullptr);
    SDL_DestroyWindow(w);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
