/*
 * Draws the logo, the login background and the skull sheet at low resolution in code, then
 * enlarges them. Each picture is built from back to front, so a later layer covers an earlier one
 * and the order of the drawing calls matters. Parts that need an outline are first drawn on an
 * Image of their own, outlined there and then blitted onto the picture. The logo gets its letter
 * shapes from pixel_text, which looks them up in a fixed glyph table, while the background takes
 * its variation from fixed seeds.
 */
#include "tools/artgen/pictures.hpp"

#include "tools/artgen/palette.hpp"
#include "tools/artgen/rng.hpp"

#include <cmath>
#include <map>
#include <vector>

namespace artgen {

namespace {
using namespace pal;
constexpr float PI = 3.14159265f;

// Glyphs 6 wide and 9 high; rows top first, lower case sits on the same base line.
const std::map<char, std::vector<const char*>>& glyphs() {
    // Built on the first call and then shared by reference. The rows of one glyph must have equal
    // length, because pixel_text takes the width from the first row and reads nine rows of that
    // width.
    static const std::map<char, std::vector<const char*>> g {
        { 'V', { "X....X", "X....X", "X....X", "X....X", ".X..X.", ".X..X.", ".X..X.", "..XX..", "..XX.." } },
        { 'A', { "..XX..", ".X..X.", "X....X", "X....X", "XXXXXX", "X....X", "X....X", "X....X", "X....X" } },
        { 'N', { "X....X", "XX...X", "XX...X", "X.X..X", "X.X..X", "X..X.X", "X...XX", "X...XX", "X....X" } },
        { 'D', { "XXXX..", "X...X.", "X....X", "X....X", "X....X", "X....X", "X....X", "X...X.", "XXXX.." } },
        { 'O', { ".XXXX.", "X....X", "X....X", "X....X", "X....X", "X....X", "X....X", "X....X", ".XXXX." } },
        { 'R', { "XXXXX.", "X....X", "X....X", "X....X", "XXXXX.", "X..X..", "X...X.", "X....X", "X....X" } },
        { 'a', { "......", "......", "......", ".XXXX.", ".....X", ".XXXXX", "X....X", "X...XX", ".XXX.X" } },
        { 'n', { "......", "......", "......", "X.XXX.", "XX...X", "X....X", "X....X", "X....X", "X....X" } },
        { 'd', { ".....X", ".....X", ".....X", ".XXXXX", "X....X", "X....X", "X....X", "X...XX", ".XXX.X" } },
        { 'o', { "......", "......", "......", ".XXXX.", "X....X", "X....X", "X....X", "X....X", ".XXXX." } },
        { 'r', { "......", "......", "......", "X.XXX.", "XX...X", "X.....", "X.....", "X.....", "X....." } },
        { ' ', { "....", "....", "....", "....", "....", "....", "....", "....", "...." } },
    };
    return g;
}

} // namespace

// Works in two passes, one to measure and one to draw, and both skip characters that have no
// glyph, so the width always matches what is drawn. "Vandor" has six glyphs of 6 pixels plus a gap
// of 2, so 48, and the image is 50 by 9. Empty text gives an image 2 wide.
Image pixel_text(const std::string& text, Rgba fill) {
    int width = 0;
    for (char c : text) {
        auto it = glyphs().find(c);
        if (it != glyphs().end()) width += int(std::string(it->second[0]).size()) + 2;
    }
    Image img(width + 2, 9);
    int x = 0;
    for (char c : text) {
        auto it = glyphs().find(c);
        if (it == glyphs().end()) continue;
        const auto& rows = it->second;
        int gw = int(std::string(rows[0]).size());
        for (int y = 0; y < 9; ++y)
            for (int i = 0; i < gw; ++i)
                if (rows[y][i] == 'X') {
                    img.set(x + i, y, fill);
                    img.set(x + i + 1, y, fill); // bold: strokes two pixels wide
                }
        // The bold stroke spills one pixel into the gap of two, which leaves one clear column
        // between letters.
        x += gw + 2;
    }
    return img;
}

Image make_logo() {
    Image text = pixel_text("Vandor", WHITE);
    int w = text.w() + 12, h = 22;
    Image art(w, h);
    // Gold fill with a bright top and a darker foot.
    Image gold(text.w(), text.h());
    // Rows 0 to 2 are bright, 3 to 5 plain and 6 to 8 dark. Rows 4 and 7 swap every other pixel
    // for the next lighter tone to soften the steps.
    for (int y = 0; y < text.h(); ++y)
        for (int x = 0; x < text.w(); ++x)
            if (text.at(x, y).a) {
                Rgba c = y < 3 ? GOLD_L : (y < 6 ? GOLD : GOLD_D);
                if (y == 4 && bayer4(x, y) < 0.5f) c = GOLD_L;
                if (y == 7 && bayer4(x, y) < 0.5f) c = GOLD;
                gold.set(x, y, c);
            }
    // The shadow sits one pixel right of and below the letters, which go to (6, 4), and is blitted
    // first so that they cover most of it.
    Image shadow(w, h);
    for (int y = 0; y < text.h(); ++y)
        for (int x = 0; x < text.w(); ++x)
            if (text.at(x, y).a) shadow.set(x + 7, y + 5, rgb(0x000000, 150));
    art.blit(shadow, 0, 0);
    // A layer of its own keeps the outline round the letters alone; outlining the finished art
    // would take in the shadow too.
    Image letters(w, h);
    letters.blit(gold, 6, 4);
    letters.outline(INK);
    art.blit(letters, 0, 0);
    // An underline bar with a gem in the middle.
    int bar_y = 16;
    art.rect(4, bar_y, w - 8, 1, GOLD_D);
    art.rect(8, bar_y + 1, w - 16, 1, rgb(0x5c3c0c));
    art.set(3, bar_y, GOLD_L);
    art.set(w - 4, bar_y, GOLD_L);
    Image gem(w, h);
    gem.rect(w / 2 - 1, bar_y - 1, 3, 3, RED);
    gem.set(w / 2, bar_y - 2, RED_L);
    gem.set(w / 2 - 1, bar_y - 1, RED_L);
    gem.set(w / 2, bar_y + 2, RED_D);
    gem.outline(INK);
    art.blit(gem, 0, 0);
    return art.scaled(5);
}

Image make_menu_background() {
    constexpr int W = 320, H = 180;
    Image img(W, H);
    // Dusk sky in dithered bands.
    const Rgba sky[] = { rgb(0x141030), rgb(0x241a48), rgb(0x3c2458),
                         rgb(0x6c3460), rgb(0xa8485c), rgb(0xdc7c5c) };
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            // The six colours span rows 0 to 105. At y = 50, t is about 2.38, so pixels whose
            // dither threshold is below 0.38 take colour 3 and the others colour 2. From row 105
            // down t stays at 5, and the min keeps the index inside the table.
            float t = std::min(1.0f, y / 105.0f) * 5.0f;
            int band = int(t);
            float frac = t - band;
            int idx = std::min(5, band + (frac > bayer4(x, y) ? 1 : 0));
            img.set(x, y, sky[idx]);
        }
    // The fireflies further down draw from this same generator, so a change in the number of stars
    // moves them as well.
    Rng r(42);
    for (int i = 0; i < 90; ++i) {
        int x = r.range(0, W - 1), y = r.range(0, 60);
        img.set(x, y, r.chance(0.2f) ? WHITE : rgb(0xb4b4d8));
    }
    // Moon.
    img.circle(250, 34, 11, rgb(0xf4ecc8));
    img.circle(246, 31, 3, rgb(0xe0d4a8));
    img.circle(254, 39, 2, rgb(0xe0d4a8));
    // Mountain ranges, far to near.
    auto range = [&](float base, float amp, float freq, uint64_t seed, Rgba c, Rgba snow) {
        for (int x = 0; x < W; ++x) {
            // Two sines of different frequency and some noise give the skyline. The noise only
            // ever raises it, so for base 92 and amp 22 the top lies between rows 59 and 114. A
            // range given CLEAR has zero alpha and skips the snow cap.
            float h =
                base -
                amp * (0.6f * std::sin(x * freq + seed) + 0.4f * std::sin(x * freq * 2.7f + seed * 3.1f)) -
                amp * 0.5f * value_noise(float(x), 0, 16, 320, seed);
            for (int y = int(h); y < H; ++y)
                img.set(x, y, c);
            if (snow.a)
                for (int y = int(h); y < int(h) + 3; ++y)
                    if (bayer4(x, y) < 0.6f) img.set(x, y, snow);
        }
    };
    range(92, 22, 0.021f, 3, rgb(0x4c3466), rgb(0x8c6c98));
    range(108, 14, 0.035f, 7, rgb(0x34284c), CLEAR);
    // Hill with the town and its castle.
    for (int x = 0; x < W; ++x) {
        // The bell curve is highest at x = 90, which puts the hill's crest beneath the castle.
        float h = 122 - 16 * std::exp(-std::pow((x - 90) / 60.0f, 2.0f)) - 3 * std::sin(x * 0.05f);
        for (int y = int(h); y < H; ++y)
            img.set(x, y, y < h + 2 ? rgb(0x2c4430) : rgb(0x1c3024));
    }
    Rgba wall = rgb(0x1c1828), lit = rgb(0xf4c85c);
    img.rect(64, 82, 52, 26, wall);
    img.rect(60, 70, 10, 38, wall);
    img.rect(110, 70, 10, 38, wall);
    img.rect(84, 60, 12, 48, wall);
    for (int x = 60; x < 120; x += 3)
        img.rect(x, 80, 2, 2, wall);
    for (int i = 0; i < 3; ++i) {
        int tx = i == 0 ? 65 : (i == 1 ? 90 : 115);
        int ty = i == 1 ? 60 : 70;
        // Each roof widens from 1 pixel at the tip to 13, centred on its tower.
        for (int k = 0; k < 7; ++k)
            img.rect(tx - k, ty - 8 + k, 2 * k + 1, 1, rgb(0x3c1c2c)); // pointed roof
    }
    img.rect(89, 46, 1, 6, wall);
    img.rect(90, 46, 5, 3, RED);
    const int windows[][2] = { { 63, 76 }, { 113, 78 }, { 88, 66 }, { 91, 72 },
                               { 72, 92 }, { 100, 90 }, { 80, 96 } };
    for (auto& w : windows)
        img.rect(w[0], w[1], 2, 3, lit);
    // Houses down the hill.
    for (int i = 0; i < 7; ++i) {
        int hx = 20 + i * 22 + (i % 2) * 5, hy = 112 + (i % 3) * 3;
        img.rect(hx, hy, 14, 10, rgb(0x2c2030));
        for (int k = 0; k < 5; ++k)
            img.rect(hx - 1 + k, hy - 1 - k, 16 - 2 * k, 1, rgb(0x4c2428));
        img.rect(hx + 4, hy + 4, 2, 2, lit);
        if (i % 2 == 0) img.rect(hx + 9, hy + 3, 2, 2, lit);
    }
    // The river, bending from the hills down to the foreground.
    for (int y = 118; y < H; ++y) {
        // t runs from 0 at the far end to nearly 1 at the bottom edge, and the half width grows
        // with its square, from 4 to about 46 pixels, which gives the river its depth. Later
        // colour tests override earlier ones, so moonlight wins over shimmer.
        float t = (y - 118) / 62.0f;
        float cx = 210 + std::sin(t * 2.6f) * 50 - t * 40;
        float half = 4 + t * t * 44;
        for (int x = int(cx - half); x <= int(cx + half); ++x) {
            float u = (x - cx) / half;
            Rgba c = rgb(0x2c3c78);
            if (std::fabs(u) > 0.8f) c = rgb(0x3c5c8c);
            // Dividing x by 6 gives six neighbouring pixels the same hash, so the shimmer comes
            // out as short horizontal streaks.
            if (cell_hash(x / 6, y, 5) < 0.18f && bayer4(x, y) < 0.5f) c = rgb(0x8c7c9c); // sky shimmer
            if (std::fabs(x - 250 + (y - 118) * 0.3f) < 2 && y > 120 && (y % 3))
                c = rgb(0xf4ecc8); // moonlight
            img.set(x, y, c);
        }
    }
    // Foreground meadow, fireflies and dark pines framing the scene.
    for (int y = 150; y < H; ++y)
        for (int x = 0; x < W; ++x)
            if (img.at(x, y) == rgb(0x1c3024) && bayer4(x, y) < (y - 150) / 30.0f)
                img.set(x, y, rgb(0x142418));
    for (int i = 0; i < 25; ++i)
        img.set(r.range(0, W - 1), r.range(125, 175), rgb(0xdcf07c));
    auto pine = [&](int x, int base, int height) {
        for (int y = 0; y < height; ++y) {
            // Width grows by one about every four rows, and the second term adds one more in the
            // lower half of each six-row tier, which makes the jagged edge. For height 58, half is
            // 6 at y = 16 and drops back to 5 at y = 18.
            int half = 1 + (y * height / 4) / height + ((y % 6) * 2) / 6;
            img.rect(x - half, base - height + y, half * 2 + 1, 1, rgb(0x0c1410));
        }
        img.rect(x - 1, base, 3, 6, rgb(0x0c0c0c));
    };
    pine(12, 168, 58), pine(30, 176, 44), pine(298, 170, 62), pine(280, 178, 40), pine(314, 180, 36);
    return img.scaled(4);
}

