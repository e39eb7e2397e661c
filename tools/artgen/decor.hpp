#pragma once
// Decoration sprites, doors and the teleport animation sheets.
#include "tools/artgen/image.hpp"

#include <string>
#include <vector>

namespace artgen {

struct DecoKind {
    std::string file; // under assets/Tiles/
    int w, h;         // drawn size in world pixels
    int oy;           // drawn this far below the cell centre (negative: above)
};
const std::vector<DecoKind>& deco_kinds();

// Art is drawn at the world size and enlarged this many times, so smooth filtering stays crisp.
constexpr int DECO_SCALE = 4;

Image make_deco(const std::string& file, int w, int h);
Image make_door(bool open);
// 4 by 4 frames of 125 pixels; `out` picks the exit's colours.
Image make_teleport_sheet(bool out);

} // namespace artgen
