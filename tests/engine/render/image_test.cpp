// Images in memory, PNG round trips and the texture cache.

#include "engine/core/log.hpp"
#include "engine/render/texture.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <vector>

using namespace engine;

TEST(Image, PixelsAreStoredAsRgbaAndOutOfRangeIsIgnored) {
    Image img(4, 3);
    EXPECT_EQ(img.get_pixel_rgba8(0, 0), 0u);
    img.set_pixel_rgba8(1, 2, 0x11223344);
    EXPECT_EQ(img.get_pixel_rgba8(1, 2), 0x11223344u);
    const auto d = img.data();
    // Rows are stored top to bottom with four bytes per pixel: (2 * 4 + 1) * 4 = 36, so red is at
    // byte 36 and alpha at 39.
    const size_t at = (2 * 4 + 1) * 4;
    EXPECT_EQ(d[at], 0x11);
    EXPECT_EQ(d[at + 3], 0x44);
    // These are the columns just outside a width of 4, one on each side; out-of-range writes are
    // dropped and out-of-range reads give 0.
    img.set_pixel(-1, 0, Color::white());
    img.set_pixel(4, 0, Color::white());
    EXPECT_EQ(img.get_pixel_rgba8(-1, 0), 0u);
    EXPECT_EQ(img.get_pixel_rgba8(0, 3), 0u);
    img.set_pixel(0, 0, Color(1, 0.5f, 0, 1));
    // Half of 255 is 127.5, which must round up to 0x80; truncation would give 0x7F.
    EXPECT_EQ(img.get_pixel_rgba8(0, 0), 0xFF8000FFu);
}

TEST(Image, SizesAreClamped) {
    Image huge(1 << 20, 2);
    // An oversized side is cut to MAX_SIDE instead of the image being refused.
    EXPECT_EQ(huge.width(), Image::MAX_SIDE);
    Image negative(-5, 10);
    EXPECT_TRUE(negative.empty());
    // One side without extent empties the whole image, so the requested height of 10 is not kept
    // either.
    EXPECT_EQ(negative.height(), 0);
}

TEST(Image, FromRgbaCopiesAndPadsAShortBuffer) {
    std::vector<uint8_t> px = { 1, 2, 3, 4, 5, 6, 7, 8 };
    // A 2 x 2 image needs 16 bytes and gets 8, so the top row is filled and the bottom row stays
    // zero.
    Image img = Image::from_rgba(2, 2, px);
    EXPECT_EQ(img.get_pixel_rgba8(1, 0), 0x05060708u);
    EXPECT_EQ(img.get_pixel_rgba8(0, 1), 0u);
}

TEST(Image, FromRgbIsOpaque) {
    std::vector<uint8_t> px = { 10, 20, 30, 40, 50, 60, 70 }; // two pixels and a stray byte
    // Each pixel takes three bytes and gains an alpha of FF: 10, 20, 30 becomes 0A141EFF. The
    // seventh byte cannot complete a pixel, so (0, 1) stays fully zero, alpha included.
    Image img = Image::from_rgb(2, 2, px);
    EXPECT_EQ(img.get_pixel_rgba8(0, 0), 0x0A141EFFu);
    EXPECT_EQ(img.get_pixel_rgba8(1, 0), 0x28323CFFu);
    EXPECT_EQ(img.get_pixel_rgba8(0, 1), 0u);
}

