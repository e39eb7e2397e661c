/*
 * Turns design records into biomes and paints open country onto a grid. A biome cell is decided on
 * its own, from noise and random values looked up by position and seed. Rivers and roads share one
 * tracer that stamps a square brush along a polyline and leaves the choice of tile to a callback.
 * Roads and river banks look at the tiles already in the grid, so water must be painted before the
 * roads that cross it.
 */
#include "tools/mapgen/terrain.hpp"

#include "common/tile_rules.hpp"
#include "tools/mapgen/noise.hpp"

#include <algorithm>
#include <cmath>

namespace mapgen {

namespace rec = engine::rec;
using namespace vandor;

namespace {

// Entries are [id, weight] pairs; anything shorter or not an array is skipped without an error.
std::vector<Weighted> read_weighted(const Record& list) {
    std::vector<Weighted> out;
    for (const auto& e : list)
        if (e.is_array() && e.size() >= 2) out.push_back({ int(rec::as_i(e[0])), float(rec::as_f(e[1])) });
    return out;
}

} // namespace

Biome Biome::read(const Record& r) {
    Biome b;
    b.ground = read_weighted(rec::list(r, "ground"));
    b.patch_scale = float(rec::f(r, "patch_scale", 7));
    b.scatter = read_weighted(rec::list(r, "scatter"));
    for (const auto& e : rec::list(r, "blobs"))
        b.blobs.push_back(
            { int(rec::i(e, "id")), float(rec::f(e, "threshold", 1)), float(rec::f(e, "scale", 8)) });
    return b;
}

Biomes read_biomes(const Record& r) {
    Biomes out;
    for (const auto& [name, b] : r.items())
        out[name] = Biome::read(b);
    return out;
}

int Biome::ground_at(int x, int y, uint32_t seed) const {
    if (ground.empty()) return T_GRASS;
    float total = 0;
    for (const auto& g : ground)
        total += g.weight;
    // Broad patches, with a sprinkle of single cells of the other grounds for texture.
    float n = fractal_noise(x, y, patch_scale, seed);
    // Stretches the middle of the noise range, 0.2 to 0.8, over 0 to 1 so that grounds at both
    // ends of the list get their share. The cap keeps pick below the total.
    n = std::clamp((n - 0.2f) / 0.6f, 0.0f, 0.999f);
    // The second roll needs its own seed: reusing the first, known to be below 0.06, would nearly
    // pin the choice to the first ground.
    if (cell_random(x, y, seed + 7) < 0.06f) n = cell_random(x, y, seed + 8);
    float pick = n * total;
    for (const auto& g : ground) {
        if (pick < g.weight) return g.id;
        pick -= g.weight;
    }
    return ground.back().id;
}

// The first blob above its threshold wins and ends the cell, so scatter never lands on a blob.
// Scatter comes next, and bare ground is what remains.
void paint_cell(MapGrid& g, int x, int y, const Biome& b, uint32_t seed) {
    int ground = b.ground_at(x, y, seed);
    for (size_t i = 0; i < b.blobs.size(); ++i) {
        const Blob& blob = b.blobs[i];
        if (fractal_noise(x, y, blob.scale, seed + 31 * uint32_t(i + 1)) > blob.threshold) {
            g.set(x, y, blob.id);
            return;
        }
    }
    // One roll serves the whole scatter list. With weights 0.05 and 0.03, a roll of 0.06 misses
    // the first, drops to 0.01 and hits the second, so each weight is a plain chance per cell.
    float r = cell_random(x, y, seed + 13);
    for (const auto& s : b.scatter) {
        if (r < s.weight) {
            // Markers stand on the ground; a plain blocked tile (a barrel, a pillar) replaces it.
            if (is_marker_id(s.id))
                g.set_marker(x, y, s.id, ground);
            else
                g.set(x, y, s.id);
            return;
        }
        r -= s.weight;
    }
    g.set(x, y, ground);
}

std::vector<Cell> read_points(const Record& list) {
    std::vector<Cell> out;
    for (const auto& p : list)
        if (p.is_array() && p.size() >= 2) out.push_back({ int(rec::as_i(p[0])), int(rec::as_i(p[1])) });
    return out;
}

Rect read_rect(const Record& r) {
    if (r.is_array() && r.size() >= 4)
        return { int(rec::as_i(r[0])), int(rec::as_i(r[1])), int(rec::as_i(r[2])), int(rec::as_i(r[3])) };
    return { int(rec::i(r, "x")), int(rec::i(r, "y")), int(rec::i(r, "w")), int(rec::i(r, "h")) };
}

void trace_line(const std::vector<Cell>& pts, int width, uint32_t seed, float wiggle,
                const std::function<void(int, int)>& paint) {
    // Brush reach around the centre: width 3 gives -1 to 1, width 4 gives -1 to 2, so even widths
    // lean right and down.
    int lo = -(width - 1) / 2, hi = width / 2;
    float travelled = 0;
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
        float ax = float(pts[i].x), ay = float(pts[i].y);
        float bx = float(pts[i + 1].x), by = float(pts[i + 1].y);
        float len = std::hypot(bx - ax, by - ay);
        // Two steps per cell of length leave no gaps. The minimum of one keeps t defined when two
        // points coincide.
        int steps = std::max(1, int(len * 2));
        // Perpendicular for the wiggle, which fades out at both ends of each segment so that
        // the line still meets its points.
        float nx = len > 0 ? -(by - ay) / len : 0, ny = len > 0 ? (bx - ax) / len : 0;
        for (int s = 0; s <= steps; ++s) {
            float t = float(s) / float(steps);
            float fade = std::sin(t * 3.14159265f);
            float off = (value_noise(int(travelled + t * len), 0, 9, seed) - 0.5f) * 2 * wiggle * fade;
            int cx = int(std::lround(ax + (bx - ax) * t + nx * off));
            int cy = int(std::lround(ay + (by - ay) * t + ny * off));
            for (int dy = lo; dy <= hi; ++dy)
                for (int dx = lo; dx <= hi; ++dx)
                    paint(cx + dx, cy + dy);
        }
        travelled += len;
    }
}

