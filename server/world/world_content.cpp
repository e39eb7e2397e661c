/*
 * Reads the content folder into one WorldContent: fixed maps, world floors, world data, places,
 * zones and items. load is the way in and keeps one shared result per folder, while read does the
 * work, passing each file through read_content and its path and size checks. Missing or malformed
 * files do not stop the load: tables count as empty, maps and floors without a grid are left out,
 * and places keep their defaults. Items are stored once and found through two indexes, by id and
 * by name.
 */
#include "server/world/world_content.hpp"

#include "common/floor_files.hpp"
#include "common/map_files.hpp"
#include "common/map_packed_data.hpp"
#include "common/tile_rules.hpp"
#include "server/server_log.hpp"

#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <mutex>
#include <sstream>

namespace server::world {
namespace {

namespace fs = std::filesystem;
namespace rec = engine::rec;
using engine::Record;

// No content file comes near this; a bigger one is not read.
constexpr std::uintmax_t MAX_FILE_BYTES = 64u << 20;
constexpr size_t MAX_TABLE_ROWS = 4096;

// A file under the content folder, by a relative path that must stay inside it.
std::optional<std::string> read_content(const fs::path& root, const std::string& relative) {
    // Normalizing first makes the ".." test sufficient for the written path: "a/../../b" becomes
    // "../b" and is refused, while "data/maps/../items.json" becomes "data/items.json" and passes.
    // The empty test must come before begin() is dereferenced.
    const fs::path rel = fs::path(relative).lexically_normal();
    if (rel.empty() || rel.is_absolute() || *rel.begin() == "..") return std::nullopt;
    const fs::path path = root / rel;
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    // A missing file ends here too, since file_size reports it through ec instead of throwing.
    if (ec || size > MAX_FILE_BYTES) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Returns an empty object on failure, so callers can loop over the result or look up keys without
// a check of their own.
Record read_table(const fs::path& root, const std::string& relative) {
    auto text = read_content(root, relative);
    if (!text) {
        slog::warn(fmt::format("[world] {} is missing", relative));
        return Record::object();
    }
    auto parsed = engine::parse_record(*text);
    if (!parsed || !parsed->is_object()) {
        slog::error(fmt::format("[world] {} is not a JSON object", relative));
        return Record::object();
    }
    return std::move(*parsed);
}

vandor::TileGrid read_map_grid(const fs::path& root, const vandor::MapConfig& m) {
    auto text = read_content(root, vandor::map_content_path(m.file));
    // A file on disk wins over the packed grid, which serves when the file is missing, unreadable
    // or empty. A JSON map that fails to parse does not fall back to it: the result is an empty
    // grid, and read leaves the map out.
    if (text && !text->empty()) {
        if (vandor::is_json_map_file(m.file)) {
            if (auto g = vandor::parse_json_map(*text)) return std::move(*g);
            slog::error(fmt::format("[world] map {}: {} is not a JSON map", m.id, m.file));
            return {};
        }
        return vandor::parse_text_map(*text);
    }
    if (const vandor::TileGrid* packed = vandor::MapPackedData::tiles(vandor::packed_key_for(m.file)))
        return *packed;
    return {};
}

// Takes the defaults by value and overwrites what the record gives, so a record with just "x"
// keeps the default map and y. "map" wins when "floor" is given too; a floor of -5000 is read as
// -1000.
Place read_place(const Record& r, Place def) {
    if (!r.is_object()) return def;
    if (rec::has(r, "map"))
        def.map_id = rec::s(r, "map", def.map_id);
    else if (rec::has(r, "floor"))
        def.map_id = vandor::world_floor_map_id(rec::clamp_int(rec::i(r, "floor"), -1000, 1000));
    def.x = rec::clamp_int(rec::i(r, "x", def.x), 0, vandor::MAX_GRID_SIDE);
    def.y = rec::clamp_int(rec::i(r, "y", def.y), 0, vandor::MAX_GRID_SIDE);
    return def;
}

} // namespace

std::shared_ptr<const WorldContent> WorldContent::load(const std::string& content_dir) {
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<const WorldContent>> cache;
    std::error_code ec;
    // The canonical path is the key, so different spellings of one folder share an entry; if it
    // cannot be resolved, the path is used as given.
    std::string key = fs::weakly_canonical(content_dir, ec).string();
    if (ec) key = content_dir;
    // Held through the read as well, so two threads asking for the same folder load it once and
    // the second gets the finished result. Entries are never dropped: later changes to the files
    // are not seen by this process.
    std::lock_guard lock(mutex);
    auto& slot = cache[key];
    if (!slot) slot = read(content_dir);
    return slot;
}

std::shared_ptr<const WorldContent> WorldContent::read(const std::string& content_dir) {
    auto c = std::make_shared<WorldContent>();
    const fs::path root(content_dir);

    const Record maps = read_table(root, "data/maps/maps.json");
    for (auto it = maps.begin(); it != maps.end(); ++it) {
        // Keys that name a world floor are skipped here, because floors are read from their own
        // files further down.
        if (!it->is_object() || vandor::world_floor_of(it.key())) continue;
        FixedMap m { vandor::MapConfig::read(it.key(), *it), {} };
        m.grid = read_map_grid(root, m.config);
        if (m.grid.empty()) {
            slog::warn(fmt::format("[world] map {} has no grid; left out", it.key()));
            continue;
        }
        c->maps.emplace(it.key(), std::move(m));
    }

    auto floor_file = [&](const std::string& name) { return read_content(root, "data/maps/" + name); };
    for (int f = vandor::FLOOR_FILE_MIN; f <= vandor::FLOOR_FILE_MAX; ++f) {
        WorldFloor wf { f, vandor::read_floor(f, floor_file), {} };
        // Floors without a grid are not stored, so a number in the range may be absent from
        // floors.
        if (wf.grid.empty()) continue;
        if (auto text = floor_file(vandor::floor_map_file(f))) wf.deco = vandor::parse_deco_json(*text);
        c->floors.emplace(f, std::move(wf));
    }

    c->world = vandor::WorldData::read(read_table(root, "data/maps/world_data.json"));

    const Record tables = read_table(root, "data/maps/world_tables.json");
    // The current value goes in as the default, so a missing table or key leaves it in force.
    c->respawn = read_place(rec::obj(tables, "respawn"), c->respawn);
    c->start = read_place(rec::obj(tables, "start"), c->start);
    for (const Record& r : rec::list(tables, "pz")) {
        // Counts the rows kept, so skipped entries that are not objects do not use up the limit.
        if (c->pz.size() >= MAX_TABLE_ROWS) break;
        if (!r.is_object()) continue;
        // Out-of-range numbers are clamped and the row is kept: a width of -3 becomes 0.
        c->pz.push_back({ rec::clamp_int(rec::i(r, "floor"), -1000, 1000),
                          rec::clamp_int(rec::i(r, "x"), 0, 65535), rec::clamp_int(rec::i(r, "y"), 0, 65535),
                          rec::clamp_int(rec::i(r, "w"), 0, 65535),
                          rec::clamp_int(rec::i(r, "h"), 0, 65535) });
    }

    const Record items = read_table(root, "data/items.json");
    for (auto it = items.begin(); it != items.end(); ++it)
        if (it->is_object() && !rec::s(*it, "name").empty() && rec::s(*it, "type") != "ui")
            c->add_item(it.key(), *it);

    if (!c->maps.empty() || !c->floors.empty())
        slog::print(fmt::format("[world] {} fixed maps, {} world floors, {} items", c->maps.size(),
                                c->floors.size(), c->item_count()));
    return c;
}

void WorldContent::add_item(std::string id, Record record) {
    // The first item of an id wins; a repeat is ignored before either index is touched.
    if (_by_id.count(id)) return;
    ItemInfo info { std::move(id), std::move(record), {} };
    // Reads from info.record because the record parameter has been moved from by now; the same
    // goes for id below.
    info.config = vandor::ItemConfig::read(info.record);
    // The position the item will have after the push_back at the end. The indexes hold positions
    // instead of pointers, so they stay right while _items grows.
    const size_t index = _items.size();
    _by_id.emplace(info.id, index);
    _by_name.emplace(info.config.name, index); // keeps the first of a name
    _items.push_back(std::move(info));
}

// Returns null for an unknown id. The pointer leads into _items, so it must not outlive this
// content.
const ItemInfo* WorldContent::item_by_id(std::string_view id) const {
    auto it = _by_id.find(std::string(id));
    return it == _by_id.end() ? nullptr : &_items[it->second];
}

// The name must match exactly. When two items share a name, this finds the one added first, and
// the other is reached by id.
const ItemInfo* WorldContent::item_by_name(std::string_view name) const {
    auto it = _by_name.find(std::string(name));
    return it == _by_name.end() ? nullptr : &_items[it->second];
}

} // namespace server::world
