// Headless frames: a scene rendered off screen through the same SDL_Renderer path as the window,
// saved as PNG, and checked pixel by pixel at known places.

#include "engine/core/scene_tree.hpp"
#include "engine/core/tween.hpp"
#include "engine/render/camera_2d.hpp"
#include "engine/render/canvas.hpp"
#include "engine/render/canvas_layer.hpp"
#include "engine/render/color_rect_2d.hpp"
#include "engine/render/label_2d.hpp"
#include "engine/render/line_2d.hpp"
#include "engine/render/node_2d.hpp"
#include "engine/render/polygon_2d.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/sprite_2d.hpp"
#include "engine/render/tile_map_layer.hpp"
#include "engine/render/viewport.hpp"

#include <filesystem>
#include <gtest/gtest.h>
#include <map>

using namespace engine;

namespace {

constexpr double DT = 1.0 / 60.0;

// Each test adds nodes to an empty scene, calls frame() to draw the tree and read the pixels back,
// then compares colours at coordinates worked out by hand. The renderer is declared after the
// tree, so it is destroyed first, while the nodes it has drawn still exist.
class Headless : public ::testing::Test {
protected:
    void SetUp() override {
        // The viewport is reached through a free function and outlives a single test, so it is
        // reset here before the renderer is made; otherwise a scale or size set by an earlier test
        // would shift the pixels.
        reset_viewport();
        tree.set_current_scene(std::make_unique<Node>("Scene"));
        renderer = Renderer::create_headless(160, 120);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on to use
        // a null renderer.
        ASSERT_NE(renderer, nullptr);
        renderer->set_clear_color(Color::black());
    }
    Node& scene() { return *tree.current_scene(); }
    Image frame() {
        renderer->draw_frame(tree);
        return renderer->read_pixels();
    }
    static std::string artifact(const std::string& name) {
        return (std::filesystem::path(VANDOR_ARTIFACTS_DIR) / name).string();
    }
    // Near a colour, allowing for rounding in blending.
    static void expect_pixel(const Image& img, int x, int y, uint32_t rgba) {
        // Colours are packed as 0xRRGGBBAA. The shifts 24, 16 and 8 pick out red, green and blue;
        // the alpha byte is not compared. With a tolerance of 3, an expected 0x80 accepts 0x7D to
        // 0x83.
        uint32_t got = img.get_pixel_rgba8(x, y);
        for (int shift : { 24, 16, 8 }) {
            int a = int((got >> shift) & 0xFF), b = int((rgba >> shift) & 0xFF);
            // The coordinates are streamed before std::hex, so they print in decimal and only the
            // two colours print in hexadecimal.
            EXPECT_NEAR(a, b, 3) << "at " << x << "," << y << std::hex << " got 0x" << got << " want 0x"
                                 << rgba;
        }
    }

    SceneTree tree;
    std::unique_ptr<Renderer> renderer;
};

} // namespace

