#pragma once
// The streamed world's chunks as a part of the world: those waiting for the per-frame budget, the
// keys of those applied, the short-lived cache of recent ones and the record a chunk is decoded
// into. It is given the world, whose clock it reads and through whose _apply_chunk_sync each
// chunk reaches the grid and the layers (the drawing of a chunk stays with the world's tiles).

#include "client/scenes/world/chunk_cache.hpp"
#include "common/chunk_codec.hpp"

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <unordered_set>

namespace vandor {

class World;

class StreamedChunks {
public:
    explicit StreamedChunks(World& world)
        : _world(world) {}
    StreamedChunks(const StreamedChunks&) = delete;
    StreamedChunks& operator=(const StreamedChunks&) = delete;

    // A chunk whose coordinates are out of bounds is refused, logged.
    static bool acceptable(const ChunkData& chunk);

    // Queues the chunk for the per-frame drain; a refused one is dropped.
    void apply_chunk(ChunkData chunk);
    // Sweeps the cache, then applies queued chunks until the queue is empty or the frame's
    // budget of work is spent (at least one a frame).
    void _drain_chunk_queue();
    void _cache_chunk(const ChunkData& chunk);
    void _evict_old_cached_chunks();
    // Applies at once the cached chunks of this floor in the 5 by 5 chunks around the tile;
    // gives how many.
    int _apply_cached_chunks_near(int p_floor, int wx, int wy);

    // Decodes the chunk into the reused record and enters it as applied.
    const DecodedChunk& take(const ChunkData& chunk);
    // Drops the chunk from the queue and the applied set; false when it was not applied.
    bool forget(int cx, int cy, int floor);
    // Forgets every applied and queued chunk (the cache stays, for a return to the floor).
    void forget_all();
    bool is_loaded(const std::string& key) const { return _loaded_chunks.contains(key); }
    const std::unordered_set<std::string>& loaded() const { return _loaded_chunks; }

private:
    friend struct WorldProbe;

    World& _world;
    std::unordered_set<std::string> _loaded_chunks;
    std::deque<ChunkData> _chunk_queue;
    ChunkCache _chunk_cache;
    DecodedChunk _decoded; // reused from chunk to chunk
    // The stopwatch of the budget, in microseconds: the time the work itself takes, not the
    // frames' (empty: the system's monotonic clock).
    std::function<uint64_t()> _work_clock;
};

} // namespace vandor
