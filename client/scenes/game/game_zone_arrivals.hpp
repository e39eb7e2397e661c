#pragma once
// ZoneArrivals: what the server places around the character and what arrives while no ready
// world can take it. It keeps the population lists of the last zone_enter, the player_spawn and
// ground-item messages and the chunks held back during a load, and the first entry's population
// that is placed a batch per frame; it places them into the current world once it is ready, and
// places dead bodies, spell walls and ground effects. Every list it holds is bounded.

#include "common/chunk_codec.hpp"
#include "engine/core/record.hpp"

#include <cstddef>
#include <deque>
#include <string>
#include <vector>

namespace engine {
class Node;
} // namespace engine

namespace vandor {

class GameContext;

class ZoneArrivals {
public:
    using Record = engine::Record;

    static constexpr int SPAWN_BATCH_SIZE = 10; // deferred spawns placed per frame
    // Bounds on what piles up from the network while no world can take it.
    static constexpr size_t MAX_PENDING_MESSAGES = 4096;
    static constexpr size_t MAX_PENDING_CHUNKS = 1024;
    // The wall tiles and ground effects a record's lists place at most: more than a zone holds
    // at once.
    static constexpr size_t MAX_ZONE_WALLS = 1024;
    static constexpr size_t MAX_ZONE_GROUND_EFFECTS = 256;

    explicit ZoneArrivals(GameContext& ctx)
        : _ctx(ctx) {}
    ZoneArrivals(const ZoneArrivals&) = delete;
    ZoneArrivals& operator=(const ZoneArrivals&) = delete;

    // What arrives while a world is built, held for it (each list bounded).
    void hold_player_spawn(const Record& msg);
    void hold_dead_body(const Record& body);
    void hold_ground_item_spawn(const Record& msg);
    void hold_ground_item_remove(const Record& msg);
    // A chunk for later; past the bound the oldest goes.
    void hold_chunk(ChunkData chunk);

    // The held-back ground-item messages into the current world (dropped without one).
    void _flush_pending_ground_items();
    // Held-back chunks of the current floor and the floor below, at once, in arrival order; the
    // whole list is emptied (chunks of other floors are dropped). Without a ready world they wait.
    void _apply_pending_chunks();
    // Whether a chunk of that floor is drawn in the current world (its floor or the one below).
    bool _is_drawn_floor(int chunk_floor) const;

    // The spell walls and ground effects of a record.
    void _place_walls_and_effects(const Record& data);
    // Every list of a record, at once: players, bodies, monsters, doors, ground items, walls and
    // ground effects.
    void _place_zone_record(const Record& data);
    // The population lists of a zone_enter, kept for the world being loaded.
    void keep_zone_lists(const Record& msg);
    struct PendingZonePlacement {
        bool clear_monsters_when_none { true };     // clear the server monsters even without pending ones
        bool clear_ground_items_when_none { true }; // the same for the server's ground items
        bool with_player_spawns { true };           // then the held-back player_spawn messages
    };
    // The pending zone lists into the current world, each emptied after use.
    void _place_pending_zone_lists(PendingZonePlacement how);
    void _clear_pending_zone_lists();

    // The first entry's population from the world_enter record, with the held-back
    // player_spawn messages after it, to be placed SPAWN_BATCH_SIZE a frame.
    void queue_entry_population(const Record& record);
    void _drain_deferred_spawns();

    void _spawn_dead_body_at(const std::string& cls, int tile_x, int tile_y);
    void _spawn_player_dead_body(engine::Node* player);
    static std::string _class_dead_body_path(const std::string& cls);

    enum class SpawnKind { Player, Body, Monster, GroundItem };
    struct DeferredSpawn {
        SpawnKind kind;
        Record data;
    };
    std::deque<DeferredSpawn> _deferred_spawn_queue;
    std::vector<Record> _pending_player_spawns; // player_spawn messages
    // The population lists of the last zone_enter, for the world being loaded.
    Record _pending_zone_players = Record::array();
    Record _pending_dead_bodies = Record::array();
    Record _pending_zone_monsters = Record::array();
    Record _pending_zone_doors = Record::array();
    Record _pending_zone_ground_items = Record::array();
    std::vector<Record> _pending_ground_item_spawns;  // ground_item_spawn messages
    std::vector<Record> _pending_ground_item_removes; // ground_item_remove messages
    std::vector<ChunkData> _pending_chunks;

private:
    GameContext& _ctx;
};

} // namespace vandor
