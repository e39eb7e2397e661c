#pragma once
// Monster walk sheets; the kind of creature is read from its name.
#include "tools/artgen/figures.hpp"

#include <string>

namespace artgen {

// `words` holds the monster's key, display name and sheet path; its kind and colours come from them.
Image monster_frame(const std::string& words, Facing facing, int phase, int frames);
Image monster_sheet(const std::string& words, int hframes, int vframes, const Facing* row_facing);

} // namespace artgen
