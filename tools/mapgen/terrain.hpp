#pragma once
// Open country: biomes painted as noisy patches of their ground tiles with scattered trees and
// rocks, zones that give each part of a map its biome, the coast, rivers, and roads with bridges.

#include "engine/core/record.hpp"
#include "tools/mapgen/map_grid.hpp"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace mapgen {

using engine::Record;

struct Weighted {
    int id { 0 };
    float weight { 1 };
};

// Patches of another tile where a noise field rises above a threshold (ponds, rock ridges).
struct Blob {
    int id { 0 };
    float threshold { 1 };
    float scale { 8 };
};

struct Biome {
    std::vector<Weighted> ground; // patches, picked by a noise field
    float patch_scale { 7 };
    std::vector<Weighted> scatter; // markers, weight = chance per cell
    std::vector<Blob> blobs;

    static Biome read(const Record& r);
    // The plain ground id at a cell (no blobs, no scatter).
    int ground_at(int x, int y, uint32_t seed) const;
};

using Biomes = std::map<std::string, Biome>;
Biomes read_biomes(const Record& r);

// Paints every cell for which `zone_of` names a biome.
void paint_cell(MapGrid& g, int x, int y, const Biome& b, uint32_t seed);

// A polyline of cells.
std::vector<Cell> read_points(const Record& list);
Rect read_rect(const Record& r);

// Stamps a brush of the given width along the polyline, with a gentle wiggle.
// `paint` is called once per covered cell.
void trace_line(const std::vector<Cell>& pts, int width, uint32_t seed, float wiggle,
                const std::function<void(int, int)>& paint);

// Whether an id is water of any kind (rivers, sea, swamp, lakes, lava excluded).
bool is_water(int id);

// A river: water with pebbly banks.
void paint_river(MapGrid& g, const std::vector<Cell>& pts, int width, uint32_t seed);
// A road of `tile`; where it crosses water or lava it becomes a bridge of `bridge`.
void paint_road(MapGrid& g, const std::vector<Cell>& pts, int width, int tile, uint32_t seed, int bridge = 3);

// The east coast: beach, a line of wet sand, shallows, then deep sea to the edge.
struct Coast {
    int x { 0 };     // mean shoreline
    int y0 { 0 };    // first row with sea
    int amp { 6 };   // how far the shore wanders
    int beach { 5 }; // width of the sand
};
void paint_coast(MapGrid& g, const Coast& c, const Biome& beach, uint32_t seed);
// The shoreline column of a row (cells at or beyond it are beach or sea).
int coast_x(const Coast& c, int y, uint32_t seed);

} // namespace mapgen
