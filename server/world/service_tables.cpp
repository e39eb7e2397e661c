/*
 * Reads the NPC, map and region files of a content folder into one table and answers lookups on
 * it. load builds the table once per folder and hands out the same shared object afterwards, so
 * the lookups need no lock of their own. The pointers they return point into that table and last
 * as long as its owner keeps it.
 */
#include "server/world/service_tables.hpp"

#include "common/tile_rules.hpp"
#include "server/server_log.hpp"

#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <mutex>
#include <sstream>

namespace server::world {
namespace {

namespace rec = engine::rec;
using engine::Record;

constexpr size_t MAX_ROWS = 10000;

// An absent file and text that does not parse both give an empty object, so load goes on with
// fewer rows instead of failing.
Record read_json(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        slog::warn(fmt::format("[world] {} is missing; its services are left out", path.string()));
        return Record::object();
    }
    std::ostringstream s;
    s << in.rdbuf();
    auto r = engine::parse_record(s.str());
    return r ? std::move(*r) : Record::object();
}

} // namespace

std::shared_ptr<const ServiceTables> ServiceTables::load(const std::string& content_dir) {
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<const ServiceTables>> cache;
    // Held through the whole read, so two threads asking for one folder do not both build its
    // table.
    std::lock_guard lock(mutex);
    if (auto it = cache.find(content_dir); it != cache.end()) return it->second;

    auto t = std::make_shared<ServiceTables>();
    const std::filesystem::path root(content_dir);
    const Record npcs = read_json(root / "data/npcs.json");
    for (auto it = npcs.begin(); it != npcs.end() && t->npc_types.size() < MAX_ROWS; ++it)
        if (it->is_object()) t->npc_types.emplace(it.key(), vandor::NpcConfig::read(it.key(), *it));

    const Record maps = read_json(root / "data/maps/maps.json");
    for (auto it = maps.begin(); it != maps.end(); ++it) {
        // Keys that name a world floor are skipped here; the NPCs of the floors come from
        // world_data.json below.
        if (!it->is_object() || vandor::world_floor_of(it.key())) continue;
        for (const vandor::NpcPlacement& n : vandor::MapConfig::read(it.key(), *it).npcs)
            if (t->spots.size() < MAX_ROWS) t->spots.push_back({ n.type, it.key(), n.x, n.y });
    }
    const vandor::WorldData world = vandor::WorldData::read(read_json(root / "data/maps/world_data.json"));
    for (const vandor::NpcPlacement& n : world.npcs)
        if (t->spots.size() < MAX_ROWS)
            t->spots.push_back({ n.type, vandor::world_floor_map_id(n.floor), n.x, n.y });

    // The tiers (gate and fare) and the server's table of where each region is.
    const Record tables = read_json(root / "data/maps/world_tables.json");
    const Record tiers = read_json(root / "data/maps/region_tiers.json");
    for (const vandor::RegionTier& tier : vandor::RegionTier::read_sorted(rec::list(tiers, "regions"))) {
        if (tier.id.empty() || t->regions.size() >= MAX_ROWS) continue;
        // The first row with the tier's id gives the place, and a tier without one is left out.
        // Numbers are brought into range: a floor of 5000 becomes 1000.
        for (const Record& r : rec::list(tables, "regions")) {
            if (!r.is_object() || rec::s(r, "id") != tier.id) continue;
            t->regions.push_back({ tier, rec::clamp_int(rec::i(r, "floor"), -1000, 1000),
                                   rec::clamp_int(rec::i(r, "x"), 0, 65535),
                                   rec::clamp_int(rec::i(r, "y"), 0, 65535) });
            break;
        }
    }
    cache.emplace(content_dir, t);
    return t;
}

const vandor::NpcConfig* ServiceTables::npc(std::string_view type) const {
    // The map's std::less<> lets a string_view be looked up without building a std::string.
    auto it = npc_types.find(type);
    return it == npc_types.end() ? nullptr : &it->second;
}

const Region* ServiceTables::region(std::string_view id) const {
    for (const Region& r : regions)
        if (r.tier.id == id) return &r;
    return nullptr;
}

const engine::Record* ServiceTables::shop_entry(std::string_view type, std::string_view item_name) const {
    const vandor::NpcConfig* n = npc(type);
    if (!n) return nullptr;
    for (const Record& e : n->shop)
        if (rec::s(e, "name") == item_name) return &e;
    return nullptr;
}

const vandor::QuestConfig* ServiceTables::quest(std::string_view id) const {
    if (id.empty()) return nullptr;
    for (const auto& [type, n] : npc_types)
        for (const vandor::QuestConfig& q : n.quests)
            if (q.id == id) return &q;
    return nullptr;
}

bool ServiceTables::npc_near(std::string_view type, std::string_view map_id, int x, int y, int range) const {
    // The area is a square with its edge included: for an NPC at (10, 10) and range 3, (13, 7) is
    // near and (14, 10) is not.
    for (const NpcSpot& s : spots)
        if (s.type == type && s.map_id == map_id && std::abs(s.x - x) <= range && std::abs(s.y - y) <= range)
            return true;
    return false;
}

} // namespace server::world
