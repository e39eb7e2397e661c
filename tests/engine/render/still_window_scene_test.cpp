// A window showing a still picture is not drawn again until the picture changes or the window
// asks for it (uncovered), on SDL's dummy video driver.

#include "engine/core/scene_tree.hpp"
#include "engine/platform/window.hpp"
#include "engine/render/color_rect_2d.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/viewport.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

using namespace engine;

// Reads stats().presented after every draw_frame to tell whether the window got a new picture or
// kept the old one. One rectangle goes through the cases in turn: first frame, unchanged, moved,
// unchanged, recoloured, redraw asked for, capture. Each expectation rests on the frame drawn just
// before it, so a step can't be moved or dropped on its own.
TEST(StillWindow, TheSamePictureIsPresentedOnce) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no video driver: " << SDL_GetError();
    reset_viewport();
    window::reset();
    SDL_Window* win = SDL_CreateWindow("still", 0, 0, 64, 48, SDL_WINDOW_HIDDEN);
    ASSERT_NE(win, nullptr) << SDL_GetError();
    window::attach(win);
    {
        // Lives in an inner scope so the renderer is gone before the window it draws to is
        // destroyed.
        auto r = Renderer::create_window_backend(win);
        ASSERT_NE(r, nullptr);
        SceneTree tree;
        auto* rect = tree.root().add<ColorRect2D>("R");
        rect->set_size({ 16, 16 });
        r->draw_frame(tree);
        EXPECT_TRUE(r->stats().presented);
        r->draw_frame(tree);
        EXPECT_FALSE(r->stats().presented);
        rect->set_position({ 1, 0 }); // moved
        r->draw_frame(tree);
        EXPECT_TRUE(r->stats().presented);
        r->draw_frame(tree);
        EXPECT_FALSE(r->stats().presented);
        rect->set_color(Color(1, 0, 0)); // recoloured
        r->draw_frame(tree);
        EXPECT_TRUE(r->stats().presented);
        // The scene is the same as in the frame before, so only this request can make the next one
        // present.
        r->redraw_next_frame(); // uncovered
        r->draw_frame(tree);
        EXPECT_TRUE(r->stats().presented);
        r->capture_next_frame(); // a capture always draws
        r->draw_frame(tree);
        EXPECT_TRUE(r->stats().presented);
        EXPECT_EQ(r->read_pixels().get_pixel_rgba8(8, 8), 0xFF0000FFu);
    }
    window::attach(nullptr);
    window::reset();
    SDL_DestroyWindow(win);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
