// The window backend on SDL's dummy video driver (the tests' environment): the same frame as
// headless, presented, with vsync following the window's presentation mode.

#include "engine/core/scene_tree.hpp"
#include "engine/platform/window.hpp"
#include "engine/render/color_rect_2d.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/viewport.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

using namespace engine;

TEST(WindowBackend, DrawsPresentsAndFollowsThePresentMode) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no video driver: " << SDL_GetError();
    reset_viewport();
    window::reset();
    SDL_Window* win = SDL_CreateWindow("test", 0, 0, 64, 48, SDL_WINDOW_HIDDEN);
    ASSERT_NE(win, nullptr) << SDL_GetError();
    window::attach(win);
    {
        auto r = Renderer::create_window_backend(win);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->kind(), BackendKind::Window);
        EXPECT_EQ(r->output_size(), Vec2(64, 48));

        SceneTree tree;
        tree.set_current_scene(std::make_unique<Node>("S"));
        auto* rect = tree.current_scene()->add<ColorRect2D>("R");
        rect->set_position({ 8, 8 });
        rect->set_size({ 16, 16 });
        rect->set_color(Color(0, 1, 0));
        r->set_clear_color(Color(0, 0, 1));
        r->draw_frame(tree);
        EXPECT_EQ(viewport().pixel_size(), Vec2(64, 48));
        EXPECT_EQ(r->stats().batches, 1u);

        // Switching the mode reaches the renderer through the window's hook (no crash, no error).
        window::set_present_mode(window::PresentMode::Off);
        window::set_present_mode(window::PresentMode::Mailbox);
        r->capture_next_frame();
        r->draw_frame(tree);
        Image img = r->read_pixels();
        ASSERT_FALSE(img.empty());
        EXPECT_EQ(img.get_pixel_rgba8(16, 16), 0x00FF00FFu);
        EXPECT_EQ(img.get_pixel_rgba8(40, 40), 0x0000FFFFu);
        // A later frame replaces the captured one.
        rect->set_color(Color(1, 0, 0));
        r->draw_frame(tree);
        EXPECT_EQ(r->read_pixels().get_pixel_rgba8(16, 16), 0xFF0000FFu);
    }
    window::attach(nullptr);
    window::reset();
    SDL_DestroyWindow(win);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
