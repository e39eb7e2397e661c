// Textures drawn at their own size reach the screen texel for texel on the software renderer,
// whatever their width (SDL turns coordinates back into texels by truncating, so a coordinate a
// rounding step short of an edge stretched the picture by one texel).

#include "engine/core/scene_tree.hpp"
#include "engine/render/canvas.hpp"
#include "engine/render/node_2d.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/viewport.hpp"

#include <gtest/gtest.h>

using namespace engine;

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
                c.draw_texture_region(sheet_tex, { { 7, 20 }, { float(w), 4 } }, { { float(w * 4), 0 }, { float(w), 4 } });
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
