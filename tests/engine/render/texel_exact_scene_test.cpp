// Textures drawn at their own size reach the screen texel for texel on the software renderer,
// whatever their width (SDL turns coordinates back into texels by truncating, so a coordinate a
// rounding step short of an edge stretched the picture by one texel).

#include "engine/core/scene_tree.hpp"
#include "engine/render/canvas.hpp"
#include "engine/render/node_2d.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/texture_atlas.hpp"
#include "engine/render/viewport.hpp"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// 8 x 4 texels, each its own opaque colour, so a texel shifted or stretched by one shows.
Image texel_colours() {
    Image img(8, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            img.fill_rect(x, y, 1, 1, Color(float(x + 1) / 8.0f, float(y + 1) / 4.0f, 0.5f));
    return img;
}

} // namespace

TEST(TexelExact, StripesOfEveryWidthArriveUnstretched) {
    reset_viewport();
    auto renderer = Renderer::create_headless(400, 40);
    ASSERT_NE(renderer, nullptr);
    for (int w = 30; w < 330; w += 1) {
        // Stripes one texel wide: any stretch or shift shows at once.
        Image img(w, 4);
        for (int x = 0; x < w; ++x)
            img.fill_rect(x, 0, 1, 4, x % 2 ? Color::white() : Color(1, 0, 0));
        // A region of a sheet too: a frame of a 9-column sheet.
        Image sheet(w * 9, 4);
        sheet.blit(img, w * 4, 0);
        auto tex = texture_from_image(img);
        auto sheet_tex = texture_from_image(sheet);
        for (TextureFilter f : { TextureFilter::Nearest, TextureFilter::Linear }) {
            tex->set_filter(f);
            sheet_tex->set_filter(f);
            SceneTree tree;
            auto* n = tree.root().add<Node2D>("N");
            n->on_draw = [&](Canvas& c) {
                c.draw_texture(tex, { 7, 5 });
                c.draw_texture_region(sheet_tex, { { 7, 20 }, { float(w), 4 } },
                                      { { float(w * 4), 0 }, { float(w), 4 } });
            };
            renderer->draw_frame(tree);
            const Image out = renderer->read_pixels();
            int wrong = 0;
            for (int x = 0; x < w; ++x) {
                wrong += out.get_pixel_rgba8(7 + x, 6) != img.get_pixel_rgba8(x, 1);
                wrong += out.get_pixel_rgba8(7 + x, 21) != img.get_pixel_rgba8(x, 1);
            }
            ASSERT_EQ(wrong, 0) << "width " << w << (f == TextureFilter::Linear ? " linear" : " nearest");
        }
    }
}

// A texture zoomed in until it is hundreds of thousands of pixels across (a map at its closest),
// drawn partly on screen: each texel shows where it falls, exactly as at a zoom the screen holds.
TEST(TexelExact, ATextureZoomedFarPastTheScreenShowsItsTexelsWhereTheyFall) {
    reset_viewport();
    auto renderer = Renderer::create_headless(400, 40);
    ASSERT_NE(renderer, nullptr);
    renderer->set_clear_color(Color::black());
    const Image img = texel_colours();
    auto tex = texture_from_image(img);
    tex->set_filter(TextureFilter::Nearest);
    struct Case {
        float k; // screen pixels per texel
        Vec2 at; // where texel (3, 1) begins on screen
        bool flip;
    };
    const Case cases[] = {
        { 50, { 150, 10 }, false },      // the whole texture near the screen
        { 20000, { 150, 10 }, false },   // far past it on every side
        { 300000, { 150, -25 }, false }, // hundreds of thousands, a texel edge on screen
        { 300000, { 150, 10 }, true },   // mirrored
        { 1048576, { 399, 39 }, false }  // a texel corner at the last pixel
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "k " << c.k << (c.flip ? " flipped" : ""));
        const Vec2 origin = c.at - Vec2 { 3 * c.k, 1 * c.k };
        SceneTree tree;
        auto* n = tree.root().add<Node2D>("N");
        n->on_draw = [&](Canvas& cv) {
            cv.draw_texture_region(tex, { origin, { 8 * c.k, 4 * c.k } }, { {}, { 8, 4 } }, Color::white(),
                                   c.flip);
        };
        renderer->draw_frame(tree);
        const Image out = renderer->read_pixels();
        ASSERT_EQ(out.width(), 400);
        int wrong = 0, shown = 0;
        for (int y = 0; y < 40; y += 3)
            for (int x = 0; x < 400; ++x) {
                const int tx = int(std::floor((float(x) + 0.5f - origin.x) / c.k));
                const int ty = int(std::floor((float(y) + 0.5f - origin.y) / c.k));
                if (tx < 0 || tx >= 8 || ty < 0 || ty >= 4) continue;
                ++shown;
                wrong += out.get_pixel_rgba8(x, y) != img.get_pixel_rgba8(c.flip ? 7 - tx : tx, ty);
            }
        EXPECT_GT(shown, 0);
        EXPECT_EQ(wrong, 0);
    }
}

// A rectangle reaching far past the screen is cut to it, in parts where its texels need it; the
// parts are drawn where the rectangle was, beneath what the same batch draws after it: a flat
// backdrop beneath a sprite of an atlas page (as a map's backdrop lies beneath its tiles zoomed
// out), a texture zoomed far in beneath a copy of it at its own size.
TEST(TexelExact, ARectangleCutToTheScreenStaysBeneathWhatIsDrawnAfterIt) {
    reset_viewport();
    auto renderer = Renderer::create_headless(400, 40);
    ASSERT_NE(renderer, nullptr);
    renderer->set_clear_color(Color::black());
    const Image img = texel_colours();
    auto tex = texture_from_image(img);
    auto sprite = texture_from_image(img);
    TextureAtlas::pack(sprite);
    ASSERT_NE(sprite->atlas_page(), nullptr);
    const Color backdrop { 1, 0, 0 };
    struct Case {
        const char* name;
        TextureRef drawn_after; // at its own size, on both sides of where the big one is cut
    };
    const Case cases[] = { { "flat backdrop, sprite of a page", sprite }, { "zoomed texture, itself", tex } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool flat = c.drawn_after == sprite;
        SceneTree tree;
        auto* n = tree.root().add<Node2D>("N");
        n->on_draw = [&](Canvas& cv) {
            if (flat) // the page's white block spans 16 texels: one ends at x = 150 on screen
                cv.draw_rect({ { 150 - 8 * 6250, -50000 }, { 100000, 100000 } }, backdrop);
            else // texel 3 begins at x = 150
                cv.draw_texture_region(tex, { { 150 - 3 * 300000, 10 - 300000 }, { 8 * 300000, 4 * 300000 } },
                                       { {}, { 8, 4 } });
            for (float x : { 60.0f, 260.0f })
                cv.draw_texture_region(c.drawn_after, { { x, 20 }, { 8, 4 } }, { {}, { 8, 4 } });
        };
        renderer->draw_frame(tree);
        EXPECT_EQ(renderer->stats().batches, 1u);
        const Image out = renderer->read_pixels();
        int wrong = 0;
        for (int x0 : { 60, 260 })
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 8; ++x)
                    wrong += out.get_pixel_rgba8(x0 + x, 20 + y) != img.get_pixel_rgba8(x, y);
        EXPECT_EQ(wrong, 0);
        if (flat) {
            EXPECT_EQ(out.get_pixel_rgba8(10, 5), backdrop.to_rgba8());
            EXPECT_EQ(out.get_pixel_rgba8(390, 35), backdrop.to_rgba8());
        }
    }
}
