#pragma once
// Interface icons and item pictures: 16 by 16 art, enlarged to 32 by 32.
#include "tools/artgen/image.hpp"

#include <string>

namespace artgen {

constexpr int ICON_ART = 16;
constexpr int ICON_SCALE = 2;

// An interface icon by file name ("icon_hp_heart.png", "btn_attack_seguir.png"); false when unknown.
bool make_ui_icon(const std::string& file, Image& out);
// An item picture: the table's `type` ("weapon", "potion", "misc"...) picks the family, the words of
// its id, name and path the kind and colour.
Image make_item_icon(const std::string& type, const std::string& words);
// The faded picture of an empty equipment slot.
Image make_slot_icon(const std::string& slot);

} // namespace artgen
