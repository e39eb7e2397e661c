// Headless frames of the settings window, one per tab and one during a key capture, written as
// PNG for people to look at, and checked for being drawn where the window stands.
#include "client/scenes/ui/window_scene_fixture.hpp"
#include "client/scenes/ui/windows/settings_window.hpp"
#include "engine/render/color_rect_2d.hpp"
#include "engine/render/renderer.hpp"
#include "engine/ui/tab_bar.hpp"
#include "engine/ui/tab_container.hpp"

#include <filesystem>
#include <set>

namespace vandor {
namespace {

using settings_ui_test::WindowScene;

class SettingsWindowShots : public WindowScene {
protected:
    void SetUp() override {
        WindowScene::SetUp();
        renderer = engine::Renderer::create_headless(800, 600);
        ASSERT_NE(renderer, nullptr);
        renderer->set_clear_color(engine::Color(0.16f, 0.22f, 0.30f));
        std::filesystem::create_directories(VANDOR_ARTIFACTS_DIR);
    }
    // Renders, saves and checks that the window's area holds a real picture: many colours,
    // and none of the backdrop left inside it.
    void shoot(const SettingsWindow* w, const std::string& name) {
        frame();
        renderer->draw_frame(*tree);
        const auto path = std::filesystem::path(VANDOR_ARTIFACTS_DIR) / name;
        ASSERT_TRUE(renderer->save_png(path.string()));
        EXPECT_GT(std::filesystem::file_size(path), 1000u);

        engine::Image img = renderer->read_pixels();
        const engine::Rect2 r = w->global_rect();
        const uint32_t backdrop = img.get_pixel_rgba8(5, 5);
        std::set<uint32_t> colours;
        int backdrop_inside = 0;
        for (int y = int(r.position.y) + 2; y < int(r.end().y) - 2; y += 3)
            for (int x = int(r.position.x) + 2; x < int(r.end().x) - 2; x += 3) {
                const uint32_t p = img.get_pixel_rgba8(x, y);
                colours.insert(p);
                if (p == backdrop) ++backdrop_inside;
            }
        EXPECT_GT(colours.size(), 20u) << name << ": the window looks empty";
        EXPECT_EQ(backdrop_inside, 0) << name << ": the window is not drawn over the backdrop";
    }
    void show_tab(SettingsWindow* w, int index) {
        engine::TabBar* bar = all<engine::TabContainer>(w).at(0)->tab_bar();
        click_at(at(bar, bar->tab_rect(index).center()));
        ASSERT_EQ(bar->current_tab(), index);
    }

    std::unique_ptr<engine::Renderer> renderer;
};

TEST_F(SettingsWindowShots, EachTabAndAKeyCaptureAreDrawn) {
    auto* w = screen->add<SettingsWindow>();
    w->popup_centered();
    const char* files[] = { "settings_window_atalhos.png", "settings_window_video.png",
                            "settings_window_audio.png", "settings_window_interface.png" };
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(files[i]);
        show_tab(w, i);
        shoot(w, files[i]);
    }
    show_tab(w, 0);
    reveal(button("U", w)); // the last rows, scrolled to with the wheel
    shoot(w, "settings_window_atalhos_end.png");
    reveal(button("Space", w));
    click(button("Space", w));
    ASSERT_NE(button("Pressione uma tecla...", w), nullptr);
    shoot(w, "settings_window_capture.png");
}

} // namespace
} // namespace vandor
