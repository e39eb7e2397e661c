// Atlas pages that grow with what they hold: pictures keep their pixels as a page grows, a page
// never waits more than half empty, and what is drawn from a page that grew in the middle of a
// frame (pictures and flat shapes) shows the right pixels. Textures read from files let their
// pixels go once packed or uploaded and read them again when asked.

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

namespace {

Color shade(int i) {
    return Color::rgb8(uint8_t(40 + i * 7 % 200), uint8_t(255 - i * 13 % 200), uint8_t(i * 29 % 256));
}

} // namespace

TEST(TextureAtlas, APageGrowsByHalvesAndKeepsWhatItHolds) {
    TextureAtlas atlas(TextureFilter::Nearest, 2);
    std::vector<TextureAtlas::Slot> slots;
    std::vector<Image> pictures;
    const Texture* page = nullptr;
    int last_area = 0;
    for (int i = 0; i < 1000; ++i) {
        pictures.emplace_back(90, 70, shade(i));
        auto slot = atlas.add(pictures.back(), 1, true);
        ASSERT_TRUE(slot) << i;
        if (!page) {
            page = slot->page->get();
            EXPECT_EQ(page->width(), TextureAtlas::FIRST_SIDE);
            EXPECT_EQ(page->height(), TextureAtlas::FIRST_SIDE);
        }
        if (slot->page->get() != page) break; // the first page is full at PAGE_SIDE square
        slots.push_back(*slot);
        const int area = page->width() * page->height();
        EXPECT_TRUE(area == last_area || last_area == 0 || area == 2 * last_area) << "one doubling at a time";
        EXPECT_LE(page->height(), page->width());
        EXPECT_LE(page->width(), 2 * page->height());
        last_area = area;
    }
    EXPECT_EQ(page->width(), TextureAtlas::PAGE_SIDE);
    EXPECT_EQ(page->height(), TextureAtlas::PAGE_SIDE);
    EXPECT_GT(slots.size(), 500u);
    EXPECT_EQ(atlas.page_count(), 2u);
    // Every picture is still where it was placed, the white block too.
    for (size_t i = 0; i < slots.size(); ++i) {
        const PixelRect& r = slots[i].rect;
        for (const auto& [x, y] : { std::pair { r.x, r.y }, std::pair { r.x + r.w - 1, r.y + r.h - 1 } })
            ASSERT_EQ(page->image().get_pixel_rgba8(x, y), pictures[i].get_pixel_rgba8(0, 0)) << i;
    }
    EXPECT_EQ(page->image().get_pixel_rgba8(TextureAtlas::WHITE - 1, TextureAtlas::WHITE - 1), 0xFFFFFFFFu);
}

TEST(TextureAtlas, WhatAPageThatGrewMidFrameShowsIsRight) {
    files::init(
        { VANDOR_SOURCE_DIR, (std::filesystem::temp_directory_path() / "vandor_texture_atlas").string() });
    reset_viewport();
    clear_texture_cache();
    TextureRef icon = load_texture("res://assets/Tiles/deco_bush_green.png");
    ASSERT_NE(icon, nullptr);
    ASSERT_NE(icon->atlas_page(), nullptr);
    EXPECT_FALSE(icon->holds_pixels()) << "the page has them";
    const Image& from_file = icon->image(); // read again
    ASSERT_EQ(from_file.width(), icon->width());
    const Image expected = from_file;
    icon->release_pixels();

    // The frame draws the icon and a flat square from the page, then packs pictures enough to
    // make the page grow, then draws the icon again: both copies and the square must show.
    SceneTree tree;
    std::vector<TextureRef> more;
    auto* n = tree.root().add<Node2D>("Drawing");
    const float w = float(icon->width()), h = float(icon->height());
    n->on_draw = [&](Canvas& c) {
        c.draw_texture(icon, { 0, 0 });
        c.draw_rect({ { w + 4, 0 }, { 8, 8 } }, Color(0, 0, 1));
        if (more.empty())
            for (int i = 0; i < 12; ++i) {
                Image big(200, 200, shade(i));
                more.push_back(texture_from_image(big));
                TextureAtlas::pack(more.back());
            }
        c.draw_texture(icon, { 0, h + 4 });
    };
    auto r = Renderer::create_headless(int(w) + 16, int(2 * h) + 8);
    ASSERT_NE(r, nullptr);
    r->draw_frame(tree);
    ASSERT_GT(icon->atlas_page()->width(), TextureAtlas::FIRST_SIDE) << "the page grew during the frame";
    const Image shot = r->read_pixels();
    for (int y = 0; y < icon->height(); ++y)
        for (int x = 0; x < icon->width(); ++x) {
            const uint32_t want = expected.get_pixel_rgba8(x, y);
            if ((want & 0xFF) != 0xFF) continue; // only the opaque pixels are compared
            ASSERT_EQ(shot.get_pixel_rgba8(x, y), want) << x << "," << y;
            ASSERT_EQ(shot.get_pixel_rgba8(x, y + int(h) + 4), want) << x << "," << y;
        }
    EXPECT_EQ(shot.get_pixel_rgba8(int(w) + 7, 3), 0x0000FFFFu) << "the flat square samples white";
    clear_texture_cache();
}