bool is_water(int id) {
    return id == T_WATER_DEEP || id == T_RIVER_WATER || id == T_WATER_LILY || id == T_SWAMP_WATER ||
           id == T_FROZEN_LAKE || id == T_OCEAN_SHALLOW || id == T_OCEAN_DEEP || id == T_WATERFALL_TOP ||
           id == T_BEACH_WET_SAND;
}

// Both passes use the same seed and wiggle, so the banks follow the same bent line as the water.
void paint_river(MapGrid& g, const std::vector<Cell>& pts, int width, uint32_t seed) {
    // Banks first, one cell wider on each side, then the water over them.
    trace_line(pts, width + 2, seed, 3, [&](int x, int y) {
        if (g.inside(x, y) && !is_water(g.at(x, y)) && cell_random(x, y, seed + 5) < 0.55f)
            g.set(x, y, T_PEBBLE_SHORE);
    });
    trace_line(pts, width, seed, 3, [&](int x, int y) { g.set(x, y, T_RIVER_WATER); });
}

void paint_road(MapGrid& g, const std::vector<Cell>& pts, int width, int tile, uint32_t seed, int bridge) {
    trace_line(pts, width, seed + 77, 2, [&](int x, int y) {
        if (!g.inside(x, y)) return;
        int t = g.at(x, y);
        // Brush stamps overlap. Without this test the next stamp would find a bridge where water
        // was and turn it back into road.
        if (t == bridge && bridge != tile) return; // already a bridge
        g.set(x, y, is_water(t) || t == T_LAVA ? bridge : tile);
    });
}

int coast_x(const Coast& c, int y, uint32_t seed) {
    int x = c.x + int((value_noise(0, y, 23, seed) - 0.5f) * 2 * float(c.amp)) +
            int((value_noise(0, y, 6, seed + 3) - 0.5f) * 3);
    // The shore bends away east at its northern end.
    int bend = c.y0 + 24 - y;
    // With 24 rows of bend the shift is 576 / 6 = 96 columns at y0, 24 columns twelve rows further
    // down, and none from y0 + 24 on.
    if (bend > 0) x += bend * bend / 6;
    return x;
}

void paint_coast(MapGrid& g, const Coast& c, const Biome& beach, uint32_t seed) {
    for (int y = c.y0; y < g.h(); ++y) {
        int sx = coast_x(c, y, seed);
        for (int x = std::max(0, sx); x < g.w(); ++x) {
            // Measured from the true shoreline even when that lies left of the map. With a beach
            // of 5, distances 0 to 4 are sand, 5 is wet sand, 6 to 9 shallows and 10 onwards deep
            // sea.
            int d = x - sx;
            if (d < c.beach)
                paint_cell(g, x, y, beach, seed + 400);
            else if (d == c.beach)
                g.set(x, y, T_BEACH_WET_SAND);
            else if (d < c.beach + 5)
                g.set(x, y, T_OCEAN_SHALLOW);
            else
                g.set(x, y, T_OCEAN_DEEP);
        }
    }
}

} // namespace mapgen