// The rows of tones pair by index with SKULL_REGIONS, so a reordering or a new skull has to be
// made in both.
Image make_skull_sheet() {
    // 20 by 20 art per skull, stretched into each 400 by 393 region.
    const Rgba tones[4][3] = {
        { BONE_D, BONE_L, WHITE }, { GOLD_D, GOLD, GOLD_L }, { RED_D, RED, RED_L }, { BLACK, SLATE_D, SLATE }
    };
    Image sheet(2000, 760);
    for (int i = 0; i < 4; ++i) {
        Image a(20, 20);
        a.ellipse(10, 8.5f, 7.5f, 7, tones[i][1]);
        a.rect(6, 13, 8, 5, tones[i][1]);
        a.ellipse(8, 5.5f, 3, 2, tones[i][2]);
        a.ellipse(7, 10, 2.2f, 2.4f, INK);
        a.ellipse(13, 10, 2.2f, 2.4f, INK);
        a.rect(9, 13, 2, 2, INK);
        for (int x = 7; x < 14; x += 2)
            a.rect(x, 16, 1, 2, INK);
        // Drawn after the teeth, so the jaw line covers the lower pixel of each.
        a.rect(6, 17, 8, 1, tones[i][0]);
        a.rim_light(1.1f, 0.75f);
        // The fourth skull is nearly as dark as INK and gets a light outline to stand out.
        a.outline(i == 3 ? rgb(0x9c9cac) : INK);
        const SkullRegion& reg = SKULL_REGIONS[i];
        sheet.blit(a.resized(reg.w, reg.h), reg.x, reg.y);
    }
    return sheet;
}

} // namespace artgen