TEST(Image, FillRectAndBlitClipToBothImages) {
    Image dst(8, 8, Color::black());
    // The rectangle would reach 16 on an 8-pixel side, so only 6..7 is painted; (5, 5) lies just
    // outside it.
    dst.fill_rect(6, 6, 10, 10, Color::white());
    EXPECT_EQ(dst.get_pixel_rgba8(7, 7), 0xFFFFFFFFu);
    EXPECT_EQ(dst.get_pixel_rgba8(5, 5), 0x000000FFu);

    Image src(4, 4, Color(1, 0, 0, 1));
    // One blue corner in a red source shows which source pixel landed where: (3, 3) moves by -2 to
    // (1, 1).
    src.set_pixel(3, 3, Color(0, 0, 1, 1));
    dst.blit(src, -2, -2); // only src (2..3, 2..3) lands, at (0..1, 0..1)
    EXPECT_EQ(dst.get_pixel_rgba8(1, 1), 0x0000FFFFu);
    EXPECT_EQ(dst.get_pixel_rgba8(0, 0), 0xFF0000FFu);
    EXPECT_EQ(dst.get_pixel_rgba8(2, 2), 0x000000FFu);
    // From (1, 1) the source has only 3 x 3 pixels of the 10 x 10 asked for, and the destination
    // has room for 2 x 2 at (6, 6). So (7, 7) takes the red of source (2, 2), and the blue corner
    // would fall at (8, 8), outside.
    dst.blit(src, 1, 1, 10, 10, 6, 6); // clipped at the destination's edge
    EXPECT_EQ(dst.get_pixel_rgba8(7, 7), 0xFF0000FFu);
    dst.blit(src, 0, 0, 4, 4, 100, 100); // nowhere: no effect, no crash
}

TEST(Image, PngRoundTripKeepsPixels) {
    Image img(5, 4, Color(0, 0, 0, 0));
    img.set_pixel_rgba8(0, 0, 0xFF0000FF);
    // Opposite corners would reveal a flipped image, and the alpha of 0x80 shows that partial
    // transparency survives.
    img.set_pixel_rgba8(4, 3, 0x00FF0080);
    // The seed in the name keeps runs with different seeds from sharing a file.
    const auto path =
        std::filesystem::path(VANDOR_ARTIFACTS_DIR) /
        ("image_roundtrip_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + ".png");
    ASSERT_TRUE(img.save_png(path.string()));
    // Binary mode keeps newline translation from altering the PNG bytes on platforms that do it.
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Image back = Image::decode(bytes);
    ASSERT_EQ(back.width(), 5);
    ASSERT_EQ(back.height(), 4);
    EXPECT_EQ(back.get_pixel_rgba8(0, 0), 0xFF0000FFu);
    EXPECT_EQ(back.get_pixel_rgba8(4, 3), 0x00FF0080u);
    std::filesystem::remove(path);
}

TEST(Image, GarbageDoesNotDecode) {
    std::vector<uint8_t> junk(64, 0xAB);
    // Failure is reported as an empty image, for unrecognised bytes and for no bytes at all.
    EXPECT_TRUE(Image::decode(junk).empty());
    EXPECT_TRUE(Image::decode({}).empty());
}

TEST(Texture, MissingFilesLogOnceAndGiveNull) {
    // Starting from an empty cache keeps earlier loads in the same process from answering these.
    clear_texture_cache();
    log::Capture cap;
    EXPECT_EQ(load_texture("res://assets/does/not/exist.png"), nullptr);
    EXPECT_EQ(load_texture("res://assets/does/not/exist.png"), nullptr);
    // Two failed loads leave one message, so a missing file asked for repeatedly does not flood
    // the log.
    EXPECT_EQ(cap.count("exist.png"), 1);
    EXPECT_EQ(load_texture("res://../../etc/passwd"), nullptr); // may not leave res://
}

TEST(Texture, ImagesBecomeTexturesAndUpdateBumpsTheVersion) {
    Image img(3, 2, Color::white());
    TextureRef t = texture_from_image(img);
    EXPECT_EQ(t->size(), Vec2(3, 2));
    const uint64_t v = t->version();
    img.set_pixel(0, 0, Color::black());
    t->update(img);
    // The texture object stays the same when its pixels change, so a rising version is how a
    // holder can tell that its copy is stale.
    EXPECT_GT(t->version(), v);
    EXPECT_EQ(t->image().get_pixel_rgba8(0, 0), 0x000000FFu);
}

TEST(Texture, LoadsThroughResAndCachesByNormalisedPath) {
    clear_texture_cache();
    TextureRef a = load_texture("res://assets/Tiles/deco_bush_green.png");
    ASSERT_NE(a, nullptr);
    EXPECT_GT(a->width(), 0);
    // The "." and ".." parts are resolved before the lookup, so both spellings reach one cached
    // texture, not two equal ones.
    EXPECT_EQ(load_texture("res://assets/Tiles/../Tiles/./deco_bush_green.png"), a);
    EXPECT_EQ(a->path(), "res://assets/Tiles/deco_bush_green.png");
}