namespace {

// Draws the textures side by side on a headless renderer; true when every opaque pixel of each
// shows as in its file.
void expect_drawn_as_in_their_files(Renderer& r, SceneTree& tree, const std::vector<TextureRef>& textures) {
    r.draw_frame(tree);
    const Image shot = r.read_pixels();
    int x0 = 0;
    for (const TextureRef& t : textures) {
        const Image file = Image::load(t->path());
        ASSERT_EQ(file.width(), t->width());
        for (int y = 0; y < file.height(); ++y)
            for (int x = 0; x < file.width(); ++x) {
                const uint32_t want = file.get_pixel_rgba8(x, y);
                if ((want & 0xFF) == 0xFF) {
                    ASSERT_EQ(shot.get_pixel_rgba8(x0 + x, y), want) << t->path() << " " << x << "," << y;
                }
            }
        x0 += t->width() + 2;
    }
}

} // namespace

TEST(TextureAtlas, APageThatLetItsPixelsGoTakesPicturesAsPatchesAndIsMadeAgainForAnotherRenderer) {
    files::init(
        { VANDOR_SOURCE_DIR, (std::filesystem::temp_directory_path() / "vandor_texture_atlas").string() });
    reset_viewport();
    clear_texture_cache();
    std::vector<TextureRef> shown { load_texture("res://assets/Tiles/deco_bush_green.png") };
    ASSERT_NE(shown[0], nullptr);
    const Texture* page = shown[0]->atlas_page();
    ASSERT_NE(page, nullptr);
    SceneTree tree;
    auto* n = tree.root().add<Node2D>("Drawing");
    n->on_draw = [&](Canvas& c) {
        float x = 0;
        for (const TextureRef& t : shown) {
            c.draw_texture(t, { x, 0 });
            x += float(t->width()) + 2;
        }
    };
    auto first = Renderer::create_headless(200, 64);
    ASSERT_NE(first, nullptr);
    expect_drawn_as_in_their_files(*first, tree, shown);
    EXPECT_FALSE(page->holds_pixels()) << "uploaded, the page lets its pixels go";

    // Packed meanwhile: a patch of its own, uploaded alone.
    shown.push_back(load_texture("res://assets/items/amuleto_arcano.png"));
    ASSERT_NE(shown[1], nullptr);
    ASSERT_EQ(shown[1]->atlas_page(), page);
    EXPECT_FALSE(page->holds_pixels());
    EXPECT_EQ(page->patches().size(), 1u);
    expect_drawn_as_in_their_files(*first, tree, shown);
    EXPECT_TRUE(page->patches().empty());

    // A renderer that never saw the page gets all of it, painted again from the files.
    auto second = Renderer::create_headless(200, 64);
    ASSERT_NE(second, nullptr);
    expect_drawn_as_in_their_files(*second, tree, shown);
    EXPECT_FALSE(page->holds_pixels());
    clear_texture_cache();
}
