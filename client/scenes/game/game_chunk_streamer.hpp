#pragma once
// ChunkStreamer: the chunks of the streamed world around the local player. Every little while it
// asks the server for the chunks of the player's floor and the floor below that the world has
// not loaded, a few per check; for a short window after an entry or an arrival the chunks that
// come are applied at once instead of being spread over frames.

#include "client/scenes/world/world.hpp"

#include <cstdint>

namespace vandor {

class GameContext;

class ChunkStreamer {
    friend struct GameProbe;

public:
    static constexpr int64_t CHUNK_CHECK_INTERVAL_MS = 1500;
    static constexpr int CLIENT_CHUNK_SIZE = World::CHUNK_SIZE;
    static constexpr int CLIENT_VIEW_RADIUS = 2; // a 5 x 5 square of chunks
    static constexpr int MAX_CHUNK_REQUESTS_PER_CHECK = 8;
    static constexpr int LOWEST_CHECKED_FLOOR_BELOW = -2; // the floor below is checked down to -2
    static constexpr int64_t ENTRY_SYNC_WINDOW_MS = 2000;
    static constexpr int64_t ARRIVAL_SYNC_WINDOW_MS = 3000;

    explicit ChunkStreamer(GameContext& ctx)
        : _ctx(ctx) {}
    ChunkStreamer(const ChunkStreamer&) = delete;
    ChunkStreamer& operator=(const ChunkStreamer&) = delete;

    // The frame's check: with a ready streamed world and no change under way, the missing chunks
    // are asked for once CHUNK_CHECK_INTERVAL_MS have passed since the last check.
    void check(int64_t now_ms);
    // Chunks that come before `until_ms` are applied at once.
    void sync_until(int64_t until_ms) { _transition_sync_chunks_until_ms = until_ms; }
    bool syncing(int64_t now_ms) const { return now_ms < _transition_sync_chunks_until_ms; }
    void _request_missing_chunks();

private:
    GameContext& _ctx;
    int64_t _transition_sync_chunks_until_ms { 0 };
    int64_t _last_chunk_check_ms { 0 };
};

} // namespace vandor
