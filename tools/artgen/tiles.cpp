/*
 * Paints the ground, wall, furniture and plant tiles in code and lines them up in one atlas, where
 * a tile's id fixes its place. make_tile picks the recipe for an id and derives a seed from it;
 * the recipes are built from small painters for noise ground, stones, bricks, slabs, planks, grass
 * and water. Objects are drawn on a separate layer that stamp lights, outlines and lays over the
 * tile. The painters overwrite pixels in place, so within a recipe the base texture comes first,
 * then the details, and last the shading of raised walls. No state is kept between tiles.
 */
#include "tools/artgen/tiles.hpp"

#include "tools/artgen/palette.hpp"
#include "tools/artgen/rng.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace artgen {

namespace {

using namespace pal;
constexpr float PI = 3.14159265f;

// Textured ground that wraps every 16 pixels: smooth noise plus grain, dithered between three tones.
void ground(Image& t, Rgba dark, Rgba base, Rgba light, uint64_t seed, float grain = 0.35f, int cell = 4) {
    // The lattice spacing cell has to divide TILE, or the noise no longer meets itself at the tile
    // edge. A grain of 0 gives soft patches only and 1 gives pure pixel noise.
    for (int y = 0; y < TILE; ++y)
        for (int x = 0; x < TILE; ++x) {
            float v = value_noise(float(x), float(y), cell, TILE, seed) * (1 - grain) +
                      cell_hash(x, y, seed + 7, TILE) * grain;
            // The dither shifts v by up to about 0.08 either way, which breaks up the borders
            // between tones. A value of 0.30 becomes 0.22 and dark on the lowest threshold, but
            // 0.38 and base on the highest.
            v += (bayer4(x, y) - 0.5f) * 0.18f;
            t.set(x, y, v < 0.33f ? dark : (v > 0.70f ? light : base));
        }
}

// Two draws may land on the same pixel, so count is an upper limit on the dots seen.
void speckle(Image& t, Rgba c, int count, uint64_t seed) {
    Rng r(seed);
    for (int i = 0; i < count; ++i)
        t.set(r.range(0, 15), r.range(0, 15), c);
}

// Wrapping Voronoi cells: index of nearest point and the gap to the second nearest.
struct Cell {
    // Built from the wrapped grid position, so a stone that crosses the tile edge has the same id,
    // and with it the same tone, on both sides.
    int id;
    // Close to 0 on the border between two cells and larger towards the middle, which lets callers
    // draw mortar or cracks with one threshold.
    float edge;
    float dx, dy; // offset from the cell's point
};
Cell voronoi(int x, int y, int grid, uint64_t seed) {
    int n = TILE / grid;
    float best = 1e9f, second = 1e9f;
    Cell out { 0, 0, 0, 0 };
    // The search goes one grid cell beyond the tile on each side, because the nearest point to an
    // edge pixel may belong to the neighbouring copy. With grid 4 that makes 6 by 6 candidates.
    for (int gy = -1; gy <= n; ++gy)
        for (int gx = -1; gx <= n; ++gx) {
            // Maps -1 to the last cell and n to the first, so the copies outside the tile use the
            // same point offsets as the cells inside. Adding n first matters because the remainder
            // of a negative number is negative in C++.
            int wx = (gx + n) % n, wy = (gy + n) % n;
            // The point stays between 0.2 and 0.8 of its grid cell, so two points never coincide;
            // with grid 8 that is 1.6 to 6.4 pixels in. The y offset uses seed + 1 to vary
            // independently of x.
            float px = gx * grid + grid * (0.2f + 0.6f * cell_hash(wx, wy, seed, n));
            float py = gy * grid + grid * (0.2f + 0.6f * cell_hash(wx, wy, seed + 1, n));
            float dx = x + 0.5f - px, dy = y + 0.5f - py;
            float d = std::sqrt(dx * dx + dy * dy);
            if (d < best) {
                // The old best has to move to second before it is replaced. Distances 5, 3, 4 in
                // that order end with best 3 and second 4, so edge is 1.
                second = best;
                best = d;
                out = Cell { wy * n + wx, 0, dx, dy };
            } else if (d < second) {
                second = d;
            }
        }
    out.edge = second - best;
    return out;
}

// Rounded stones with mortar between them, lit from the top left.
void cobbles(Image& t, Rgba mortar, Rgba dark, Rgba base, Rgba light, int grid, uint64_t seed,
             float gap = 1.1f) {
    for (int y = 0; y < TILE; ++y)
        for (int x = 0; x < TILE; ++x) {
            Cell c = voronoi(x, y, grid, seed);
            if (c.edge < gap) {
                t.set(x, y, mortar);
                continue;
            }
            // The tone is hashed from the cell id and not from the pixel, so a whole stone shares
            // one colour.
            float tone = cell_hash(c.id, 0, seed + 3, 1 << 20);
            Rgba col = tone < 0.3f ? dark : (tone > 0.75f ? light : base);
            // Positive up and left of the stone's point, negative down and right. With grid 4, a
            // pixel offset by (-1, -1) gives 0.5 and is brightened, but only in the rim next to
            // the mortar; the middle of the stone keeps its flat tone.
            float lit = -(c.dx + c.dy) / grid;
            if (lit > 0.35f && c.edge < gap + 1.6f)
                col = shade(col, 1.18f);
            else if (lit < -0.35f && c.edge < gap + 1.6f)
                col = shade(col, 0.8f);
            t.set(x, y, col);
        }
}

// Cracks: Voronoi edges drawn thin over what is there.
void cracks(Image& t, Rgba c, int grid, uint64_t seed, float width = 0.55f) {
    // Calling this with the grid and seed of an earlier cobbles or cracks call follows the same
    // borders; another seed gives an unrelated network.
    for (int y = 0; y < TILE; ++y)
        for (int x = 0; x < TILE; ++x)
            if (voronoi(x, y, grid, seed).edge < width) t.set(x, y, c);
}

// Running bond bricks of bw by bh with a bevel.
void bricks(Image& t, Rgba mortar, Rgba dark, Rgba base, Rgba light, int bw, int bh, uint64_t seed) {
    for (int y = 0; y < TILE; ++y)
        for (int x = 0; x < TILE; ++x) {
            int row = y / bh;
            // Odd rows slide by half a brick, and the wrap joins the pieces at the left and right
            // edges into one brick. For 8 by 4 bricks in row 1, x = 12 gives sx = 0, the first
            // column of brick 0.
            int sx = (x + (row % 2) * (bw / 2)) % TILE;
            int bx = sx % bw, by = y % bh;
            // The last column and row of each brick are mortar, so the visible brick is bw - 1 by
            // bh - 1. With bh = 4, row 0 is the lit edge, row 1 plain, row 2 shaded and row 3
            // mortar.
            if (bx == bw - 1 || by == bh - 1) {
                t.set(x, y, mortar);
                continue;
            }
            float tone = cell_hash(sx / bw, row, seed, 1 << 20);
            Rgba col = tone < 0.3f ? dark : base;
            if (by == 0 || bx == 0)
                col = tone < 0.3f ? base : light;
            else if (by == bh - 2)
                col = shade(col, 0.85f);
            if (cell_hash(x, y, seed + 5, TILE) < 0.08f) col = shade(col, 0.88f);
            t.set(x, y, col);
        }
}

// Square slabs with a light top-left edge and dark bottom-right edge.
void slabs(Image& t, Rgba gap, Rgba dark, Rgba base, Rgba light, int size, uint64_t seed, bool offset) {
    // Base is passed for dark as well, so the texture holds only base with light flecks. The loop
    // below reads these pixels back and tints them, so this call must come first.
    ground(t, base, base, light, seed, 0.5f);
    for (int y = 0; y < TILE; ++y)
        for (int x = 0; x < TILE; ++x) {
            int row = y / size;
            // Without offset the slabs form a plain grid; with it every second row moves by half a
            // slab. A size of 16 leaves just row 0, which never shifts.
            int sx = (x + (offset && row % 2 ? size / 2 : 0)) % TILE;
            int bx = sx % size, by = y % size;
            float tone = cell_hash(sx / size, row, seed + 9, 1 << 20);
            Rgba col = t.at(x, y);
            if (tone < 0.35f) col = mix(col, dark, 0.5f);
            // The gap test comes first so that the joints stay unbroken where they meet the light
            // and dark edges.
            if (bx == size - 1 || by == size - 1)
                col = gap;
            else if (bx == 0 || by == 0)
                col = mix(col, light, 0.5f);
            else if (bx == size - 2 || by == size - 2)
                col = shade(col, 0.9f);
            t.set(x, y, col);
        }
}

void grass(Image& t, Rgba dark, Rgba base, Rgba light, uint64_t seed, int blades = 14) {
    // The ground gets no light tone, so the light pixels come from the blades alone.
    ground(t, dark, base, base, seed, 0.45f);
    Rng r(seed + 11);
    for (int i = 0; i < blades; ++i) {
        int x = r.range(0, 15), y = r.range(0, 15);
        // A blade is a light tip with a base pixel below it and a dark one to the lower left.
        // Adding 15 modulo 16 steps one pixel left without going negative, so blades on the edge
        // wrap round.
        t.set(x, y, light);
        t.set(x, (y + 1) % TILE, base);
        t.set((x + 15) % TILE, (y + 1) % TILE, dark);
    }
}

void water(Image& t, Rgba deep, Rgba base, Rgba light, Rgba foam, uint64_t seed, float calm = 1.0f) {
    for (int y = 0; y < TILE; ++y)
        for (int x = 0; x < TILE; ++x) {
            // Both waves complete whole cycles over 16 pixels in x and in y, which is what makes
            // the tile seamless; new factors have to keep that.
            float w = std::sin((x / 16.0f + y / 8.0f) * 2 * PI) * 0.5f +
                      std::sin((x / 8.0f - y / 16.0f) * 2 * PI) * 0.3f;
            w += (value_noise(float(x), float(y), 8, TILE, seed) - 0.5f) * 0.8f;
            w += (bayer4(x, y) - 0.5f) * 0.25f;
            // calm scales the thresholds for light and foam but not the one for deep. At 0.7,
            // light starts at 0.385 and foam at 0.595, so a smaller value means more highlights.
            Rgba c = w < -0.45f ? deep : (w > 0.55f * calm ? light : base);
            if (w > 0.85f * calm) c = foam;
            t.set(x, y, c);
        }
}

void planks(Image& t, Rgba gap, Rgba dark, Rgba base, Rgba light, uint64_t seed, bool vertical) {
    for (int y = 0; y < TILE; ++y)
        for (int x = 0; x < TILE; ++x) {
            // u runs across the boards and v along them, so a single loop serves both directions.
            // Each board is 4 pixels wide, its first line lightened and its last one the gap.
            int u = vertical ? x : y, v = vertical ? y : x;
            int board = u / 4;
            // One butt joint per board, at a position from 0 to 15 hashed from the board number.
            int joint = int(cell_hash(board, 0, seed, 4) * 16);
            Rgba c = base;
            // Scaling v down and u up stretches the noise along the board, so it reads as wood
            // grain.
            float grain = value_noise(float(v) * 0.5f, float(u) * 4, 4, TILE, seed + board);
            if (grain < 0.3f)
                c = dark;
            else if (grain > 0.78f)
                c = light;
            if (u % 4 == 0) c = mix(c, light, 0.4f);
            if (u % 4 == 3) c = gap;
            if (v == joint) c = gap;
            t.set(x, y, c);
        }
}

// Floor under furniture and town objects.
void object_floor(Image& t, int id) { slabs(t, STONE_D, STONE_D, STONE, STONE_L, 8, 900 + id, false); }

void shadow_ellipse(Image& t, float cx, float cy, float rx, float ry) {
    t.ellipse(cx, cy, rx, ry, rgb(0x000000, 70));
}

// Draws a sprite layer (with outline and rim light) onto the tile.
void stamp(Image& t, Image layer) {
    // The layer is taken by value, so the caller's sprite stays as it was. The rim light goes on
    // before the outline and so works on the bare sprite.
    layer.rim_light();
    layer.outline(INK);
    t.blit(layer, 0, 0);
}

// Returns a complete tile with its own floor, so callers assign it over whatever they had. The
// flags add details to one shared body, and all of them are drawn before the stamp so that the
// outline takes them in.
Image chest(int id, Rgba body_d, Rgba body, Rgba band, bool open, bool ancient, bool mimic) {
    Image t(TILE, TILE);
    object_floor(t, id);
    shadow_ellipse(t, 8, 13.5f, 7, 2);
    Image s(TILE, TILE);
    s.rect(2, 6, 12, 8, body);
    s.rect(2, 11, 12, 3, body_d);
    s.rect(2, 8, 12, 1, band);
    s.rect(4, 6, 1, 8, band);
    s.rect(11, 6, 1, 8, band);
    if (open) {
        // The raised lid fills rows 3 to 5, and the dark opening with a strip of gold covers the
        // top two rows of the body.
        s.rect(3, 3, 10, 3, body_d);
        s.rect(3, 6, 10, 2, BLACK);
        s.rect(5, 6, 6, 1, GOLD_L);
        s.set(7, 5, GOLD_L);
    } else {
        s.rect(2, 4, 12, 3, shade(body, 1.15f));
        s.rect(2, 4, 12, 1, shade(body, 1.3f));
        s.rect(7, 7, 2, 3, ancient ? CYAN : GOLD_L);
    }
    if (mimic) {
        // The teeth go over the dark or lid rows at every second pixel, and one of them replaces a
        // corner of the lock.
        for (int x = 3; x < 13; x += 2)
            s.set(x, 7, BONE_L);
        s.set(5, 5, RED_L);
        s.set(10, 5, RED_L);
    }
    if (ancient) {
        s.set(3, 10, CYAN);
        s.set(12, 10, CYAN);
    }
    stamp(t, s);
    return t;
}

// Paints no ground under the tree, only a shadow and the stamped sprite. The trunk comes first so
// that the crown covers its upper part. Any shape other than 0, 1 or 2 gives the palm.
Image tree_tile(Rgba leaf_d, Rgba leaf, Rgba leaf_l, Rgba trunk, int shape) {
    Image t(TILE, TILE);
    shadow_ellipse(t, 8, 14, 6, 1.6f);
    Image s(TILE, TILE);
    s.rect(7, 9, 2, 6, trunk);
    if (shape == 0) { // round crown
        s.circle(8, 6.5f, 6, leaf);
        s.circle(6.5f, 5, 3, leaf_l);
        s.circle(10, 8.5f, 2.5f, leaf_d);
    } else if (shape == 1) { // pointed
        for (int y = 1; y < 13; ++y) {
            // The crown widens by a pixel on each side every two rows, from 2 pixels across at y =
            // 1 to 14 at y = 12, with a dark row every fourth line to suggest layers of branches.
            int half = 1 + (y * 6) / 12;
            s.rect(8 - half, y, half * 2, 1, (y % 4 == 0) ? leaf_d : leaf);
        }
        s.set(7, 3, leaf_l);
        s.set(6, 6, leaf_l);
    } else if (shape == 2) { // bare branches
        s.line(8, 14, 8, 4, trunk);
        s.line(8, 8, 4, 4, trunk);
        s.line(8, 7, 12, 3, trunk);
        s.line(4, 4, 3, 2, trunk);
        s.line(12, 3, 13, 1, trunk);
    } else { // palm
        s.line(8, 15, 9, 5, trunk);
        s.line(9, 5, 3, 7, leaf);
        s.line(9, 5, 14, 7, leaf);
        s.line(9, 5, 5, 2, leaf);
        s.line(9, 5, 13, 2, leaf_l);
        s.line(9, 4, 9, 1, leaf);
    }
    stamp(t, s);
    return t;
}

Image blob_tile(Rgba d, Rgba b, Rgba l, float rx, float ry, uint64_t seed, Rgba dot = CLEAR) {
    Image t(TILE, TILE);
    shadow_ellipse(t, 8, 13, rx, 2);
    Image s(TILE, TILE);
    // Placing the centre at 13 - ry rests the bottom on row 13, where the shadow lies, whatever
    // the height. An ry of 4.5 spans rows 4 to 13 and an ry of 2.5 rows 8 to 13.
    s.ellipse(8, 13 - ry, rx, ry, b);
    s.ellipse(7, 12 - ry, rx * 0.6f, ry * 0.5f, l);
    s.ellipse(9.5f, 14 - ry * 0.6f, rx * 0.5f, ry * 0.35f, d);
    // The default dot is CLEAR, whose alpha is zero, so plain bushes and rocks skip this and leave
    // the seed unused. With rx 6 and ry 4.5 the dots fall in columns 4 to 12 and rows 6 to 12, on
    // or near the body.
    if (dot.a) {
        Rng r(seed);
        for (int i = 0; i < 5; ++i)
            s.set(r.range(int(8 - rx + 2), int(8 + rx - 2)), r.range(int(13 - 2 * ry + 2), 12), dot);
    }
    stamp(t, s);
    return t;
}

// Blocked rock and wall tiles get a lit top edge and a shaded face at the bottom, so a run of them
// reads as a raised wall rather than as floor.
void raise(Image& t) {
    // Scales the colours already in the tile, so it must run after the texture is finished and
    // only once; a second call would darken the face again. Rows 2 to 11 stay untouched, row 12
    // forms a dark lip, and the rows below alternate between two shades.
    for (int x = 0; x < TILE; ++x) {
        t.set(x, 0, shade(t.at(x, 0), 1.35f));
        t.set(x, 1, shade(t.at(x, 1), 1.15f));
        t.set(x, 12, shade(t.at(x, 12), 0.55f));
        for (int y = 13; y < TILE; ++y)
            t.set(x, y, shade(t.at(x, y), bayer4(x, y) < 0.5f ? 0.7f : 0.78f));
    }
}

} // namespace

