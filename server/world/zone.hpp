#pragma once
// One place the world simulates: a fixed map or a floor of the chunked world. It holds the
// grid (shared with the content), the doors, chests and stairs placed on it, the items lying
// on the ground, its monsters, the spell walls and ground fires standing on it, the bodies of
// the fallen, and an index of chunks that says who stands, what lies and who looks where.

#include "common/content_records.hpp"
#include "common/tile_grid.hpp"
#include "server/world/monster.hpp"
#include "server/world/world_content.hpp"
#include "server/world/world_types.hpp"

#include <memory>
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

// A spell wall's cell: it blocks walking and paths until it ends.
struct Wall {
    int x { 0 };
    int y { 0 };
    TimePoint until {};
};

// A ground fire: it hurts what stands within `radius` of its centre every `interval`.
struct GroundDot {
    int64_t owner { 0 }; // character id of the caster
    int x { 0 };
    int y { 0 };
    int radius { 0 };
    int64_t tick_damage { 0 };
    std::string element;
    Seconds interval { 1.0 };
    TimePoint next_tick {};
    TimePoint until {};
};

// Where a player fell: the body shown to those who come by.
struct DeadBody {
    std::string class_key;
    int x { 0 };
    int y { 0 };
    TimePoint until {};
};

// The occupants of one chunk of a zone and the players whose view covers it.
struct ChunkSlot {
    std::vector<Player*> players;
    std::vector<Player*> watchers;
    std::vector<int64_t> items;     // ground item ids, in the order they came
    std::vector<Monster*> monsters; // the living ones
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

    // The tile can be entered: inside the grid, a passable id, no closed door, no spell wall.
    bool passable(int x, int y) const;
    // Inside one of the zone's protection zones.
    bool in_pz(int x, int y) const { return has_flag(x, y, CELL_PZ); }
    // A stair or teleport tile (walks of monsters never enter one).
    bool is_passage(int x, int y) const { return has_flag(x, y, CELL_PASSAGE); }
    // Whether one can see across the tile: any tile one can walk on, and water, lava, fences,
    // bars and grates, and spell walls (closed doors and solid walls hide what lies behind them).
    bool see_through(int x, int y) const;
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

    // Marks the cells of the protection zones (after `pz` is filled).
    void mark_pz();
    std::vector<PzArea> pz;
    std::vector<ItemSpawnPoint> item_spawns;

    // Monsters: every one, alive or waiting to come back, with an index by id and the cell
    // each living one stands on.
    std::vector<MonsterSpawn> spawns;
    std::vector<std::unique_ptr<Monster>> monsters;
    Monster* monster(int64_t id);
    Monster* monster_at(int x, int y);
    // Moves a living monster's mark on the cells (from its old cell to where it stands now).
    void occupy(Monster& m, int old_x, int old_y);
    void add_monster(std::unique_ptr<Monster> m);
    void vacate(const Monster& m) { _monster_cells.erase(cell_key(m.x, m.y)); }
    void settle(Monster& m) { _monster_cells[cell_key(m.x, m.y)] = &m; }

    // Spell walls, by cell.
    bool add_wall(const Wall& w);
    void remove_wall(int x, int y);
    const Wall* wall_at(int x, int y) const;
    const std::unordered_map<uint64_t, Wall>& walls() const { return _walls; }

    std::vector<GroundDot> dots;
    std::vector<DeadBody> bodies;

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
    static constexpr uint8_t CELL_BLOCKED = 1; // by its tile, or outside the grid
    static constexpr uint8_t CELL_DOOR = 2;
    static constexpr uint8_t CELL_WALL = 4;
    static constexpr uint8_t CELL_PZ = 8;
    static constexpr uint8_t CELL_PASSAGE = 16;
    static constexpr uint8_t CELL_CLEAR = 32; // blocks walking, not sight
    bool has_flag(int x, int y, uint8_t f) const {
        return _grid.contains(x, y) && (_cells[size_t(y) * size_t(_grid.w) + size_t(x)] & f) != 0;
    }
    uint8_t& cell(int x, int y) { return _cells[size_t(y) * size_t(_grid.w) + size_t(x)]; }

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
    // What each cell is, for the hot tests of walking and paths.
    std::vector<uint8_t> _cells;
    std::unordered_map<int64_t, Monster*> _monster_ids;
    std::unordered_map<uint64_t, Monster*> _monster_cells;
    std::unordered_map<uint64_t, Wall> _walls;
};

} // namespace server::world
