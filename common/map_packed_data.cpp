#include "common/map_packed_data.hpp"

#include "common/map_files.hpp"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace vandor {

// Written at build time from data/maps/<key>.txt (see common/CMakeLists.txt).
const std::vector<std::pair<std::string_view, std::string_view>>& compiled_map_texts();

const TileGrid* MapPackedData::tiles(std::string_view key) {
    // Read once, on first use, by the reader of the text files.
    static const std::map<std::string, TileGrid, std::less<>> grids = [] {
        std::map<std::string, TileGrid, std::less<>> out;
        for (const auto& [name, text] : compiled_map_texts()) {
            TileGrid g = parse_text_map(text);
            if (!g.empty()) out.emplace(std::string(name), std::move(g));
        }
        return out;
    }();
    auto it = grids.find(key);
    return it == grids.end() ? nullptr : &it->second;
}

} // namespace vandor