TEST_F(Headless, FrameWithShapesIsSavedAsPngWithPixelsInPlace) {
    auto* rect = scene().add<ColorRect2D>("Rect");
    rect->set_position({ 10, 10 });
    rect->set_size({ 20, 20 });
    rect->set_color(Color(1, 0, 0));

    auto* tri = scene().add<Polygon2D>("Tri");
    tri->set_position({ 60, 10 });
    // The hypotenuse is the line x + y = 30 in local coordinates. Screen pixel (65,15) is local
    // (5,5), sum 10, so inside; (85,35) is local (25,25), sum 50, so outside.
    tri->set_polygon({ { 0, 0 }, { 30, 0 }, { 0, 30 } });
    tri->set_color(Color(0, 1, 0));

    // A concave L, coloured per vertex all the same, to prove the notch stays empty.
    auto* ell = scene().add<Polygon2D>("L");
    ell->set_position({ 110, 10 });
    ell->set_polygon({ { 0, 0 }, { 10, 0 }, { 10, 20 }, { 30, 20 }, { 30, 30 }, { 0, 30 } });
    // One colour is given for six vertices. The upright and the foot are both expected to be cyan,
    // so a single entry has to serve the whole polygon.
    ell->set_vertex_colors({ Color(0, 1, 1) });

    auto* line = scene().add<Line2D>("Line");
    line->set_points({ { 10, 60 }, { 70, 60 }, { 70, 100 } });
    // Width 6 is 3 px to each side of the path, so the horizontal segment covers y 57 to 63 and
    // the check at y 67 falls clear of it.
    line->set_width(6);
    line->set_default_color(Color(0, 0, 1));

    auto* disc = scene().add<Node2D>("Disc");
    disc->set_position({ 120, 80 });
    // The circle's centre is the node's own origin, which puts it at (120,80) on screen. Pixel
    // (131,91) is 11 px away on both axes, about 15.6 px from the centre and so just beyond the
    // radius of 15.
    disc->on_draw = [](Canvas& c) { c.draw_circle({}, 15, Color(1, 1, 0)); };

    Image checker(2, 2);
    checker.set_pixel_rgba8(0, 0, 0xFFFFFFFF);
    checker.set_pixel_rgba8(1, 1, 0xFFFFFFFF);
    checker.set_pixel_rgba8(1, 0, 0xFF00FFFF);
    checker.set_pixel_rgba8(0, 1, 0xFF00FFFF);
    auto* spr = scene().add<Sprite2D>("Spr");
    spr->set_texture(texture_from_image(checker));
    // With centring off, the position is the sprite's top-left corner, so block (0,0) covers x 90
    // to 100 and y 50 to 60. Centred, the sprite would start at (80,40) and the block checks below
    // would hit other blocks.
    spr->set_centered(false);
    spr->set_position({ 90, 50 });
    spr->set_scale({ 10, 10 }); // nearest: four 10x10 blocks

    Image img = frame();
    ASSERT_EQ(img.width(), 160);
    ASSERT_TRUE(renderer->save_png(artifact("headless_shapes.png")));
    EXPECT_TRUE(std::filesystem::exists(artifact("headless_shapes.png")));

    expect_pixel(img, 20, 20, 0xFF0000FF);  // rectangle
    expect_pixel(img, 5, 5, 0x000000FF);    // background
    expect_pixel(img, 32, 20, 0x000000FF);  // just right of the rectangle
    expect_pixel(img, 65, 15, 0x00FF00FF);  // inside the triangle
    expect_pixel(img, 85, 35, 0x000000FF);  // beyond its hypotenuse
    expect_pixel(img, 115, 15, 0x00FFFFFF); // upright of the L
    expect_pixel(img, 135, 35, 0x00FFFFFF); // foot of the L
    expect_pixel(img, 130, 20, 0x000000FF); // the notch
    expect_pixel(img, 40, 60, 0x0000FFFF);  // line, first segment
    expect_pixel(img, 70, 80, 0x0000FFFF);  // line, second segment
    expect_pixel(img, 70, 60, 0x0000FFFF);  // the joint
    expect_pixel(img, 40, 67, 0x000000FF);  // beyond the line's width
    expect_pixel(img, 120, 80, 0xFFFF00FF); // disc centre
    expect_pixel(img, 120, 68, 0xFFFF00FF); // inside its edge
    expect_pixel(img, 131, 91, 0x000000FF); // outside the disc's rim diagonally
    expect_pixel(img, 95, 55, 0xFFFFFFFF);  // sprite block (0,0)
    expect_pixel(img, 105, 55, 0xFF00FFFF); // sprite block (1,0)
    expect_pixel(img, 105, 65, 0xFFFFFFFF); // sprite block (1,1)
}

TEST_F(Headless, CameraZoomMagnifiesTheWorldButNotTheInterface) {
    auto* rect = scene().add<ColorRect2D>("Rect");
    rect->set_size({ 10, 10 });
    rect->set_color(Color(1, 0, 0));
    auto* cam = scene().add<Camera2D>("Cam");
    // A world point p lands at (p - 5) * 4 plus the screen centre (80,60), so the 10 px rectangle
    // spans x 60 to 100 and y 40 to 80. The checks at x 62 and x 58 stand on either side of its
    // left edge.
    cam->set_zoom({ 4, 4 });
    cam->set_position({ 5, 5 }); // centre of the rectangle at the centre of the screen
    // If the camera applied to this layer, the square would start at (60,40) and pixel (2,2) would
    // be black.
    auto* ui = scene().add<CanvasLayer>("UI");
    auto* hud = ui->add<ColorRect2D>("Hud");
    hud->set_size({ 4, 4 });
    hud->set_color(Color(0, 1, 0));
    Image img = frame();
    expect_pixel(img, 80, 60, 0xFF0000FF);
    expect_pixel(img, 80 - 18, 60 - 18, 0xFF0000FF); // 10 px at zoom 4 is 40 px wide
    expect_pixel(img, 80 - 22, 60, 0x000000FF);
    expect_pixel(img, 2, 2, 0x00FF00FF); // the interface is unscaled, at the top-left
    expect_pixel(img, 6, 6, 0x000000FF);
}

