#pragma once
// Writes what the generator made: the fixed maps as text grids with their decoration grids, each
// world floor in its three files, the map table, the world data and the server's world tables.

#include "tools/mapgen/generator.hpp"

#include <string>

namespace mapgen {

// Writes into `dir` (the data/maps folder); false with a message when a file cannot be written.
bool write_all(const Output& out, const std::string& dir, std::string& error);

// One record per line inside the lists, so that the files read well and diff well.
std::string pretty_json(const Record& r);

} // namespace mapgen
