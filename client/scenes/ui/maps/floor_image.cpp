/*
 * Turns tile grids into images of one pixel per tile, through a colour table indexed by id. Both
 * bake functions check the size first, fill one RGB buffer row by row and build the image from it.
 * For a fixed map, decorations and then objects are painted over the tiles in that same buffer, so
 * the last write to a pixel is the one that shows.
 */
#include "client/scenes/ui/maps/floor_image.hpp"

#include <array>

namespace vandor {

namespace {

// By id: ids 0 to 7 are the ground colours, the rest the colours of the ids from 8 up.
constexpr std::array<Rgb, 120> COLORS = { {
    { 76, 76, 76 },    { 89, 67, 40 },    { 63, 153, 51 },   { 120, 90, 55 },   { 90, 90, 90 },
    { 220, 190, 110 }, { 55, 55, 70 },    { 60, 80, 55 },    { 25, 115, 242 },  { 242, 115, 25 },
    { 25, 25, 25 },    { 30, 35, 28 },    { 35, 25, 25 },    { 20, 20, 20 },    { 28, 28, 35 },
    { 40, 35, 25 },    { 30, 30, 30 },    { 25, 35, 25 },    { 22, 22, 22 },    { 40, 22, 22 },
    { 25, 22, 22 },    { 20, 20, 25 },    { 45, 35, 22 },    { 28, 28, 28 },    { 18, 18, 22 },
    { 30, 38, 28 },    { 20, 55, 160 },   { 200, 80, 20 },   { 180, 220, 240 }, { 210, 175, 95 },
    { 195, 160, 80 },  { 160, 130, 70 },  { 130, 95, 55 },   { 145, 110, 60 },  { 215, 185, 105 },
    { 22, 22, 28 },    { 65, 85, 55 },    { 225, 235, 245 }, { 110, 100, 85 },  { 160, 145, 110 },
    { 20, 20, 20 },    { 85, 85, 88 },    { 80, 165, 60 },   { 50, 130, 40 },   { 130, 145, 60 },
    { 105, 80, 50 },   { 95, 95, 95 },    { 115, 110, 95 },  { 70, 55, 40 },    { 55, 50, 50 },
    { 45, 42, 45 },    { 75, 150, 65 },   { 90, 170, 70 },   { 55, 125, 45 },   { 20, 60, 180 },
    { 40, 100, 200 },  { 35, 90, 190 },   { 40, 110, 170 },  { 225, 195, 115 }, { 200, 175, 100 },
    { 170, 155, 120 }, { 40, 70, 45 },    { 160, 195, 220 }, { 55, 100, 200 },  { 140, 110, 30 },
    { 140, 110, 30 },  { 130, 120, 120 }, { 130, 120, 120 }, { 170, 145, 30 },  { 170, 145, 30 },
    { 100, 90, 60 },   { 100, 90, 60 },   { 80, 55, 35 },    { 85, 60, 38 },    { 85, 60, 38 },
    { 75, 55, 35 },    { 55, 40, 25 },    { 120, 100, 40 },  { 120, 100, 40 },  { 180, 80, 20 },
    { 90, 60, 80 },    { 70, 50, 90 },    { 200, 170, 60 },  { 130, 60, 60 },   { 50, 110, 180 },
    { 55, 100, 155 },  { 110, 75, 40 },   { 110, 75, 40 },   { 90, 70, 45 },    { 90, 70, 45 },
    { 130, 100, 50 },  { 80, 80, 80 },    { 100, 80, 50 },   { 200, 170, 60 },  { 130, 125, 120 },
    { 100, 80, 50 },   { 30, 80, 25 },    { 25, 65, 35 },    { 50, 45, 40 },    { 40, 110, 40 },
    { 200, 220, 230 }, { 35, 100, 30 },   { 25, 75, 25 },    { 80, 140, 50 },   { 90, 85, 80 },
    { 75, 70, 65 },    { 180, 50, 50 },   { 175, 165, 80 },  { 85, 170, 65 },   { 50, 130, 42 },
    { 130, 145, 60 },  { 95, 175, 70 },   { 60, 100, 55 },   { 70, 140, 58 },   { 55, 125, 50 },
    { 105, 80, 45 },   { 255, 220, 40 },  { 255, 220, 40 },  { 51, 51, 51 },    { 15, 15, 15 },
} };

constexpr int GROUND_IDS = 8;

// Refusing sides of 0 or less keeps the size_t casts in the bake code from turning a negative side
// into a huge buffer. A side of exactly MAX_GRID_SIDE passes.
bool too_large(int w, int h) { return w <= 0 || h <= 0 || w > MAX_GRID_SIDE || h > MAX_GRID_SIDE; }

void put(std::vector<uint8_t>& rgb, size_t pixel, Rgb c) {
    // There is no bounds check, so callers must pass an index inside the buffer, counted along the
    // rows. Pixel 5 fills bytes 15 to 17.
    rgb[pixel * 3] = c.r;
    rgb[pixel * 3 + 1] = c.g;
    rgb[pixel * 3 + 2] = c.b;
}

// The tiles into a buffer of 3 bytes a pixel, w by rows.
std::vector<uint8_t> tile_pixels(const TileGrid& grid, int w, int rows) {
    std::vector<uint8_t> rgb(size_t(w) * size_t(rows) * 3);
    size_t i = 0;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < w; ++x)
            put(rgb, i++, tile_color(grid.at(x, y, T_VOID)));
    return rgb;
}

} // namespace

