#pragma once
// The chunked world's tiles, streamed on request: a chunk_request near the player, for its
// floor or the one below, is answered with the chunk cut from that floor's grid (void outside
// it, decorations beside the tiles); any other is refused with an `error` that names the chunk
// and why (a fixed map has no chunks). Each chunk is encoded once and the frame kept. Chunks
// that the player has walked far away from are unloaded, so the client's layers stay small.

#include "server/world/world_state.hpp"

namespace server::world {

class ChunkStream {
public:
    static constexpr int REQUEST_RADIUS = 3; // the client asks within 2; one more for a step in flight
    static constexpr int UNLOAD_RADIUS = 4;

    explicit ChunkStream(WorldState& w)
        : _w(w) {}

    void on_request(Player& p, const Record& msg, TimePoint now);
    // After p changed chunk: chunk_unload for the sent chunks now beyond UNLOAD_RADIUS.
    void player_moved(Player& p);
    // The client starts over (new zone, or a jump the client answers with a reset).
    void reset(Player& p) { p.sent_chunks.clear(); }
    // On arrival (entry ready, a zone_enter): the chunks within PUSH_RADIUS of the player on
    // both floors the client draws, those not sent yet, so the view does not wait on the
    // client's rate-limited requests.
    void push_around(Player& p);
    static constexpr int PUSH_RADIUS = 2;

    // The chunk_load frame of chunk (cx, cy) of a world floor.
    Frame chunk_frame(Zone& floor, int cx, int cy);

private:
    WorldState& _w;
};

} // namespace server::world
