// Style boxes as they come out of the headless renderer, pixel by pixel at known places.

#include "engine/render/renderer.hpp"
#include "engine/ui/nine_patch_rect.hpp"
#include "engine/ui/panel.hpp"
#include "ui_test_kit.hpp"

using namespace engine;

namespace {

// Viewport and renderer are both 64 by 64, so a control's coordinates are also the pixel
// coordinates read back from the image.
struct StyleBoxTest : ui_test::UiFixture {
    StyleBoxTest() {
        viewport().set_size({ 64, 64 });
        renderer = Renderer::create_headless(64, 64);
        renderer->set_clear_color(Color::black());
    }
    // Call it after the controls are set up: the frame lays them out, the renderer draws that
    // state, and the pixels are read last.
    Image shot() {
        frame();
        renderer->draw_frame(tree);
        return renderer->read_pixels();
    }
    // Colours are packed as 0xRRGGBBAA. The shifts 24, 16 and 8 pick red, green and blue; alpha is
    // not compared. A difference of up to 12 out of 255 per channel is accepted.
    static void near(uint32_t got, uint32_t want, const char* where) {
        for (int shift : { 24, 16, 8 })
            EXPECT_NEAR(int((got >> shift) & 0xFF), int((want >> shift) & 0xFF), 12)
                << where << std::hex << " got 0x" << got << " want 0x" << want;
    }
    std::unique_ptr<Renderer> renderer;
};

TEST_F(StyleBoxTest, FlatBoxHasRoundCornersBorderAndGlow) {
    ASSERT_NE(renderer, nullptr);
    auto style = std::make_shared<StyleBoxFlat>();
    style->bg_color = Color { 1, 0, 0, 1 };
    style->set_border_width_all(2);
    style->border_color = Color { 0, 0, 1, 1 };
    style->set_corner_radius_all(8);
    style->shadow_color = Color { 0, 1, 0, 1 };
    style->shadow_size = 6;
    auto* p = add<Panel>();
    p->add_theme_stylebox_override("panel", style);
    // The box covers 16 to 47 on both axes, so row 16 and column 16 lie in the 2 px border, and
    // row 50 is just below the box, within the 6 px glow. Row 62 is well past it.
    p->set_rect({ 16, 16, 32, 32 });
    Image img = shot();
    near(img.get_pixel_rgba8(32, 32), 0xFF0000FF, "centre");
    near(img.get_pixel_rgba8(32, 16), 0x0000FFFF, "top border");
    near(img.get_pixel_rgba8(16, 32), 0x0000FFFF, "left border");
    EXPECT_LT((img.get_pixel_rgba8(16, 16) >> 24) & 0xFF, 40u) << "the rounded corner is not filled";
    uint32_t glow = img.get_pixel_rgba8(32, 50);
    EXPECT_GT((glow >> 16) & 0xFF, 40u) << "green glow just below the box";
    near(img.get_pixel_rgba8(32, 62), 0x000000FF, "beyond the glow");
    near(img.get_pixel_rgba8(2, 2), 0x000000FF, "far away");
}

TEST_F(StyleBoxTest, SquareBoxWithPerSideBorders) {
    auto style = std::make_shared<StyleBoxFlat>();
    style->bg_color = Color { 1, 1, 1, 1 };
    // The second number is the top side: green is expected at y = 11, inside rows 10 to 13, while
    // the left edge at x = 10 must already show the white fill.
    style->border_width = { 0, 4, 0, 0 };
    style->border_color = Color { 0, 1, 0, 1 };
    auto* p = add<Panel>();
    p->add_theme_stylebox_override("panel", style);
    p->set_rect({ 10, 10, 40, 40 });
    Image img = shot();
    near(img.get_pixel_rgba8(30, 11), 0x00FF00FF, "top border");
    near(img.get_pixel_rgba8(10, 30), 0xFFFFFFFF, "no left border");
    near(img.get_pixel_rgba8(30, 30), 0xFFFFFFFF, "fill");
}

TEST_F(StyleBoxTest, NinePatchKeepsCornersAndStretchesTheMiddle) {
    Image src(6, 6, Color { 0, 0, 1, 1 });
    // Yellow fills only the middle 2 by 2 pixels. With a patch margin of 2 the blue ring becomes
    // the corners and edges, and the yellow alone becomes the centre.
    src.fill_rect(2, 2, 2, 2, Color { 1, 1, 0, 1 });
    auto* np = add<NinePatchRect>();
    np->set_texture(texture_from_image(src));
    np->set_patch_margin_all(2);
    // At 40 px wide, the edges keep 2 px each and the middle stretches from 2 to 36. So x = 11 is
    // still blue, x = 13 is yellow, and y = 48 falls in the bottom edge.
    np->set_rect({ 10, 10, 40, 40 });
    Image img = shot();
    near(img.get_pixel_rgba8(11, 30), 0x0000FFFF, "left edge keeps its 2 pixels");
    near(img.get_pixel_rgba8(13, 30), 0xFFFF00FF, "the middle stretches");
    near(img.get_pixel_rgba8(30, 48), 0x0000FFFF, "bottom edge");
    near(img.get_pixel_rgba8(30, 30), 0xFFFF00FF, "centre");
}

TEST_F(StyleBoxTest, TextureStyleDrawsInAPanel) {
    // One flat colour, so the test shows that the texture fills the panel and stays inside it, not
    // how its margins are cut.
    Image src(4, 4, Color { 1, 0, 1, 1 });
    auto style = std::make_shared<StyleBoxTexture>();
    style->texture = texture_from_image(src);
    style->texture_margin = { 1, 1, 1, 1 };
    auto* p = add<Panel>();
    p->add_theme_stylebox_override("panel", style);
    p->set_rect({ 20, 20, 20, 20 });
    Image img = shot();
    near(img.get_pixel_rgba8(30, 30), 0xFF00FFFF, "texture fill");
    near(img.get_pixel_rgba8(10, 10), 0x000000FF, "outside");
}

TEST_F(StyleBoxTest, BadNumbersDrawNothingWrong) {
    auto style = std::make_shared<StyleBoxFlat>();
    style->bg_color = Color { 1, 0, 0, 1 };
    // NaN makes ordinary comparisons false, so a simple limit check can let it through. It must
    // not spoil the fill.
    style->set_corner_radius_all(std::numeric_limits<float>::quiet_NaN());
    style->shadow_color = Color { 0, 1, 0, 1 };
    // A huge shadow reaches over the whole picture but belongs behind the box, so the centre must
    // still be red and not green.
    style->shadow_size = 1e9f;
    style->set_border_width_all(-5);
    auto* p = add<Panel>();
    p->add_theme_stylebox_override("panel", style);
    p->set_rect({ 16, 16, 32, 32 });
    Image img = shot();
    near(img.get_pixel_rgba8(32, 32), 0xFF0000FF, "centre still filled");
}

} // namespace
