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

namespace {

// The run-length file read as it streams by, without building the whole document: the largest
// floor's list holds some hundred thousand numbers. The keys and their values are taken as the
// record readers take them (a number cut to a whole one, anything else 0), and a file that is not
// JSON, not an object or nested deeper than MAX_JSON_DEPTH gives nothing.
class MiniFloorReader : public nlohmann::json_sax<Record> {
public:
    bool null() override { return scalar(Record()); }
    bool boolean(bool v) override { return scalar(Record(v)); }
    bool number_integer(number_integer_t v) override { return scalar(Record(v)); }
    bool number_unsigned(number_unsigned_t v) override { return scalar(Record(v)); }
    bool number_float(number_float_t v, const string_t&) override { return scalar(Record(v)); }
    bool string(string_t&) override { return scalar(Record("")); }
    bool binary(binary_t&) override { return scalar(Record()); }
    bool start_object(std::size_t) override { return open(false); }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(true); }
    bool end_array() override { return close(); }
    bool key(string_t& k) override {
        if (_depth == 1) {
            _key = k;
            if (_key == "rle") {
                // A repeated key: the last one counts, as in the document.
                _rle.clear();
                _has_rle = false;
            }
        }
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }

    bool object_seen { false };
    int64_t w { 0 };
    int64_t h { 0 };
    bool has_rle() const { return _has_rle; }
    const std::vector<int64_t>& rle() const { return _rle; }

private:
    // A whole value at the object's top level, or one element of the run list.
    bool scalar(const Record& v) {
        if (_depth == 0) return false; // the document is not an object
        if (_depth == 1) {
            if (_key == "w")
                w = rec::as_i(v, 0);
            else if (_key == "h")
                h = rec::as_i(v, 0);
            else if (_key == "rle")
                _has_rle = false;
        } else if (_depth == 2 && _in_rle) {
            if (_rle.size() >= MAX_VALUES) return false;
            _rle.push_back(rec::as_i(v, 0));
        }
        return true;
    }
    bool open(bool array) {
        if (_depth == 0 && array) return false;
        if (_depth == 0) object_seen = true;
        if (_depth == 1) {
            if (_key == "w")
                w = 0;
            else if (_key == "h")
                h = 0;
            else if (_key == "rle") {
                _in_rle = array;
                _has_rle = array;
            }
        } else if (_depth == 2 && _in_rle) {
            // A list or object inside the runs is one element that reads as 0.
            if (_rle.size() >= MAX_VALUES) return false;
            _rle.push_back(0);
        }
        return ++_depth <= MAX_JSON_DEPTH;
    }
    bool close() {
        --_depth;
        if (_depth == 1) _in_rle = false;
        return true;
    }

    // More values than the largest grid could use twice over: the file is refused.
    static constexpr size_t MAX_VALUES = 2 * size_t(MAX_GRID_SIDE) * size_t(MAX_GRID_SIDE);
    int _depth { 0 };
    std::string _key;
    bool _in_rle { false };
    bool _has_rle { false };
    std::vector<int64_t> _rle;
};

} // namespace

TileGrid parse_floor_mini(std::string_view text) {
    MiniFloorReader r;
    if (!Record::sax_parse(text.begin(), text.end(), &r) || !r.object_seen) return {};
    const int64_t w = r.w, h = r.h;
    if (w <= 0 || h <= 0 || w > MAX_GRID_SIDE || h > MAX_GRID_SIDE) return {};
    if (!r.has_rle() || r.rle().empty()) return {};
    const std::vector<int64_t>& rle = r.rle();

    const size_t total = static_cast<size_t>(w) * static_cast<size_t>(h);
    std::vector<int> ids;
    // Grows with the runs, so a file that promises a huge floor and stops short costs little.
    for (size_t i = 0; i + 1 < rle.size(); i += 2) {
        const int id = rec::whole(rle[i]);
        const int64_t count = rle[i + 1];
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