TEST_F(Headless, TweenedModulateShowsInTheNextFrame) {
    auto* rect = scene().add<ColorRect2D>("Rect");
    rect->set_size({ 160, 120 });
    rect->set_color(Color::white());
    expect_pixel(frame(), 50, 50, 0xFFFFFFFF);
    auto& tw = rect->create_tween();
    // The getter supplies the value the fade starts from and the setter receives the blended ones.
    // Only alpha changes, from 1 to 0 over 0.5 s, so after 0.25 s white is drawn at alpha 0.5 over
    // black: 255 * 0.5 is about 128, or 0x80.
    tw.tween_property<Color>([rect] { return rect->modulate(); },
                             [rect](const Color& c) { rect->set_modulate(c); }, Color(1, 1, 1, 0), 0.5);
    tree.step(0.25);
    expect_pixel(frame(), 50, 50, 0x808080FF); // half faded over black
    tree.step(0.25);
    expect_pixel(frame(), 50, 50, 0x000000FF);
}

TEST_F(Headless, ChangedImageIsUploadedAgain) {
    Image img(4, 4, Color(1, 0, 0));
    auto tex = texture_from_image(img);
    auto* spr = scene().add<Sprite2D>("S");
    spr->set_texture(tex);
    spr->set_position({ 80, 60 });
    spr->set_scale({ 10, 10 });
    expect_pixel(frame(), 80, 60, 0xFF0000FF);
    // The count covers the latest frame and is not a running total: it reads 1, then 0, then 1
    // again over the three frames.
    EXPECT_EQ(renderer->stats().uploads, 1u);
    frame();
    EXPECT_EQ(renderer->stats().uploads, 0u); // unchanged: no upload
    // fill() changes the test's own image; update() then hands the new pixels to the texture the
    // sprite already holds, so the sprite needs no new texture.
    img.fill(Color(0, 0, 1));
    tex->update(img);
    expect_pixel(frame(), 80, 60, 0x0000FFFF);
    EXPECT_EQ(renderer->stats().uploads, 1u);
}

TEST_F(Headless, TileLayerAndClippedChildren) {
    Image atlas(32, 16);
    atlas.fill_rect(0, 0, 16, 16, Color(1, 0, 0));
    atlas.fill_rect(16, 0, 16, 16, Color(0, 1, 0));
    auto ts = std::make_shared<TileSet>();
    // No tile size is set, so the default applies: 16 px, as the checks show. Cell (1,0) covers x
    // 16 to 32 and is checked at x 24; the erased cell (2,0) covers x 32 to 48 and is checked at x
    // 40.
    ts->texture = texture_from_image(atlas);
    auto* layer = scene().add<TileMapLayer>("Ground");
    layer->set_tile_set(ts);
    layer->set_cell({ 0, 0 }, 0, { 0, 0 });
    layer->set_cell({ 1, 0 }, 0, { 1, 0 });
    layer->set_cell({ 2, 0 }, 0, { 1, 0 });
    layer->erase_cell({ 2, 0 });

    // A panel that clips its children to its 20 x 20 rectangle.
    struct Clipper : Node2D {
        using Node2D::Node2D;
        // The rectangle is in the node's own coordinates. With the node at (100,50), children show
        // only in x 100 to 120 and y 50 to 70. The child is 50 px wide, so pixel (125,60) is black
        // only because of the clip.
        std::optional<Rect2> children_clip_rect() const override { return Rect2(0, 0, 20, 20); }
    };
    auto* clip = scene().add<Clipper>("Clip");
    clip->set_position({ 100, 50 });
    auto* big = clip->add<ColorRect2D>("Big");
    big->set_size({ 50, 50 });
    big->set_color(Color(0, 0, 1));

    Image img = frame();
    renderer->save_png(artifact("headless_tiles_clip.png"));
    expect_pixel(img, 8, 8, 0xFF0000FF);
    expect_pixel(img, 24, 8, 0x00FF00FF);
    expect_pixel(img, 40, 8, 0x000000FF); // erased
    expect_pixel(img, 110, 60, 0x0000FFFF);
    expect_pixel(img, 125, 60, 0x000000FF); // clipped away
}

TEST_F(Headless, LabelDrawsTextWithOutlineAroundIt) {
    auto* label = scene().add<Label2D>("L");
    label->set_text("MMMM");
    label->set_font_size(24);
    label->set_color(Color(1, 1, 1));
    label->set_outline_size(3);
    label->set_outline_color(Color(1, 0, 0));
    label->set_position({ 80, 60 });
    Image img = frame();
    renderer->save_png(artifact("headless_label.png"));
    // This rectangle is relative to the label, so the node's position (80,60) is added below
    // before screen pixels are tested against it.
    const Rect2 r = label->get_rect();
    int white = 0, red = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            uint32_t p = img.get_pixel_rgba8(x, y);
            bool inside = Rect2(r.position + Vec2(80, 60), r.size).grow(4).has_point({ float(x), float(y) });
            // White needs all three colour channels above 200, while red needs high red with green
            // below 50. Blended edge pixels between fill and outline may count as neither, which
            // keeps smoothing out of both totals.
            const bool whitish = (p >> 24) > 200 && ((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) > 200;
            if (whitish) {
                ++white;
                EXPECT_TRUE(inside) << x << "," << y;
            }
            if ((p >> 24) > 200 && ((p >> 16) & 0xFF) < 50) ++red;
        }
    EXPECT_GT(white, 40);
    EXPECT_GT(red, 40);
    // Unchanged text: the next frame reuses the cached text.
    const size_t cached = text_cache_size();
    frame();
    EXPECT_EQ(text_cache_size(), cached);
}