// Runs in stages: terrain and chests, then raised walls, then furniture, then plants and stairs.
// An id normally matches one painting stage, and one that matches none comes out as the plain
// STONE fill.
Image make_tile(int id) {
    Image t(TILE, TILE, STONE);
    // The ids lie 7919 apart in seed, so the small offsets the painters add, such as seed + 7, do
    // not reach the seed of another tile.
    uint64_t seed = 1000 + uint64_t(id) * 7919;
    switch (id) {
    case 0:
        slabs(t, STONE_D, STONE, STONE_L, STONE_XL, 8, seed, true);
        break;
    case 1:
        ground(t, DIRT_D, DIRT, DIRT_L, seed);
        speckle(t, STONE_L, 3, seed);
        break;
    case 2:
        grass(t, GRASS_D, GRASS, GRASS_L, seed);
        break;
    case 3:
        planks(t, WOOD_XD, WOOD_D, WOOD, WOOD_L, seed, false);
        break;
    case 4:
        cobbles(t, STONE_D, STONE, STONE_L, STONE_XL, 4, seed);
        break;
    case 5:
        ground(t, SAND_D, SAND, SAND_L, seed, 0.4f);
        speckle(t, SAND_D, 4, seed);
        break;
    case 6:
        slabs(t, SLATE_D, SLATE, STONE_D, STONE, 8, seed, false);
        break;
    case 7:
        slabs(t, STONE_D, STONE, STONE_L, STONE_XL, 8, seed, true);
        // Moss grows where the smooth noise is high, and the fifth of pixel noise frays the edge
        // of each patch. Every third diagonal takes the darker green.
        for (int y = 0; y < TILE; ++y)
            for (int x = 0; x < TILE; ++x)
                if (value_noise(float(x), float(y), 4, TILE, seed + 3) * 0.8f +
                        cell_hash(x, y, seed, TILE) * 0.2f >
                    0.62f)
                    t.set(x, y, (x + y) % 3 ? MOSS : MOSS_D);
        break;
    case 8:
    case 9: {
        slabs(t, STONE_D, STONE, STONE_L, STONE_XL, 8, seed, true);
        Rgba glow = id == 8 ? CYAN : PURPLE_L;
        // Sets 24 points, 15 degrees apart, on a ring of radius 6 round the centre disc. The two
        // ids differ only in their colours and in the seed of the slabs.
        for (int a = 0; a < 24; ++a) {
            float ang = a * 2 * PI / 24;
            t.set(int(8 + std::cos(ang) * 6), int(8 + std::sin(ang) * 6), glow);
        }
        t.circle(8, 8, 2.5f, id == 8 ? CYAN_L : PURPLE);
        break;
    }
    case 10:
        cobbles(t, SLATE_D, SLATE, STONE_D, STONE, 4, seed);
        break;
    case 11:
        cobbles(t, SLATE_D, STONE_D, STONE, STONE_L, 4, seed);
        // Uses the same grid and seed as the cobbles call, so the moss follows the mortar. The
        // limit of 1.4 is wider than the mortar's 1.1, so it also creeps onto the rims of the
        // stones.
        for (int y = 0; y < TILE; ++y)
            for (int x = 0; x < TILE; ++x)
                if (voronoi(x, y, 4, seed).edge < 1.4f && cell_hash(x, y, seed, TILE) < 0.7f)
                    t.set(x, y, MOSS);
        break;
    case 12:
        bricks(t, STONE_D, BRICK_D, BRICK, BRICK_L, 8, 4, seed);
        break;
    case 13:
        ground(t, BLACK, SLATE_D, SLATE, seed, 0.3f, 8);
        cracks(t, BLACK, 8, seed);
        break;
    case 14:
        slabs(t, SLATE_D, SLATE, STONE_D, STONE, 8, seed, false);
        cracks(t, BLACK, 8, seed + 1, 0.5f);
        break;
    case 15:
    case 16: {
        Rgba d = id == 15 ? WOOD_D : IRON_D, b = id == 15 ? WOOD : IRON, l = id == 15 ? WOOD_L : IRON_L;
        t.fill(BLACK);
        // Bars run along every fourth row and column with a light pixel where they cross. The dark
        // column beside each upright gives it depth and leaves holes 2 wide and 3 high.
        for (int y = 0; y < TILE; ++y)
            for (int x = 0; x < TILE; ++x) {
                if (x % 4 == 0 || y % 4 == 0) t.set(x, y, (x % 4 == 0 && y % 4 == 0) ? l : b);
                if (x % 4 == 1 && y % 4 != 0) t.set(x, y, d);
            }
        break;
    }
    case 17:
        ground(t, GRASS_XD, GRASS_D, GRASS, seed, 0.5f, 4);
        for (int y = 0; y < TILE; ++y)
            for (int x = 0; x < TILE; ++x)
                if (cell_hash(x, y, seed + 2, TILE) < 0.12f) t.set(x, y, GRASS_L);
        break;
    case 18:
        bricks(t, BLACK, SLATE_D, SLATE, STONE_D, 8, 4, seed);
        break;
    case 19:
        bricks(t, BRICK_D, RED_D, BRICK, BRICK_L, 6, 3, seed);
        break;
    case 20:
        ground(t, BLACK, SLATE_D, STONE_D, seed, 0.3f, 8);
        cracks(t, BLACK, 4, seed, 0.6f);
        break;
    case 21:
        bricks(t, BLACK, BLACK, SLATE_D, SLATE, 16, 8, seed);
        break;
    case 22: {
        grass(t, GRASS_D, GRASS, GRASS_L, seed);
        // The rails span all 16 columns, so fence tiles placed side by side join up; the posts are
        // drawn over them.
        Image s(TILE, TILE);
        s.rect(0, 5, 16, 2, WOOD);
        s.rect(0, 10, 16, 2, WOOD);
        s.rect(2, 2, 3, 13, WOOD_L);
        s.rect(11, 2, 3, 13, WOOD_L);
        stamp(t, s);
        break;
    }
    case 23: {
        t.fill(BLACK);
        ground(t, SLATE_D, SLATE_D, SLATE, seed);
        for (int x = 1; x < TILE; x += 4) {
            t.rect(x, 0, 2, 16, IRON);
            t.rect(x, 0, 1, 16, IRON_L);
        }
        t.rect(0, 2, 16, 1, IRON_D);
        t.rect(0, 13, 16, 1, IRON_D);
        break;
    }
    case 24:
        ground(t, BLACK, rgb(0x201c24), SLATE_D, seed, 0.4f, 4);
        break;
    case 25:
        bricks(t, STONE_D, STONE, STONE_L, STONE_XL, 8, 4, seed);
        for (int y = 0; y < TILE; ++y)
            for (int x = 0; x < TILE; ++x)
                if (value_noise(float(x), float(y), 4, TILE, seed + 4) > 0.58f)
                    t.set(x, y, y % 2 ? MOSS : GRASS_D);
        break;
    case 26:
        water(t, WATER_XD, WATER_D, WATER, WATER_L, seed);
        break;
    case 27:
        for (int y = 0; y < TILE; ++y)
            for (int x = 0; x < TILE; ++x) {
                // Colour follows the distance from a cell border: brightest on the border itself,
                // then cooling to a dark crust. An edge of 1.0 gives LAVA_L and 3.5 gives LAVA_D,
                // except for the tenth of crust pixels that glow.
                Cell c = voronoi(x, y, 8, seed);
                Rgba col =
                    c.edge < 0.8f ? LAVA_XL : (c.edge < 1.8f ? LAVA_L : (c.edge < 3.0f ? LAVA : LAVA_D));
                if (c.edge >= 3.0f && cell_hash(x, y, seed, TILE) < 0.1f) col = LAVA;
                t.set(x, y, col);
            }
        break;
    case 28:
        ground(t, ICE_D, ICE, ICE_L, seed, 0.2f, 8);
        t.line(2, 12, 6, 8, ICE_L);
        t.line(9, 6, 13, 2, ICE_L);
        break;
    case 29:
        ground(t, SAND_D, SAND, SAND_L, seed);
        cracks(t, SAND_D, 8, seed, 0.5f);
        break;
    case 30:
        ground(t, DIRT_L, SAND_D, SAND, seed);
        cracks(t, DIRT, 8, seed, 0.55f);
        break;
    case 31:
        ground(t, DIRT_D, DIRT, DIRT_L, seed);
        cracks(t, WOOD_XD, 8, seed, 0.55f);
        break;
    case 32:
        ground(t, DIRT, DIRT_L, SAND_D, seed, 0.5f);
        speckle(t, DIRT_D, 6, seed);
        break;
    case 33:
        ground(t, SAND_D, SAND, SAND_L, seed);
        for (int i = 0; i < 4; ++i) {
            Rng r(seed + i);
            int x = r.range(1, 13), y = r.range(1, 13);
            t.rect(x, y, 2, 2, STONE);
            t.set(x, y, STONE_L);
            t.set(x + 1, y + 1, STONE_D);
        }
        break;
    case 34:
        slabs(t, SAND_D, SAND_D, SAND, SAND_L, 8, seed, false);
        break;
    case 35:
        slabs(t, BLACK, SLATE_D, SLATE, STONE_D, 16, seed, false);
        cracks(t, SLATE_D, 8, seed, 0.4f);
        break;
    case 36:
        ground(t, STONE_D, STONE, STONE_L, seed, 0.4f, 8);
        for (int y = 0; y < TILE; ++y)
            for (int x = 0; x < TILE; ++x)
                if (value_noise(float(x), float(y), 4, TILE, seed + 8) > 0.62f)
                    t.set(x, y, (x * y) % 3 ? MOSS : MOSS_D);
        break;
    case 37:
        ground(t, SNOW_D, SNOW, SNOW_L, seed, 0.3f, 4);
        speckle(t, SNOW_L, 6, seed);
        break;
    case 38:
        slabs(t, BONE_D, rgb(0x8c8470), BONE_D, BONE, 8, seed, true);
        t.set(4, 4, GOLD_D);
        t.set(12, 12, GOLD_D);
        break;
    case 39:
        slabs(t, SAND_D, STONE_L, SAND_D, SAND, 8, seed, true);
        break;
    case 40:
        ground(t, SLATE_D, SLATE, STONE_D, seed, 0.3f, 8);
        cracks(t, SLATE_D, 8, seed + 2, 0.45f);
        break;
    case 41:
        bricks(t, STONE_D, STONE, STONE_L, STONE_XL, 8, 4, seed);
        break;
    case 42:
        grass(t, GRASS, GRASS_L, GRASS_XL, seed);
        break;
    case 43:
        grass(t, GRASS_XD, GRASS_D, GRASS, seed);
        break;
    case 44:
        grass(t, DRYGRASS_D, DRYGRASS, DRYGRASS_L, seed);
        break;
    case 45:
    case 118: {
        grass(t, GRASS_D, GRASS, GRASS_L, seed);
        for (int y = 0; y < TILE; ++y)
            for (int x = 0; x < TILE; ++x) {
                // Swapping u and v turns the vertical path of id 45 into the horizontal one of id
                // 118.
                int u = id == 45 ? x : y, v = id == 45 ? y : x;
                // The margin makes one full sine cycle along the path, so its sides meet those of
                // the next tile. At v = 4 it is 4.8 and the path covers u = 5 to 11; at v = 12 it
                // is 3.2 and covers 4 to 12.
                float edge = 4.0f + std::sin(v / 16.0f * 2 * PI) * 0.8f;
                if (u > edge && u < 16 - edge)
                    t.set(x, y,
                          cell_hash(x, y, seed, TILE) < 0.25f
                              ? DIRT_D
                              : (cell_hash(x, y, seed + 1, TILE) < 0.2f ? DIRT_L : DIRT));
            }
        break;
    }
    case 46:
        cobbles(t, STONE_D, STONE_D, STONE, STONE_L, 4, seed + 5, 0.9f);
        break;
    case 47:
        ground(t, STONE_D, STONE, STONE_L, seed, 0.8f, 2);
        break;
    case 48:
        ground(t, WOOD_XD, DIRT_D, DIRT, seed, 0.3f, 8);
        t.ellipse(10, 5, 3, 1.5f, WATER_D);
        t.ellipse(10, 4.6f, 1.6f, 0.6f, WATER_L);
        break;
    case 49:
        ground(t, STONE_D, STONE, STONE_L, seed, 0.3f, 8);
        cracks(t, SLATE, 8, seed, 0.6f);
        break;
    case 50:
        ground(t, STONE_D, STONE, STONE_L, seed, 0.3f, 8);
        t.rect(0, 10, 16, 6, SLATE_D);
        t.rect(0, 10, 16, 1, STONE_XL);
        for (int x = 0; x < TILE; x += 3)
            t.line(x, 11, x + 1, 15, BLACK);
        break;
    case 51:
        grass(t, GRASS_D, GRASS, GRASS_L, seed);
        for (int i = 0; i < 3; ++i) {
            // Each stone draws twice from consecutive generator states, so steps of 3 keep the
            // draws of the three stones apart. The range of 1 to 13 keeps the 2 by 2 stone off the
            // tile edge.
            Rng r(seed + i * 3);
            int x = r.range(1, 13), y = r.range(1, 13);
            t.rect(x, y, 2, 2, STONE);
            t.set(x, y, STONE_L);
            t.set(x + 1, y + 1, STONE_D);
        }
        break;
    case 52: {
        grass(t, GRASS_D, GRASS, GRASS_L, seed);
        Rng r(seed);
        const Rgba petals[] = { RED_L, YELLOW, PINK, WHITE, BLUE_L };
        for (int i = 0; i < 7; ++i) {
            int x = r.range(0, 15), y = r.range(0, 15);
            Rgba p = petals[r.range(0, 4)];
            t.set(x, y, p);
            t.set((x + 1) % 16, y, p);
            t.set(x, (y + 1) % 16, p);
            t.set((x + 1) % 16, (y + 1) % 16, YELLOW);
        }
        break;
    }
    case 53:
    case 114: {
        ground(t, GRASS_D, GRASS, GRASS, seed, 0.4f);
        Rng r(seed);
        for (int i = 0; i < 22; ++i) {
            // Each tuft is three pixels tall, light at the tip and dark at the root, and wraps
            // from the bottom row to the top.
            int x = r.range(0, 15), y = r.range(0, 15);
            for (int k = 0; k < 3; ++k)
                t.set(x, (y + k) % 16, k == 0 ? GRASS_XL : (k == 1 ? GRASS_L : GRASS_D));
        }
        break;
    }
    case 54:
        water(t, WATER_XD, WATER_XD, WATER_D, WATER, seed);
        break;
    case 55:
        water(t, WATER_D, WATER, WATER_L, WATER_XL, seed, 0.8f);
        break;
    case 56: {
        water(t, WATER_D, WATER, WATER_L, WATER_XL, seed);
        // The streaks start at x = 0, 12, 8 and 4 on rows 0, 4, 8 and 12. Each ends three pixels
        // further on, at 15 at most, so none has to wrap.
        for (int y = 0; y < TILE; y += 4)
            t.line((y * 3) % 16, y, (y * 3) % 16 + 3, y, WATER_XL);
        break;
    }
    case 57:
        water(t, WATER_D, WATER, WATER_L, WATER_XL, seed, 1.2f);
        t.circle(6, 7, 3, GREEN);
        t.set(6, 7, WATER);
        t.set(7, 7, WATER);
        t.circle(11.5f, 11.5f, 2, GREEN_L);
        t.set(5, 5, PINK);
        t.set(6, 5, WHITE);
        break;
    case 58:
        ground(t, SAND, SAND_L, SAND_L, seed, 0.4f);
        speckle(t, WHITE, 3, seed);
        break;
    case 59:
        ground(t, SAND_D, rgb(0xb09464), SAND, seed, 0.4f);
        speckle(t, WATER_L, 4, seed);
        break;
    case 60:
        cobbles(t, SAND, STONE, STONE_L, BONE, 4, seed, 1.4f);
        break;
    case 61: {
        water(t, SWAMP_D, SWAMP, MOSS, GRASS_L, seed, 1.2f);
        speckle(t, GREEN_L, 4, seed);
        break;
    }
    case 62:
        ground(t, ICE_D, ICE, ICE_L, seed, 0.15f, 8);
        t.line(1, 4, 9, 2, ICE_L);
        t.line(5, 13, 14, 10, ICE_D);
        break;
    case 63:
        water(t, WATER, WATER_L, WATER_XL, WHITE, seed, 0.7f);
        t.rect(0, 12, 16, 4, WATER_XL);
        // The foam dots step through rows 12, 13 and 14 to form a ragged line.
        for (int x = 0; x < TILE; x += 2)
            t.set(x, 12 + (x / 2) % 3, WHITE);
        break;
    case 64:
        t = chest(id, WOOD_D, WOOD, WOOD_XD, false, false, false);
        break;
    case 65:
        t = chest(id, WOOD_D, WOOD, WOOD_XD, true, false, false);
        break;
    case 66:
        t = chest(id, IRON_D, IRON, IRON_D, false, false, false);
        break;
    case 67:
        t = chest(id, IRON_D, IRON, IRON_D, true, false, false);
        break;
    case 68:
        t = chest(id, GOLD_D, GOLD, GOLD_L, false, false, false);
        break;
    case 69:
        t = chest(id, GOLD_D, GOLD, GOLD_L, true, false, false);
        break;
    case 70:
        t = chest(id, SLATE, STONE_D, BONE_D, false, true, false);
        break;
    case 71:
        t = chest(id, WOOD_D, rgb(0x8c3c2c), WOOD_XD, false, false, true);
        break;
    case 77:
        t = chest(id, BRICK_D, BRICK, GOLD, false, false, false);
        break;
    case 78:
        t = chest(id, BRICK_D, BRICK, GOLD, true, false, false);
        break;
    default:
        break;
    }
    // These ids get the wall shading once their texture is done. A new blocked rock or wall tile
    // has to be listed here as well as in the switch above.
    switch (id) {
    case 10:
    case 12:
    case 13:
    case 18:
    case 19:
    case 20:
    case 21:
    case 24:
    case 25:
    case 35:
    case 40:
        raise(t);
        break;
    default:
        break;
    }
    // Ids 77 and 78 are chests that are already finished, and the floor drawn here would wipe them
    // out. Shadows go straight onto t and the object onto s, so that the stamp does not outline
    // the shadow.
    if (id >= 72 && id <= 95 && id != 77 && id != 78) {
        object_floor(t, id);
        Image s(TILE, TILE);
        switch (id) {
        case 72: // bed
            s.rect(2, 1, 12, 14, WOOD);
            s.rect(3, 2, 10, 3, WHITE);
            s.rect(3, 5, 10, 9, RED);
            s.rect(3, 5, 10, 1, RED_L);
            break;
        case 73: // round table
            shadow_ellipse(t, 8, 12, 6, 2);
            s.circle(8, 8, 6, WOOD);
            s.circle(7, 7, 3.5f, WOOD_L);
            break;
        case 74: // long table
            shadow_ellipse(t, 8, 12, 8, 2);
            s.rect(0, 4, 16, 7, WOOD);
            s.rect(0, 4, 16, 1, WOOD_L);
            s.rect(1, 11, 2, 3, WOOD_D);
            s.rect(13, 11, 2, 3, WOOD_D);
            break;
        case 75: // chair
            s.rect(4, 2, 8, 4, WOOD_D);
            s.rect(4, 6, 8, 5, WOOD);
            s.rect(4, 11, 2, 3, WOOD_D);
            s.rect(10, 11, 2, 3, WOOD_D);
            break;
        case 76: // bookshelf
            s.rect(1, 0, 14, 16, WOOD_D);
            for (int row = 0; row < 3; ++row) {
                s.rect(2, 1 + row * 5, 12, 4, WOOD_XD);
                Rgba books[] = { RED, BLUE, GREEN, GOLD, PURPLE };
                // Odd books start one pixel lower and are one shorter, so all stand on the shelf.
                // Adding the row to the index shifts the colours from shelf to shelf.
                for (int b = 0; b < 6; ++b)
                    s.rect(2 + b * 2, 1 + row * 5 + (b % 2), 2, 4 - (b % 2), books[(b + row) % 5]);
            }
            break;
        case 79: // fireplace
            s.rect(0, 1, 16, 15, STONE);
            s.rect(3, 6, 10, 10, BLACK);
            // The flames are nested from wide and red to narrow and yellow, so the order of these
            // three calls matters.
            s.ellipse(8, 13, 4, 3, LAVA);
            s.ellipse(8, 12, 2.5f, 3, LAVA_L);
            s.ellipse(8, 12.5f, 1, 2, LAVA_XL);
            s.rect(0, 1, 16, 2, STONE_L);
            break;
        case 80: // cauldron
            shadow_ellipse(t, 8, 13.5f, 6, 2);
            s.ellipse(8, 9.5f, 6, 5, SLATE);
            s.ellipse(8, 6, 5.5f, 2, SLATE_D);
            s.ellipse(8, 6, 4, 1.3f, GREEN_L);
            s.set(6, 4, GREEN_L);
            s.set(10, 3, GREEN_L);
            break;
        case 81: // potion shelf
            s.rect(1, 1, 14, 14, WOOD_D);
            s.rect(2, 2, 12, 5, WOOD_XD);
            s.rect(2, 8, 12, 6, WOOD_XD);
            for (int b = 0; b < 4; ++b) {
                Rgba c = (b % 3 == 0) ? RED_L : (b % 3 == 1 ? BLUE_L : GREEN_L);
                s.rect(3 + b * 3, 4, 2, 3, c);
                s.set(3 + b * 3, 3, shade(c, 1.3f));
                s.rect(3 + b * 3, 11, 2, 3, (b % 2) ? PURPLE_L : GOLD_L);
            }
            break;
        case 82: // candle
            shadow_ellipse(t, 8, 13, 3, 1);
            s.rect(7, 7, 2, 6, BONE_L);
            s.rect(5, 12, 6, 2, GOLD);
            s.ellipse(8, 5, 1, 2, LAVA_XL);
            break;
        case 83: // rug
            s.rect(1, 3, 14, 10, RED_D);
            s.frame(2, 4, 12, 8, GOLD);
            s.rect(6, 6, 4, 4, PURPLE);
            break;
        case 84: // fountain
            s.circle(8, 9, 7, STONE_L);
            s.circle(8, 9, 5.5f, WATER);
            s.circle(7, 8, 2, WATER_L);
            s.rect(7, 3, 2, 6, STONE_XL);
            s.set(8, 2, WATER_XL);
            break;
        case 85: // well
            s.circle(8, 10, 6, STONE);
            s.circle(8, 10, 4, BLACK);
            s.rect(2, 1, 2, 9, WOOD);
            s.rect(12, 1, 2, 9, WOOD);
            s.rect(2, 1, 12, 2, WOOD_L);
            break;
        case 86: // barrel
            shadow_ellipse(t, 8, 14, 6, 1.5f);
            s.ellipse(8, 8.5f, 5.5f, 6.5f, WOOD);
            s.rect(3, 5, 10, 1, IRON);
            s.rect(3, 11, 10, 1, IRON);
            s.ellipse(8, 3.5f, 4.5f, 1.6f, WOOD_L);
            break;
        case 87: // barrel stack
            for (int b = 0; b < 3; ++b) {
                // Barrels 0 and 1 lie side by side at x = 4.5 and 11.5; barrel 2 is drawn last,
                // resting on top between them.
                float cx = b == 2 ? 8.0f : 4.5f + b * 7, cy = b == 2 ? 5.0f : 11.0f;
                s.circle(cx, cy, 4, WOOD);
                s.circle(cx, cy, 2.5f, WOOD_L);
                s.set(int(cx), int(cy), WOOD_D);
            }
            break;
        case 88: // crate
        case 89:
            for (int b = 0; b < (id == 88 ? 1 : 3); ++b) {
                // Id 88 is one crate of 12 pixels. Id 89 has three of 8: two at the bottom, at x =
                // 0 and 8, and a third centred above them at x = 4.
                int x = id == 88 ? 2 : (b == 2 ? 4 : b * 8), y = id == 88 ? 3 : (b == 2 ? 0 : 8);
                int sz = id == 88 ? 12 : 8;
                s.rect(x, y, sz, sz, WOOD);
                s.frame(x, y, sz, sz, WOOD_D);
                s.line(x, y, x + sz - 1, y + sz - 1, WOOD_D);
                s.rect(x, y, sz, 1, WOOD_L);
            }
            break;
        case 90: // market cart
            s.rect(1, 3, 14, 7, WOOD);
            s.rect(1, 3, 14, 2, RED);
            s.rect(1, 5, 14, 1, WHITE);
            s.circle(4, 12, 2.5f, WOOD_D);
            s.circle(12, 12, 2.5f, WOOD_D);
            s.set(4, 12, IRON);
            s.set(12, 12, IRON);
            s.rect(3, 6, 2, 2, RED_L);
            s.rect(7, 6, 2, 2, GREEN_L);
            s.rect(11, 6, 2, 2, ORANGE);
            break;
        case 91: // anvil
            shadow_ellipse(t, 8, 13.5f, 6, 1.5f);
            s.rect(2, 5, 12, 3, IRON);
            s.rect(0, 5, 3, 2, IRON);
            s.rect(5, 8, 6, 3, IRON_D);
            s.rect(3, 11, 10, 3, IRON_D);
            s.rect(2, 5, 12, 1, IRON_L);
            break;
        case 92: // signpost
            s.rect(7, 4, 2, 11, WOOD_D);
            s.rect(2, 3, 11, 4, WOOD_L);
            s.set(13, 4, WOOD_L);
            s.set(13, 5, WOOD_L);
            s.set(14, 4, WOOD_L);
            s.line(4, 5, 10, 5, WOOD_D);
            break;
        case 93: // stone pillar
            s.rect(4, 1, 8, 14, STONE_L);
            s.rect(3, 1, 10, 2, STONE_XL);
            s.rect(3, 13, 10, 2, STONE);
            s.rect(6, 3, 1, 10, STONE);
            s.rect(9, 3, 1, 10, STONE);
            break;
        case 94: // statue
            s.rect(3, 12, 10, 3, STONE);
            s.rect(6, 5, 4, 7, STONE_L);
            s.circle(8, 3.5f, 2.2f, STONE_L);
            s.line(10, 6, 12, 2, STONE_XL);
            break;
        case 95: // notice board
            s.rect(3, 9, 2, 6, WOOD_D);
            s.rect(11, 9, 2, 6, WOOD_D);
            s.rect(1, 2, 14, 9, WOOD);
            s.rect(2, 3, 5, 4, BONE_L);
            s.rect(8, 4, 5, 5, BONE);
            s.set(4, 3, RED);
            s.set(10, 4, RED);
            break;
        default:
            break;
        }
        stamp(t, s);
    }
    // The tree, bush and rock tiles replace t altogether, so neither the STONE fill nor any floor
    // remains behind them.
    switch (id) {
    case 96:
        t = tree_tile(GRASS_D, GRASS, GRASS_L, WOOD_D, 0);
        break;
    case 97:
        t = tree_tile(GRASS_XD, GRASS_D, GRASS, WOOD_D, 1);
        break;
    case 98:
        t = tree_tile(WOOD_D, WOOD, WOOD_L, WOOD_D, 2);
        break;
    case 99:
        t = tree_tile(GREEN_D, GREEN, GREEN_L, WOOD_L, 3);
        break;
    case 100: {
        t = tree_tile(GRASS_XD, GRASS_D, SNOW, WOOD_D, 1);
        // Lays snow on rows 1, 5 and 9, each just below or above a dark branch row. It runs after
        // the stamp, so it has to skip clear pixels and the INK outline to keep the tree's shape.
        for (int y = 1; y < 13; y += 4)
            for (int x = 4; x < 12; ++x)
                if (t.at(x, y).a && t.at(x, y) != INK) t.set(x, y, SNOW_L);
        break;
    }
    case 101:
        t = blob_tile(GRASS_D, GRASS, GRASS_L, 6, 4.5f, id);
        break;
    case 102:
        t = blob_tile(GRASS_XD, rgb(0x4c6c34), DRYGRASS, 6, 4.5f, id, BONE_L);
        break;
    case 103:
        t = blob_tile(GRASS_D, GRASS, GRASS_L, 6, 4.5f, id, PINK);
        break;
    case 104:
        t = blob_tile(STONE_D, STONE, STONE_L, 4, 2.5f, id);
        break;
    case 105:
        t = blob_tile(STONE_D, STONE, STONE_L, 7, 5.5f, id);
        break;
    case 106: {
        t = Image(TILE, TILE);
        shadow_ellipse(t, 8, 14, 4, 1.2f);
        Image s(TILE, TILE);
        s.rect(7, 8, 3, 6, BONE_L);
        s.ellipse(8.5f, 7, 5, 3.5f, RED);
        s.set(6, 5, WHITE);
        s.set(10, 6, WHITE);
        s.set(8, 4, WHITE);
        stamp(t, s);
        break;
    }
    case 107: {
        t = Image(TILE, TILE);
        shadow_ellipse(t, 8, 14.5f, 4, 1.2f);
        Image s(TILE, TILE);
        s.rect(6, 2, 4, 13, GREEN);
        s.rect(2, 6, 2, 5, GREEN);
        s.rect(2, 10, 4, 2, GREEN);
        s.rect(12, 4, 2, 5, GREEN);
        s.rect(10, 8, 4, 2, GREEN);
        s.rect(7, 3, 1, 11, GREEN_L);
        stamp(t, s);
        break;
    }
    case 108:
        grass(t, GRASS, GRASS_L, GRASS_XL, seed, 18);
        break;
    case 109:
        grass(t, GRASS_XD, GRASS_D, GRASS, seed, 14);
        speckle(t, GRASS_XD, 8, seed + 3);
        break;
    case 110:
        grass(t, DRYGRASS_D, DRYGRASS, SAND, seed, 16);
        break;
    case 111: {
        grass(t, GRASS_D, GRASS, GRASS_L, seed);
        speckle(t, YELLOW, 3, seed);
        speckle(t, WHITE, 3, seed + 1);
        speckle(t, PINK, 2, seed + 2);
        break;
    }
    case 112:
        grass(t, MOSS_D, MOSS, GRASS_L, seed);
        break;
    case 113: {
        grass(t, GRASS_D, GRASS, GRASS_L, seed);
        // Bare patches follow broad noise with a lattice of 8, while the per-pixel hash mixes the
        // two dirt tones inside them.
        for (int y = 0; y < TILE; ++y)
            for (int x = 0; x < TILE; ++x)
                if (value_noise(float(x), float(y), 8, TILE, seed + 2) > 0.62f)
                    t.set(x, y, cell_hash(x, y, seed, TILE) < 0.4f ? DIRT_D : DIRT);
        break;
    }
    case 115:
        grass(t, WOOD_XD, rgb(0x4c3c24), DRYGRASS_D, seed, 10);
        speckle(t, BLACK, 5, seed);
        break;
    case 116:
    case 117: {
        t.fill(SLATE_D);
        for (int step = 0; step < 4; ++step) {
            int y = step * 4;
            // The brightness of the treads tells the two stairs apart. Id 116 fades from 1.0 at
            // the top to 0.4 at the bottom, and id 117 rises from 0.55 to 1.0.
            float f = id == 116 ? 1.0f - step * 0.2f : 0.55f + step * 0.15f;
            t.rect(1, y, 14, 3, shade(STONE_L, f));
            t.rect(1, y, 14, 1, shade(STONE_XL, f));
            t.rect(1, y + 3, 14, 1, BLACK);
        }
        t.rect(0, 0, 1, 16, BLACK);
        t.rect(15, 0, 1, 16, BLACK);
        break;
    }
    case 119:
        // A fresh image takes the place of the STONE fill, so this tile holds no drawing at all.
        t = Image(TILE, TILE);
        break;
    default:
        break;
    }
    return t;
}

// A tile's column is its id times TILE, all in a single row, so renumbering an id moves its
// picture in the atlas. Each tile depends on its id alone, and the loop could run in any order.
Image make_tile_atlas() {
    Image atlas(TILE * TILE_COUNT, TILE);
    for (int id = 0; id < TILE_COUNT; ++id)
        atlas.blit(make_tile(id), id * TILE, 0);
    return atlas;
}

} // namespace artgen
