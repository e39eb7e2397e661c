#pragma once
// The big interface pictures: logo, login background and the skull sheet.
#include "tools/artgen/image.hpp"

#include <string>

namespace artgen {

// Text in our own pixel letters (letters of "Vandor" and the capitals), one pixel strokes made bold.
Image pixel_text(const std::string& text, Rgba fill);

Image make_logo();
Image make_menu_background();
// Four skull icons (white, yellow, red, black) in the regions the overhead display cuts.
Image make_skull_sheet();

struct SkullRegion {
    int x, y, w, h;
};
constexpr SkullRegion SKULL_REGIONS[4] = {
    { 95, 340, 400, 393 }, { 566, 340, 400, 393 }, { 1031, 340, 400, 393 }, { 1506, 340, 400, 393 }
};

} // namespace artgen
