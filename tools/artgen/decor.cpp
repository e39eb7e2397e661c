/*
 * Paints decorations, doors and teleport sheets from plain shapes on a small pixel grid, then
 * enlarges them by a whole number so the pixels stay square. For a decoration the file name
 * chooses the drawing and also seeds its random details, while the table of kinds supplies the
 * size and the offset from the cell centre. Nearly all decorations end in a shared lighting and
 * outline step; stairs, doors and teleport frames cover their cells or glow, and go round it.
 * Within each drawing the order of calls is the depth order, since later shapes cover earlier
 * ones.
 */
#include "tools/artgen/decor.hpp"

#include "tools/artgen/palette.hpp"
#include "tools/artgen/rng.hpp"

#include <cmath>

namespace artgen {

namespace {
using namespace pal;
constexpr float PI = 3.14159265f;

// The outline goes on last, so the rim light works on the edge of the art itself and not on a ring
// of ink.
void finish(Image& s) {
    s.rim_light(1.15f, 0.8f);
    s.outline(INK);
}

// Round foliage clump made of overlapping lit circles.
void foliage(Image& s, float cx, float cy, float rx, float ry, Rgba d, Rgba c, Rgba l, uint64_t seed) {
    // Builds the clump in layers: a dark base, nine mid-tone blobs, then five small highlights.
    // Blobs and highlights are shifted up and to the left, which puts the light there. The dither
    // at the end brings the dark colour back from the middle down, with a threshold rising from 0
    // to about 0.7 at the lower edge, and the alpha test keeps it inside the shape.
    s.ellipse(cx, cy, rx, ry, d);
    Rng r(seed);
    for (int i = 0; i < 9; ++i) {
        // The centre strays at most 0.55 of the radius and a blob is 0.45 wide, so blobs reach
        // about the edge of the base; the small shift lets some bulge past it on the left.
        float a = r.unit() * 2 * PI, rr = r.unit() * 0.55f;
        float x = cx + std::cos(a) * rx * rr - rx * 0.12f, y = cy + std::sin(a) * ry * rr - ry * 0.15f;
        s.ellipse(x, y, rx * 0.45f, ry * 0.4f, c);
    }
    for (int i = 0; i < 5; ++i) {
        float x = cx - rx * 0.35f + r.unit() * rx * 0.4f, y = cy - ry * 0.45f + r.unit() * ry * 0.35f;
        s.ellipse(x, y, rx * 0.2f, ry * 0.16f, l);
    }
    // Dithered dark underside.
    for (int y = int(cy); y < int(cy + ry) + 1; ++y)
        for (int x = int(cx - rx); x < int(cx + rx) + 1; ++x)
            if (s.at(x, y).a && bayer4(x, y) < (y - cy) / ry * 0.7f) s.set(x, y, d);
}

// Many branches use fixed coordinates that fit the sizes listed in deco_kinds(), and only some
// scale with w and h. Changing a size in that table therefore usually means redrawing the branch
// as well.
Image draw_deco(const std::string& f, int w, int h) {
    Image s(w, h);
    // Seeding from the name makes the same file come out alike on each run, while bushes that
    // share one shape still differ from each other.
    uint64_t seed = hash_text(f);
    float cx = w / 2.0f;
    if (f == "deco_lamp_post.png") {
        // With the listed height of 28 the pole covers rows 9 to 25 and the foot rows 25 and 26,
        // which leaves row 27 free for the outline.
        s.rect(6, 9, 2, h - 11, IRON_D);
        s.rect(4, h - 3, 6, 2, IRON_D);
        s.rect(3, 2, 8, 7, IRON);
        s.rect(4, 3, 6, 5, LAVA_XL);
        s.rect(5, 4, 3, 3, WHITE);
        s.rect(2, 1, 10, 1, IRON_D);
        s.set(7, 0, IRON_D);
    } else if (f == "deco_fountain.png") {
        s.ellipse(cx, 13, 11.5f, 6, STONE_L);
        s.ellipse(cx, 12.5f, 9.5f, 4.5f, WATER);
        s.ellipse(cx - 2, 11.5f, 4, 1.6f, WATER_L);
        s.rect(10, 4, 4, 9, STONE_XL);
        s.ellipse(cx, 4, 4, 1.6f, STONE_L);
        s.rect(11, 0, 2, 4, WATER_XL);
        s.set(9, 2, WATER_L);
        s.set(14, 2, WATER_L);
        s.set(8, 4, WATER_L);
        s.set(15, 4, WATER_L);
    } else if (f == "deco_well.png") {
        s.rect(1, 2, 14, 2, WOOD_D);
        s.rect(2, 1, 12, 1, WOOD);
        s.rect(2, 4, 2, 10, WOOD);
        s.rect(12, 4, 2, 10, WOOD);
        s.rect(7, 4, 1, 6, BONE_D);
        s.rect(6, 9, 3, 2, WOOD_D);
        s.ellipse(cx, 17, 7.5f, 3, STONE_D);
        s.rect(1, 17, 14, 6, STONE);
        for (int x = 1; x < 15; x += 4)
            s.rect(x, 19, 1, 2, STONE_D);
        s.rect(1, 21, 14, 1, STONE_D);
        // The opening is painted after the wall, which starts at row 17 and would otherwise cover
        // its lower half.
        s.ellipse(cx, 16.5f, 5.5f, 1.8f, BLACK);
        s.ellipse(cx, 17, 3, 0.8f, WATER_D);
    } else if (f == "deco_stair_down.png" || f == "deco_stair_up.png") {
        bool down = f == "deco_stair_down.png";
        s.fill(SLATE_D);
        // Four steps of 4 rows fill the tile: 3 rows of stone and one left dark as the shadow.
        // Going down, the brightness runs 1.0, 0.78, 0.56, 0.34 and each step is narrower; going
        // up, it runs from 0.5 to about 1.0 and each step is wider.
        for (int step = 0; step < 4; ++step) {
            int y = step * 4;
            float k = down ? 1.0f - step * 0.22f : 0.5f + step * 0.17f;
            int inset = down ? step : 3 - step;
            s.rect(1 + inset, y, 14 - 2 * inset, 3, shade(STONE_L, k));
            s.rect(1 + inset, y, 14 - 2 * inset, 1, shade(STONE_XL, k));
        }
        s.frame(0, 0, 16, 16, INK);
        if (down) {
            s.rect(7, 6, 2, 5, GOLD_L);
            s.rect(5, 9, 6, 1, GOLD_L);
            s.rect(6, 10, 4, 1, GOLD_L);
        } else {
            s.rect(7, 5, 2, 5, GOLD_L);
            s.rect(5, 6, 6, 1, GOLD_L);
            s.rect(6, 5, 4, 1, GOLD_L);
        }
        return s; // full tile: no outline around it
    } else if (f == "deco_tree_oak.png") {
        s.rect(10, 20, 4, 11, WOOD_D);
        s.rect(11, 20, 1, 10, WOOD);
        s.rect(8, 30, 8, 1, WOOD_D);
        // Comes after the trunk so that the crown hides its top: the leaves reach down to about
        // row 23 and the trunk starts at 20.
        foliage(s, cx, 12, 11.5f, 11, GRASS_D, GRASS, GRASS_L, seed);
    } else if (f == "deco_tree_pine.png" || f == "deco_tree_snow.png") {
        bool snow = f == "deco_tree_snow.png";
        s.rect(9, 28, 3, 7, WOOD_D);
        // Tiers start every 7 rows but are 10 tall, so each overlaps the one above by 3 rows. A
        // tier begins narrow, so the wide skirt above still shows on both sides. The last would
        // end at row 32 and is cut at 31.
        for (int tier = 0; tier < 4; ++tier) {
            int top = 1 + tier * 7, bottom = top + 10;
            for (int y = top; y < bottom && y < 31; ++y) {
                float half = 1.5f + (y - top) * (3.2f + tier * 1.3f) / 10.0f;
                for (int x = int(cx - half); x < int(cx + half + 0.5f); ++x) {
                    bool lit = x < cx - half * 0.2f && (y - top) < 6;
                    Rgba c = lit ? GRASS : GRASS_D;
                    // Later tests win. Counted from the top of a tier, snow takes rows 0 to 2, and
                    // row 3 in every third column; row 7 gets dithered snow, and rows 8 and 9 stay
                    // in shadow.
                    if (y >= bottom - 2) c = GRASS_XD;
                    if (snow && (y - top) < 3 + (x % 3 == 0)) c = (x < cx) ? SNOW_L : SNOW;
                    if (snow && y == bottom - 3 && bayer4(x, y) < 0.5f) c = SNOW_D;
                    s.set(x, y, c);
                }
            }
        }
    } else if (f == "deco_tree_dead.png") {
        s.rect(9, 12, 3, 18, WOOD_D);
        s.rect(9, 12, 1, 18, WOOD);
        s.rect(7, 29, 7, 1, WOOD_D);
        // Two lines one pixel apart make a branch two pixels thick.
        auto branch = [&](int x0, int y0, int x1, int y1) {
            s.line(x0, y0, x1, y1, WOOD_D);
            s.line(x0, y0 + 1, x1, y1 + 1, WOOD_D);
        };
        branch(10, 16, 3, 9);
        branch(11, 13, 17, 5);
        branch(10, 12, 9, 2);
        branch(4, 10, 2, 6);
        branch(16, 6, 18, 2);
        branch(14, 9, 19, 9);
    } else if (f == "deco_tree_palm.png") {
        for (int y = 10; y < 31; ++y) {
            // The trunk starts straight under the crown and bends to the right by up to 2 pixels
            // further down.
            int x = 12 + int(std::lround(std::sin((y - 10) / 21.0f * PI * 0.8f) * 2.5f));
            s.rect(x - 1, y, 3, 1, (y % 3) ? WOOD : WOOD_D);
        }
        // The squared term bends a frond down more and more, by almost 5 pixels at the tip, and
        // the last third is one pixel thin. Angles follow the screen, where y grows downward: PI
        // points left, 0 right and PI * 1.5 straight up.
        auto frond = [&](float ang, float len) {
            for (int i = 0; i < int(len); ++i) {
                float t = i / len;
                float x = 12 + std::cos(ang) * i, y = 9 + std::sin(ang) * i + t * t * 5;
                s.rect(int(x), int(y), 2, 2 - (i > len * 0.7f), i < len * 0.5f ? GREEN : GREEN_D);
                if (i % 2 == 0) s.set(int(x), int(y) + 2, GREEN_D);
            }
        };
        frond(PI, 11);
        frond(0, 11);
        frond(PI * 1.2f, 9);
        frond(-PI * 0.2f, 9);
        frond(PI * 1.5f, 5);
        s.circle(11, 11, 1.5f, WOOD_D);
        s.circle(14, 11, 1.5f, WOOD_D);
    } else if (f == "deco_bush_green.png" || f == "deco_bush_thorny.png" || f == "deco_bush_flower.png") {
        bool thorny = f == "deco_bush_thorny.png";
        if (thorny)
            foliage(s, cx, h * 0.55f, cx - 0.5f, h * 0.45f, GRASS_XD, rgb(0x4c6c34), DRYGRASS, seed);
        else
            foliage(s, cx, h * 0.55f, cx - 0.5f, h * 0.45f, GRASS_D, GRASS, GRASS_L, seed);
        // A second stream, so the marks do not repeat the numbers that placed the leaves.
        Rng r(seed + 1);
        for (int i = 0; i < (thorny ? 9 : 6); ++i) {
            int x = r.range(3, w - 4), y = r.range(2, h - 4);
            // Points that miss the bush are dropped and not drawn again, so the count in the loop
            // is an upper limit.
            if (!s.at(x, y).a) continue;
            if (thorny) {
                s.set(x, y, BONE_L);
            } else if (f == "deco_bush_flower.png") {
                Rgba p = i % 2 ? PINK : WHITE;
                s.set(x, y, p);
                s.set(x + 1, y, p);
                s.set(x, y + 1, p);
                s.set(x + 1, y + 1, YELLOW);
            } else {
                s.set(x, y, GRASS_XL);
            }
        }
    } else if (f == "deco_rock_small.png" || f == "deco_rock_large.png") {
        s.ellipse(cx, h * 0.58f, cx - 0.5f, h * 0.42f, STONE);
        s.ellipse(cx - w * 0.12f, h * 0.45f, w * 0.28f, h * 0.24f, STONE_L);
        s.ellipse(cx + w * 0.15f, h * 0.72f, w * 0.3f, h * 0.18f, STONE_D);
        s.set(int(cx - w * 0.2f), int(h * 0.35f), STONE_XL);
        // Both rocks share the shapes above, which scale with the size; only the 24 wide one has
        // room for a crack and moss, not the 14 wide one.
        if (w > 16) {
            s.line(int(cx + 2), int(h * 0.3f), int(cx + 4), int(h * 0.6f), STONE_D);
            s.ellipse(cx - 5, h * 0.8f, 2.5f, 1.5f, MOSS);
        }
    } else if (f == "deco_mushroom_red.png") {
        s.rect(5, 9, 4, 8, BONE_L);
        s.rect(7, 9, 2, 8, BONE);
        s.ellipse(cx, 6.5f, 6, 5, RED);
        s.rect(1, 8, 12, 2, RED_D);
        s.circle(4, 5, 1.2f, WHITE);
        s.circle(8.5f, 3, 1, WHITE);
        s.circle(10, 6.5f, 1, WHITE);
        s.set(6, 7, WHITE);
    } else if (f == "deco_cactus.png") {
        s.rect(4, 2, 4, 19, GREEN);
        s.rect(5, 1, 2, 1, GREEN);
        s.rect(5, 3, 1, 17, GREEN_L);
        s.rect(0, 7, 2, 6, GREEN);
        s.rect(0, 12, 4, 2, GREEN);
        s.rect(10, 5, 2, 6, GREEN);
        s.rect(8, 10, 4, 2, GREEN);
        s.set(6, 0, PINK);
        for (int y = 4; y < 19; y += 3)
            s.set(7, y, BONE_L);
    } else {
        // An unknown decoration: a crate, so a new kind never shows as nothing.
        s.rect(1, 1, w - 2, h - 2, WOOD);
        // The crate keeps one pixel free on each side for the outline, whatever size is asked for.
        s.frame(1, 1, w - 2, h - 2, WOOD_D);
        s.line(1, 1, w - 2, h - 2, WOOD_D);
    }
    finish(s);
    return s;
}
} // namespace

const std::vector<DecoKind>& deco_kinds() {
    // Tall things have a negative offset so that their foot stays near the cell: the oak is 32
    // high and centred 12 above the cell centre, so its lower edge lies 4 below it.
    static const std::vector<DecoKind> kinds {
        { "deco_lamp_post.png", 14, 28, -6 },   { "deco_fountain.png", 24, 20, -2 },
        { "deco_well.png", 16, 25, -6 },        { "deco_stair_down.png", 16, 16, 0 },
        { "deco_stair_up.png", 16, 16, 0 },     { "deco_tree_oak.png", 24, 32, -12 },
        { "deco_tree_pine.png", 21, 36, -16 },  { "deco_tree_dead.png", 20, 30, -10 },
        { "deco_tree_palm.png", 24, 32, -12 },  { "deco_tree_snow.png", 21, 36, -16 },
        { "deco_bush_green.png", 20, 14, -2 },  { "deco_bush_thorny.png", 20, 14, -2 },
        { "deco_bush_flower.png", 20, 15, -2 }, { "deco_rock_small.png", 14, 10, 0 },
        { "deco_rock_large.png", 24, 18, -2 },  { "deco_mushroom_red.png", 13, 18, -4 },
        { "deco_cactus.png", 12, 22, -6 },
    };
    return kinds;
}

Image make_deco(const std::string& file, int w, int h) { return draw_deco(file, w, h).scaled(DECO_SCALE); }

Image make_door(bool open) {
    // Closed: a plank door filling its 16 by 16 cell. Open: the door swung against the frame, 16 by 19.
    Image s(16, open ? 19 : 16);
    if (!open) {
        s.rect(0, 0, 16, 16, STONE);
        s.rect(0, 0, 16, 2, STONE_L);
        s.rect(2, 2, 12, 14, WOOD);
        for (int x = 2; x < 14; x += 3)
            s.rect(x, 2, 1, 14, WOOD_D);
        s.rect(2, 5, 12, 1, IRON);
        s.rect(2, 12, 12, 1, IRON);
        s.rect(11, 8, 2, 2, GOLD_L);
        s.rect(3, 2, 1, 14, WOOD_L);
    } else {
        // The doorway starts at row 3, so it fills the lower 16 rows, and only the leaf reaches
        // into the 3 rows above.
        s.rect(0, 3, 16, 16, STONE);
        s.rect(0, 3, 16, 2, STONE_L);
        s.rect(2, 5, 12, 14, BLACK);
        s.rect(2, 15, 12, 4, SLATE_D);
        // The door leaf seen edge-on against the left post, leaning out of the frame.
        s.rect(0, 0, 5, 19, WOOD);
        s.rect(0, 0, 1, 19, WOOD_L);
        s.rect(4, 0, 1, 19, WOOD_D);
        s.rect(0, 4, 5, 1, IRON);
        s.rect(0, 14, 5, 1, IRON);
    }
    Image framed(s.w() + 0, s.h());
    framed.blit(s, 0, 0);
    // The border replaces the outermost pixels of the art, as a door reaches the image edge and
    // has no margin for an outline around it.
    framed.frame(0, 0, framed.w(), framed.h(), INK);
    return framed.scaled(DECO_SCALE);
}

Image make_teleport_sheet(bool out) {
    // Drawn on a 25 pixel grid per frame and enlarged five times to the 125 pixel cells.
    constexpr int CELL = 25, SCALE = 5;
    Image sheet(4 * CELL, 4 * CELL);
    Rgba ring = out ? PURPLE_L : CYAN, core = out ? PURPLE : BLUE_L, spark = out ? PINK : CYAN_L;
    for (int frame = 0; frame < 16; ++frame) {
        // Frames run row by row: frame 6 is the third cell of the second row, at 50, 25.
        int ox = (frame % 4) * CELL, oy = (frame / 4) * CELL;
        // Sixteen frames make one full turn, so frame 15 leads back into frame 0.
        float t = frame / 16.0f * 2 * PI;
        Image c(CELL, CELL);
        float pulse = 0.5f + 0.5f * std::sin(t);
        c.circle(12.5f, 12.5f, 11.5f, rgb(0x000000, 0));
        c.ellipse(12.5f, 12.5f, 10, 10, Rgba { core.r, core.g, core.b, uint8_t(60 + 40 * pulse) });
        c.ellipse(12.5f, 12.5f, 6 + pulse, 6 + pulse, Rgba { ring.r, ring.g, ring.b, 140 });
        c.ellipse(12.5f, 12.5f, 3, 3, Rgba { spark.r, spark.g, spark.b, 220 });
        for (int i = 0; i < 3; ++i) { // three orbiting sparks, turning inward for the exit
            float a = t * (out ? -1.0f : 1.0f) + i * 2 * PI / 3;
            // The exit's sparks drift outward from radius 4 to 9.6 and circle the other way; the
            // entrance's close in from 10 to 4.4. The step of 5 frames per spark keeps the three
            // from jumping back at the same moment.
            float r = out ? 4 + 6 * ((frame + i * 5) % 16) / 16.0f : 10 - 6 * ((frame + i * 5) % 16) / 16.0f;
            int x = int(12.5f + std::cos(a) * r), y = int(12.5f + std::sin(a) * r);
            c.rect(x, y, 2, 2, WHITE);
            c.set(x - 1, y, spark);
        }
        for (int a = 0; a < 32; ++a) {
            // Over the loop the ring turns a quarter, which is 8 of its 32 dots. Every fourth dot
            // is left out, so the pattern falls onto itself and the loop has no seam.
            float ang = a * 2 * PI / 32 + t * 0.25f;
            if ((a + frame) % 4 == 0) continue;
            c.set(int(12.5f + std::cos(ang) * 11), int(12.5f + std::sin(ang) * 11), ring);
        }
        sheet.blit(c, ox, oy);
    }
    return sheet.scaled(SCALE);
}

} // namespace artgen
