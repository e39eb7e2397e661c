#pragma once
// Every picture the client needs: the fixed ones and those the content tables and the code name.
#include "tools/artgen/image.hpp"

#include <functional>
#include <string>
#include <vector>

namespace artgen {

struct AssetEntry {
    std::string path; // relative to the content folder, "assets/..."
    std::function<Image()> make;
    std::string group; // "tiles", "sprites", "icons", "pictures": pages of the contact sheet
    int hframes { 1 }, vframes { 1 };
    int art_scale { 1 };        // how many times the art was enlarged before saving
    double world_scale { 1.0 }; // the table's sprite_scale, for the scene preview
    double offset_y { 0.0 };    // the table's sprite_offset[1]
};

// Reads data/*.json and the client sources under `root` for the paths they name.
std::vector<AssetEntry> build_catalog(const std::string& root, std::vector<std::string>& warnings);

// "res://assets/x.png" or "assets/x.png" -> "assets/x.png"; empty when the path is not a safe PNG path under
// assets/.
std::string normalise_asset_path(const std::string& path);

} // namespace artgen
