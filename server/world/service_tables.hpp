#pragma once
// What the NPC services of the world read from the content: the NPC types with what each one
// sells, where the NPCs stand (fixed maps and world floors), and the transport's regions with
// their level gate, fare and arrival tile. Prices come from these tables and the item
// catalogue, never from a client.

#include "common/content_records.hpp"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace server::world {

struct NpcSpot {
    std::string type;
    std::string map_id; // a fixed map id or world_floor<N>
    int x { 0 };
    int y { 0 };
};

struct Region {
    vandor::RegionTier tier;
    int floor { 0 };
    int x { 0 };
    int y { 0 };
};

class ServiceTables {
public:
    // Reads <content_dir>/data/npcs.json, data/maps/maps.json, world_data.json,
    // region_tiers.json and world_tables.json; cached per folder like the world's content.
    static std::shared_ptr<const ServiceTables> load(const std::string& content_dir);

    std::map<std::string, vandor::NpcConfig, std::less<>> npc_types;
    std::vector<NpcSpot> spots;
    std::vector<Region> regions;

    const vandor::NpcConfig* npc(std::string_view type) const;
    const Region* region(std::string_view id) const;
    // The shop entry of `item_name` in the list of the NPC type; null when it does not sell it.
    const engine::Record* shop_entry(std::string_view type, std::string_view item_name) const;
    // The quest of that id among all NPCs' quests; null when none has it.
    const vandor::QuestConfig* quest(std::string_view id) const;
    // An NPC of `type` on map_id within `range` tiles of (x, y) on each axis.
    bool npc_near(std::string_view type, std::string_view map_id, int x, int y, int range) const;
};

} // namespace server::world
