#pragma once
// Pages that show every tile, frame, icon and picture enlarged, for people to look over.
#include "tools/artgen/catalog.hpp"

#include <string>
#include <vector>

namespace artgen {

// Loads each entry's PNG from `content_dir` and writes one page per group into `out_dir`
// (contact_tiles.png, contact_sprites.png, ...). Returns the number of pages written.
int write_contact_sheets(const std::vector<AssetEntry>& entries, const std::string& content_dir,
                         const std::string& out_dir);

} // namespace artgen
