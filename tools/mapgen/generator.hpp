#pragma once
// The two halves of the generator: the nine fixed maps and the floors of the world, each built
// from its part of the design file. What they make is gathered in `Output`, which the writers
// turn into files.

#include "engine/core/record.hpp"
#include "tools/mapgen/content.hpp"
#include "tools/mapgen/structures.hpp"

#include <map>
#include <string>
#include <vector>

namespace mapgen {

struct FixedMap {
    std::string id;
    MapGrid grid { 0, 0, 0 };
    Record record; // the map table's entry for this map
};

struct Output {
    std::vector<FixedMap> fixed;
    Floors world;
    Record world_objects = Record::array(); // decorations of the floors (lamps)
    Record tables = Record::object();       // the server's world tables
};

// Each returns false with a message when the design cannot be met.
bool generate_fixed_maps(const Record& design, const Biomes& biomes, Output& out, std::string& error);
bool generate_world(const Record& design, const Biomes& biomes, Output& out, std::string& error);

// Building blocks that both halves use.
RoomPlan read_room(const Record& r, const Record& furnishings);
std::vector<int> read_ids(const Record& list_or_name, const Record& furnishings);
Record loot_record(const std::vector<LootItem>& loot);
std::vector<LootItem> read_loot(const Record& list);

} // namespace mapgen
