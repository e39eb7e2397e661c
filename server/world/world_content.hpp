#pragma once
// The content the world serves, read once from the content folder through the shared readers
// of common/ (so client and server agree on every tile): the fixed maps with their grids, the
// world floors with their decoration grids, the world data (doors, chests, stairs), the item
// catalogue and the server's own world tables (respawn, start, protection zones).

#include "common/content_records.hpp"
#include "common/tile_grid.hpp"
#include "engine/core/record.hpp"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace server::world {

struct FixedMap {
    vandor::MapConfig config;
    vandor::TileGrid grid;
};

struct WorldFloor {
    int floor { 0 };
    vandor::TileGrid grid;
    vandor::TileGrid deco; // the ground under marker cells; empty when the floor has none
};

// A protection-zone rectangle of one world floor, half-open.
struct PzArea {
    int floor { 0 };
    int x { 0 };
    int y { 0 };
    int w { 0 };
    int h { 0 };
};

// A map id and a tile on it.
struct Place {
    std::string map_id;
    int x { 0 };
    int y { 0 };
};

struct ItemInfo {
    std::string id;
    engine::Record record; // the catalogue entry as the file has it
    vandor::ItemConfig config;
};

class WorldContent {
public:
    // Reads <content_dir>/data; missing files give an empty part (logged). The result is kept
    // for the life of the process, so servers started on the same folder share it.
    static std::shared_ptr<const WorldContent> load(const std::string& content_dir);
    // Without the cache (tests of broken content).
    static std::shared_ptr<const WorldContent> read(const std::string& content_dir);

    std::map<std::string, FixedMap> maps;
    std::map<int, WorldFloor> floors;
    vandor::WorldData world;
    std::vector<PzArea> pz;
    Place respawn { "world_floor0", 280, 251 };
    Place start { "mapa_vandor", 15, 18 };

    // Catalogue entries by id and by name (the first entry of a name wins).
    const ItemInfo* item_by_id(std::string_view id) const;
    const ItemInfo* item_by_name(std::string_view name) const;
    size_t item_count() const { return _items.size(); }

    // Adds a catalogue entry (content tests and benchmarks build small worlds by hand).
    void add_item(std::string id, engine::Record record);

private:
    std::vector<ItemInfo> _items;
    std::unordered_map<std::string, size_t> _by_id;
    std::unordered_map<std::string, size_t> _by_name;
};

} // namespace server::world