TEST_F(Headless, TranslucentPolylineIsBlendedOnceEverywhere) {
    auto* line = scene().add<Line2D>("Zigzag");
    line->set_points({ { 15, 20 }, { 50, 90 }, { 85, 25 }, { 120, 95 }, { 145, 40 } });
    line->set_width(10);
    line->set_default_color(Color(1, 1, 1, 0.5f));
    Image img = frame();
    renderer->save_png(artifact("headless_zigzag.png"));
    int covered = 0, doubled = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            // Half-transparent white over black gives about 128. A second blend on the same pixel
            // would give about 191, so 100 separates covered pixels from background and 150
            // separates doubled pixels from single ones.
            const int v = int(img.get_pixel_rgba8(x, y) >> 24);
            if (v > 100) ++covered;
            if (v > 150) ++doubled;
        }
    EXPECT_GT(covered, 2500); // four bands about 75 long and 10 wide
    EXPECT_EQ(doubled, 0);
}

TEST_F(Headless, TranslucentFlatPolylineIsBlendedOnceAndEndsAtItsPoints) {
    auto* line = scene().add<Line2D>("FlatZigzag");
    line->set_points({ { 15, 20 }, { 50, 90 }, { 85, 25 }, { 120, 95 }, { 145, 40 } });
    line->set_width(10);
    line->set_line_style(LineStyle::Flat);
    line->set_default_color(Color(1, 1, 1, 0.5f));
    Image img = frame();
    renderer->save_png(artifact("headless_zigzag_flat.png"));
    // Every covered pixel at half white, none at more: the bends blend once. (The round line's
    // test counts the same way.)
    std::map<int, int> levels;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            ++levels[int(img.get_pixel_rgba8(x, y) >> 24) / 50];
    EXPECT_GT(levels[2], 2500);
    EXPECT_EQ(levels[3] + levels[4] + levels[5], 0);
    // The pixel is (-2,-4) from the first point, about 4.5 px away and so within the half width of
    // 5, but it lies behind the start of the first segment. A round cap would paint it; a flat end
    // must not.
    EXPECT_EQ(img.get_pixel_rgba8(13, 16) >> 24, 0u) << "inside a round cap, behind a flat end";
}

TEST_F(Headless, TextureMadeAndDroppedDuringDrawStillShows) {
    auto* n = scene().add<Node2D>("Temp");
    n->on_draw = [](Canvas& c) {
        // The local reference ends with the callback, so the drawing code has to keep the texture
        // alive until the frame is submitted.
        TextureRef t = texture_from_image(Image(4, 4, Color(1, 0, 1)));
        c.draw_texture_rect(t, { 10, 10, 20, 20 });
    }; // the only reference is gone before the frame is submitted
    expect_pixel(frame(), 20, 20, 0xFF00FFFF);
}

TEST_F(Headless, QuadsThatMeetAtAFractionalEdgeLeaveNoGap) {
    // A scaled nine-patch puts its pieces' edges between pixels; the pieces must still join.
    auto* n = scene().add<Node2D>("Pieces");
    // The shared edge at x 31.2 crosses pixel 31, which must come out at full colour and not as a
    // blend with the background. Plain rectangles and textured ones are both tried, since each
    // kind is drawn by its own call.
    n->on_draw = [](Canvas& c) {
        c.draw_rect({ 10.9f, 10, 20.3f, 20 }, Color(1, 1, 1)); // ends at 31.2
        c.draw_rect({ 31.2f, 10, 20.0f, 20 }, Color(1, 1, 1));
        TextureRef t = texture_from_image(Image(4, 4, Color(1, 0, 1)));
        c.draw_texture_rect(t, { 10.9f, 40, 20.3f, 20 });
        c.draw_texture_rect(t, { 31.2f, 40, 20.0f, 20 });
    };
    const Image img = frame();
    // The range stays inside the outer edges at 10.9 and 51.2, where partial coverage could be
    // legitimate, and still crosses the join.
    for (int x = 12; x <= 50; ++x) {
        expect_pixel(img, x, 20, 0xFFFFFFFF);
        expect_pixel(img, x, 50, 0xFF00FFFF);
    }
}
