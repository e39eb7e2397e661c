// Fonts: measuring, wrapping, ellipsis, the symbol fallback and the text cache.

#include "engine/render/font.hpp"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// Columns of an image that hold any visible pixel.
int inked_columns(const Image& img) {
    int n = 0;
    // The low byte of a packed pixel is its alpha, so faint antialiased edges at 64 or below do
    // not count. The break leaves a column at its first visible pixel, so each column adds at most
    // one.
    for (int x = 0; x < img.width(); ++x)
        for (int y = 0; y < img.height(); ++y)
            if ((img.get_pixel_rgba8(x, y) & 0xFF) > 64) {
                ++n;
                break;
            }
    return n;
}

} // namespace

TEST(Font, BundledFacesOpenAndMeasure) {
    for (FontStyle st : { FontStyle::Regular, FontStyle::Bold, FontStyle::Italic, FontStyle::Symbols }) {
        const Font& f = Font::get(16, st);
        ASSERT_TRUE(f.valid()) << int(st);
        EXPECT_GT(f.line_height(), 14);
        EXPECT_GT(f.ascent(), 0);
    }
    const Font& f = Font::get(16);
    // Comparing addresses shows that one size and style share a single Font object, and that
    // Regular is the default style.
    EXPECT_EQ(&f, &Font::get(16, FontStyle::Regular));
    Vec2 one = f.measure("Olá, aventureiro");
    EXPECT_GT(one.x, 80);
    EXPECT_FLOAT_EQ(one.y, f.line_height());
    Vec2 two = f.measure("Olá\naventureiro");
    // Height grows by one line_height per line, while width is that of the widest line, here
    // "aventureiro".
    EXPECT_FLOAT_EQ(two.y, 2 * f.line_height());
    EXPECT_FLOAT_EQ(two.x, f.measure("aventureiro").x);
    // Doubling the size should about double the width; 1.7 leaves room for rounding at each size.
    EXPECT_GT(Font::get(32).measure("Olá").x, f.measure("Olá").x * 1.7f);
    EXPECT_FLOAT_EQ(f.measure("").x, 0);
}

TEST(Font, PortugueseAndSymbolsRenderWithInk) {
    const Font& f = Font::get(20);
    // ⚙ ✕ ★ ▶ ❤ 🔇 🔊 are not all in the main face; the symbols face fills in.
    for (const char* text : { "ção ãõ é", "\xE2\x9A\x99", "\xE2\x9C\x95", "\xE2\x98\x85", "\xE2\x96\xB6",
                              "\xE2\x9D\xA4", "\xF0\x9F\x94\x87", "\xF0\x9F\x94\x8A" }) {
        TextureRef t = f.render_text(text);
        ASSERT_NE(t, nullptr) << text;
        // A texture can exist and still be blank, so the ink is counted as well as the pointer
        // checked.
        EXPECT_GT(inked_columns(t->image()), 3) << text;
        EXPECT_GT(f.measure(text).x, 4) << text;
    }
}

TEST(Font, FullWidthFormsNoFaceHasLookLikeTheirPlainCounterparts) {
    const Font& f = Font::get(20);
    // "＋  Novo" is drawn as "+  Novo", not as a box.
    EXPECT_FLOAT_EQ(f.measure("\xEF\xBC\x8B  Novo").x, f.measure("+  Novo").x);
    // Equal advances alone could hide a different glyph, so the drawn columns are compared too.
    EXPECT_EQ(inked_columns(f.render_text("\xEF\xBC\x8B")->image()),
              inked_columns(f.render_text("+")->image()));
}

TEST(Font, MalformedUtf8IsDrawnNotCrashed) {
    const Font& f = Font::get(14);
    // C3 opens a two-byte sequence but 28 is a plain "(", FF is never valid in UTF-8, and F0 9F is
    // a four-byte sequence cut off by the end of the string.
    std::string bad = "ab\xC3\x28\xFF\xF0\x9F";
    EXPECT_GT(f.measure(bad).x, 0);
    EXPECT_NE(f.render_text(bad), nullptr);
    EXPECT_FALSE(f.wrap(bad, 10).empty());
}

TEST(Font, WrapKeepsEveryLineWithinTheWidth) {
    const Font& f = Font::get(16);
    const std::string text =
        "O guarda da cidade pede que você leve esta carta ao ferreiro antes do anoitecer";
    for (float width : { 100.0f, 150.0f, 250.0f }) {
        auto lines = f.wrap(text, width);
        EXPECT_GT(lines.size(), 1u) << width;
        std::string joined;
        for (auto& l : lines) {
            EXPECT_LE(f.measure(l).x, width) << "'" << l << "' at " << width;
            // Rejoining with single spaces must give back the text, so wrap drops just the space
            // at each break and loses no word. This needs every word to fit in the narrowest
            // width, 100: a word cut in two would gain a space here.
            joined += (joined.empty() ? "" : " ") + l;
        }
        EXPECT_EQ(joined, text) << width;
    }
    // A word wider than the line is cut; an explicit break is kept.
    auto cut = f.wrap("Anticonstitucionalissimamente", 50);
    // Three or more pieces mean that what is left after the first cut is cut again.
    EXPECT_GT(cut.size(), 2u);
    for (auto& l : cut)
        EXPECT_LE(f.measure(l).x, 50);
    EXPECT_EQ(f.wrap("um\ndois", 1000), (std::vector<std::string> { "um", "dois" }));
    // A width of 0 turns wrapping off, so even a text with a space stays on one line.
    EXPECT_EQ(f.wrap("sem largura", 0), (std::vector<std::string> { "sem largura" }));
}

TEST(Font, EllipsisCutsToFit) {
    const Font& f = Font::get(16);
    EXPECT_EQ(f.ellipsize("curto", 500), "curto");
    std::string e = f.ellipsize("Espada longa do cavaleiro esquecido", 100);
    EXPECT_LE(f.measure(e).x, 100);
    // The ellipsis is one character, U+2026, which takes three bytes in UTF-8, hence the last
    // three bytes.
    EXPECT_EQ(e.substr(e.size() - 3), "\xE2\x80\xA6");
    // With a start position of 0, rfind can match only at the beginning, so this is a prefix test.
    EXPECT_EQ(e.rfind("Espada", 0), 0u);
    // Not even the dots fit: only the dots remain.
    EXPECT_EQ(f.ellipsize("Espada", 1), "\xE2\x80\xA6");
}

TEST(Font, UnchangedTextIsRenderedOnce) {
    const Font& f = Font::get(18, FontStyle::Bold);
    TextureRef a = f.render_text("Nível 12");
    // Taken after the first render, so the second one must be answered without adding an entry.
    const size_t n = text_cache_size();
    TextureRef b = f.render_text("Nível 12");
    EXPECT_EQ(a, b);
    EXPECT_EQ(text_cache_size(), n);
    TextureRef outlined = f.render_text("Nível 12", 2);
    ASSERT_NE(outlined, nullptr);
    EXPECT_NE(outlined, a);
    // An outline of 2 pads both sides, so each dimension grows by 2 * 2 = 4.
    EXPECT_EQ(outlined->width(), a->width() + 4);
    EXPECT_EQ(outlined->height(), a->height() + 4);
    // Empty text gives null rather than an empty texture, so callers must check before using the
    // result.
    EXPECT_EQ(f.render_text(""), nullptr);
}
