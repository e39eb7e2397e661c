// The glyph atlas: text that overflows its page still draws, and the atlas starts afresh
// between frames, after which the same text draws again from the new page.

#include "engine/core/scene_tree.hpp"
#include "engine/platform/files.hpp"
#include "engine/render/canvas.hpp"
#include "engine/render/node_2d.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/texture_atlas.hpp"
#include "engine/render/viewport.hpp"

#include <filesystem>
#include <gtest/gtest.h>

using namespace engine;

TEST(GlyphAtlas, OverflowDrawsThenStartsAfreshBetweenFrames) {
    files::init(
        { VANDOR_SOURCE_DIR, (std::filesystem::temp_directory_path() / "vandor_glyph_atlas").string() });
    reset_viewport();
    shutdown_fonts();
    const Font& big = Font::get(256);
    const Font& bold = Font::get(256, FontStyle::Bold);
    ASSERT_TRUE(big.valid());
    // Enough large glyphs to fill more than a page: letters in both cases, digits and accents.
    std::vector<std::string> lines;
    const char* rows[] = { "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "abcdefghijklmnopqrstuvwxyz", "0123456789!?#%&@$",
                           "ÁÉÍÓÚÂÊÔÃÕÇáéíóúâêôãõç", "àèìòùäëïöüñÑ¿¡«»§¶" };
    for (const char* r : rows)
        lines.emplace_back(r);
    SceneTree tree;
    auto* n = tree.root().add<Node2D>("Text");
    n->on_draw = [&](Canvas& c) {
        float y = 0;
        for (const Font* f : { &big, &bold })
            for (const auto& l : lines) {
                c.draw_string(*f, { 0, y }, l);
                y += 20; // overlapping rows: only the drawing matters here
            }
    };
    auto r = Renderer::create_null(8192, 1024);
    r->draw_frame(tree);
    const size_t quads = r->stats().vertices / 4;
    EXPECT_GE(quads, 120u); // every row drew, glyph by glyph or as a whole line
    EXPECT_GT(glyph_atlas_pages(), 1u) << "the test text should overflow a page";
    r->draw_frame(tree); // emptied first, refilled by this frame
    EXPECT_GE(r->stats().vertices / 4, 120u);
    EXPECT_LE(glyph_atlas_pages(), 2u);
    // Drawn alone, what one page holds stays on one page from frame to frame.
    lines.resize(1);
    r->draw_frame(tree);
    r->draw_frame(tree);
    EXPECT_EQ(glyph_atlas_pages(), 1u);
    EXPECT_EQ(r->stats().vertices / 4, 52u);
    shutdown_fonts();
}