Rgb tile_color(int id) {
    // The table ends at id 119, so 120 and -1 both give the default.
    if (id < 0 || id >= int(COLORS.size())) return DEFAULT_COLOR;
    return COLORS[size_t(id)];
}

// A ground id is refused although the table has a colour for it: 3 gives the default here but {
// 120, 90, 55 } as a tile.
Rgb deco_color(int id) { return id < GROUND_IDS ? DEFAULT_COLOR : tile_color(id); }

Rgb object_color(std::string_view type) {
    if (type == "lamp") return { 230, 200, 80 };
    if (type == "door") return { 160, 110, 60 };
    return { 200, 200, 200 };
}

engine::Image bake_floor_image(const TileGrid& grid, int w, int h) {
    if (too_large(w, h) || grid.empty()) return {};
    // The image can be lower than asked: h 100 with 80 rows gives 80. Its width stays w, and cells
    // past the end of a short row are painted as T_VOID.
    const int rows = std::min(h, grid.h);
    return engine::Image::from_rgb(w, rows, tile_pixels(grid, w, rows));
}

engine::Image bake_map_image(const TileGrid& tiles, int w, int h, const TileGrid& deco,
                             const std::vector<MapObject>& objects) {
    if (too_large(w, h) || tiles.empty()) return {};
    const int rows = std::min(h, tiles.h);
    std::vector<uint8_t> rgb = tile_pixels(tiles, w, rows);
    // The decoration grid may differ in size from the tiles, so only the part they share is
    // visited. A cell past a short row reads as 0 and leaves the tile's colour.
    const int dw = std::min(w, deco.w), dh = std::min(rows, deco.h);
    for (int y = 0; y < dh; ++y)
        for (int x = 0; x < dw; ++x)
            if (const int id = deco.at(x, y, 0); id > 0)
                put(rgb, size_t(y) * size_t(w) + size_t(x), deco_color(id));
    for (const MapObject& o : objects) {
        // A missing coordinate becomes -1 and fails the test below, so such an object is not
        // drawn.
        const int x = o.x.value_or(-1), y = o.y.value_or(-1);
        if (x >= 0 && y >= 0 && x < w && y < rows)
            put(rgb, size_t(y) * size_t(w) + size_t(x), object_color(o.type));
    }
    return engine::Image::from_rgb(w, rows, rgb);
}

} // namespace vandor
