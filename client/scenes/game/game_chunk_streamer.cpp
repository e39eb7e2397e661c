// The chunks around the local player (game_chunk_streamer.hpp).
#include "client/scenes/game/game_chunk_streamer.hpp"

#include "client/net/game_messages.hpp"
#include "client/scenes/game/game_context.hpp"
#include "client/scenes/world/entities/player.hpp"
#include "client/services/network_manager.hpp"
#include "client/services/services.hpp"

#include <cmath>
#include <vector>

namespace vandor {

namespace {

// Tile to chunk, rounded toward minus infinity (tile -1 is in chunk -1).
int chunk_coord(int tile) { return int(std::floor(double(tile) / double(ChunkStreamer::CLIENT_CHUNK_SIZE))); }

} // namespace

void ChunkStreamer::check(int64_t now_ms) {
    World* w = _ctx.world();
    // Leaving here does not touch the time of the last check, so once the world is ready again a
    // check runs on the first frame if the interval has already passed.
    if (!w || !_ctx.world_is_ready() || !w->_chunk_mode || _ctx.map_changing()) return;
    if (now_ms - _last_chunk_check_ms < CHUNK_CHECK_INTERVAL_MS) return;
    _last_chunk_check_ms = now_ms;
    _request_missing_chunks();
}

void ChunkStreamer::_request_missing_chunks() {
    Player* p = _ctx.player();
    World* w = _ctx.world();
    if (!p || !w) return;
    const int px = chunk_coord(p->grid_pos.x);
    const int py = chunk_coord(p->grid_pos.y);
    const int f = w->_current_world_floor();
    std::vector<int> floors { f };
    // On floor -1 the floor below is -2 and is included; on floor -2 it would be -3, so only the
    // player's own floor is scanned.
    if (f - 1 >= LOWEST_CHECKED_FLOOR_BELOW) floors.push_back(f - 1);
    int sent = 0;
    for (int floor_ : floors)
        for (int dy = -CLIENT_VIEW_RADIUS; dy <= CLIENT_VIEW_RADIUS; ++dy)
            for (int dx = -CLIENT_VIEW_RADIUS; dx <= CLIENT_VIEW_RADIUS; ++dx) {
                // The cap is shared by both floors, and the player's floor is scanned first. With
                // none of its 25 chunks loaded, that floor alone takes at least four checks.
                if (sent >= MAX_CHUNK_REQUESTS_PER_CHECK) return;
                // Nothing records what has been requested: a chunk that is still not loaded at the
                // next check is asked for again.
                if (w->_loaded_chunks.contains(chunk_key(px + dx, py + dy, floor_))) continue;
                net().send(msg::chunk_request(px + dx, py + dy, floor_));
                ++sent;
            }
}

} // namespace vandor
