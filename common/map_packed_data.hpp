#pragma once
// The built-in grids of the nine fixed maps, used when a map's text file is missing or empty.
// They are the committed text maps data/maps/<key>.txt, compiled into the library when it is
// built and read by the same reader as the files, so the two cannot differ. A map whose file
// did not exist at build time has no built-in grid.

#include "common/tile_grid.hpp"

#include <array>
#include <string_view>

namespace vandor {

struct MapPackedData {
    // The fixed maps that have a built-in grid once their text file exists.
    static constexpr std::array<std::string_view, 9> KEYS = {
        "mapa_vandor", "mapa_caverna", "mapa_floresta",       "mapa_leste", "mapa_leste_profundo",
        "mapa_norte",  "mapa_oeste",   "mapa_oeste_profundo", "mapa_sul",
    };
    // The grid of a key (a map file's name without directories and ".txt", see
    // packed_key_for); nullptr when none was compiled in. Callers copy it to change it.
    static const TileGrid* tiles(std::string_view key);
};

} // namespace vandor
