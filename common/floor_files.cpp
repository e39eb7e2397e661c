#include "common/floor_files.hpp"

#include "common/map_files.hpp"
#include "engine/core/record.hpp"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace vandor {

namespace rec = engine::rec;

namespace {

constexpr int MAX_JSON_DEPTH = 8;

std::string floor_file(int floor, std::string_view suffix) {
    return "world_floor" + std::to_string(floor) + std::string(suffix);
}

} // namespace

std::string floor_mini_file(int floor) { return floor_file(floor, "_mini.json"); }
std::string floor_map_file(int floor) { return floor_file(floor, "_map.json"); }
std::string floor_text_file(int floor) { return floor_file(floor, ".txt"); }

TileGrid parse_floor_mini(std::string_view text) {
    auto r = engine::parse_record_bounded(text, MAX_JSON_DEPTH);
    if (!r || !r->is_object()) return {};
    const int64_t w = rec::i(*r, "w", 0);
    const int64_t h = rec::i(*r, "h", 0);
    if (w <= 0 || h <= 0 || w > MAX_GRID_SIDE || h > MAX_GRID_SIDE) return {};
    auto it = r->find("rle");
    if (it == r->end() || !it->is_array() || it->empty()) return {};
    const Record& rle = *it;

    const size_t total = static_cast<size_t>(w) * static_cast<size_t>(h);
    std::vector<int> ids;
    // Grows with the runs, so a file that promises a huge floor and stops short costs little.
    for (size_t i = 0; i + 1 < rle.size(); i += 2) {
        const int id = rec::clamp_int(rec::as_i(rle[i], 0), INT_MIN, INT_MAX);
        const int64_t count = rec::as_i(rle[i + 1], 0);
        if (count <= 0) continue;
        const size_t n = static_cast<size_t>(std::min<int64_t>(count, int64_t(total - ids.size())));
        ids.insert(ids.end(), n, id);
        if (ids.size() == total) {
            TileGrid g;
            g.w = static_cast<int>(w);
            g.h = static_cast<int>(h);
            g.ids = std::move(ids);
            return g;
        }
    }
    return {};
}

TileGrid parse_floor_map(std::string_view text) { return parse_json_map(text).value_or(TileGrid {}); }

TileGrid parse_floor_text(std::string_view text) { return parse_text_grid(text, SpacelessLine::SingleId); }

TileGrid read_floor(int floor, const FloorFileLoader& load) {
    struct Form {
        std::string name;
        TileGrid (*parse)(std::string_view);
    };
    const Form forms[] = {
        { floor_mini_file(floor), parse_floor_mini },
        { floor_map_file(floor), parse_floor_map },
        { floor_text_file(floor), parse_floor_text },
    };
    for (const auto& f : forms) {
        auto text = load(f.name);
        if (!text) continue;
        TileGrid g = f.parse(*text);
        if (!g.empty()) return g;
    }
    return {};
}

} // namespace vandor
