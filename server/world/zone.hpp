#pragma once
// One place the world simulates: a fixed map or a floor of the chunked world. It holds the
// grid (shared with the content), the doors, chests and stairs placed on it, the items lying
// on the ground, and an index of chunks that says who stands, what lies and who looks where.

#include "common/content_records.hpp"
#include "common/tile_grid.hpp"
#include "server/world/world_content.hpp"
#include "server/world/world_types.hpp"

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace server::world {

struct Player;

struct Door {
    int x { 0 };
    int y { 0 };
    bool open { false };
};

struct Chest {
    int x { 0 };
    int y { 0 };
    std::string chest_type;
    std::vector<vandor::ChestLoot> loot;
};

// Where a step onto a stair of a world floor leads.
struct Stair {
    int to_floor { 0 };
    int to_x { 0 };
    int to_y { 0 };
};

struct GroundItem {
    int64_t id { 0 };
    int x { 0 };
    int y { 0 };
    Record item;      // the ItemData record the client receives
    std::string name; // item's `name`
    int spawn { -1 }; // index of the content item spawn it came from, -1 for none
};

// The occupants of one chunk of a zone and the players whose view covers it.
struct ChunkSlot {
    std::vector<Player*> players;
    std::vector<Player*> watchers;
    std::vector<int64_t> items; // ground item ids, in the order they came
};

// A content item spawn of a fixed map, put back a while after it was taken.
struct ItemSpawnPoint {
    int x { 0 };
    int y { 0 };
    std::string item_id;
    int64_t live { 0 }; // the ground item standing for it now, 0 when taken
    TimePoint respawn_at {};
};

class Zone {
public:
    Zone(std::string map_id, std::optional<int> floor, const vandor::TileGrid& grid,
         const vandor::TileGrid* deco);

    const std::string& map_id() const { return _map_id; }
    // The world floor, nullopt for a fixed map.
    const std::optional<int>& floor() const { return _floor; }
    // The floor number the client compares against: a fixed map counts as floor 0.
    int wire_floor() const { return _floor.value_or(0); }
    bool chunked() const { return _floor.has_value(); }
    const vandor::TileGrid& grid() const { return _grid; }
    const vandor::TileGrid* deco() const { return _deco; }

    // The tile can be entered: inside the grid, a passable id, no closed door on it.
    bool passable(int x, int y) const;
    // The nearest passable tile to (x, y) within `radius` steps, rings outward; nullopt if none.
    std::optional<std::pair<int, int>> passable_near(int x, int y, int radius) const;

    // Chunks of the grid (0 .. count - 1 on each axis).
    int chunks_w() const { return _chunks_w; }
    int chunks_h() const { return _chunks_h; }
    bool has_chunk(int cx, int cy) const { return cx >= 0 && cy >= 0 && cx < _chunks_w && cy < _chunks_h; }
    ChunkSlot& slot(int cx, int cy) { return _slots[cell_key(cx, cy)]; }
    ChunkSlot* find_slot(int cx, int cy);

    // Objects, placed once when the world is built.
    void add_door(const Door& d);
    void add_chest(const Chest& c);
    void add_stair(int x, int y, const Stair& s) { _stairs[cell_key(x, y)] = s; }
    Door* door_at(int x, int y);
    const Chest* chest_at(int x, int y) const;
    const Stair* stair_at(int x, int y) const;
    const std::vector<Door>& doors() const { return _doors; }

    std::vector<PzArea> pz;
    std::vector<ItemSpawnPoint> item_spawns;

    // Ground items. The pile of a tile keeps its order.
    GroundItem* item(int64_t id);
    const std::vector<int64_t>* pile_at(int x, int y) const;
    void put_item(GroundItem item);
    // Takes the item off the ground; false when it was not there.
    bool take_item(int64_t id, GroundItem* out = nullptr);
    size_t item_count() const { return _items.size(); }

    // Encoded chunk frames, made on first request (world floors only).
    std::unordered_map<uint64_t, Frame> chunk_cache;

private:
    std::string _map_id;
    std::optional<int> _floor;
    const vandor::TileGrid& _grid;
    const vandor::TileGrid* _deco;
    int _chunks_w { 0 };
    int _chunks_h { 0 };
    std::unordered_map<uint64_t, ChunkSlot> _slots;
    std::vector<Door> _doors;
    std::unordered_map<uint64_t, size_t> _door_index;
    std::unordered_map<uint64_t, Chest> _chests;
    std::unordered_map<uint64_t, Stair> _stairs;
    std::unordered_map<int64_t, GroundItem> _items;
    std::unordered_map<uint64_t, std::vector<int64_t>> _piles;
};

} // namespace server::world
