/*
 * Sends chunks of the player's floor and the one below, on request or pushed ahead, and notes in
 * sent_chunks what the client was given. Both ways take the frame from chunk_frame, which fills
 * the zone's cache, so players share one encoding. player_moved later walks the same set to unload
 * what is out of reach, so a key has to decode to the floor and coordinates it was made from.
 */
#include "server/world/chunk_stream.hpp"

#include "common/chunk_codec.hpp"
#include "common/tile_rules.hpp"

namespace server::world {
namespace {

namespace rec = engine::rec;

// A sent chunk as one key: 16 bits of floor, 24 bits each of cx and cy (two's complement).
uint64_t sent_key(int floor, int cx, int cy) {
    // The casts to unsigned and the masks keep a negative number's sign bits out of the
    // neighbouring fields. Floor -1, cx 2, cy -3 gives 0xFFFF, 0x000002 and 0xFFFFFD side by side.
    return (static_cast<uint64_t>(static_cast<uint16_t>(floor)) << 48) |
           (static_cast<uint64_t>(static_cast<uint32_t>(cx) & 0xFFFFFF) << 24) |
           (static_cast<uint64_t>(static_cast<uint32_t>(cy) & 0xFFFFFF));
}
int signed24(uint64_t v) {
    // Moves bit 23 into the sign bit, then shifts back with sign: 0xFFFFFD becomes 0xFFFFFD00 and
    // then -3.
    return static_cast<int>(static_cast<int32_t>(static_cast<uint32_t>(v << 8)) >> 8);
}
int key_floor(uint64_t k) { return static_cast<int16_t>(static_cast<uint16_t>(k >> 48)); }
int key_cx(uint64_t k) { return signed24((k >> 24) & 0xFFFFFF); }
int key_cy(uint64_t k) { return signed24(k & 0xFFFFFF); }

} // namespace

Frame ChunkStream::chunk_frame(Zone& floor, int cx, int cy) {
    // The first use of a chunk inserts an empty Frame, which the test below takes as not yet
    // encoded.
    Frame& f = floor.chunk_cache[cell_key(cx, cy)];
    if (!f)
        f = make_frame(
            vandor::encode_chunk(floor.grid(), cx, cy, floor.wire_floor(), floor.deco()).to_record());
    return f;
}

void ChunkStream::on_request(Player& p, const Record& msg, TimePoint now) {
    // This bound fits the 24 signed bits a key has for cx and cy (up to 8388607).
    const int cx = rec::clamp_int(rec::i(msg, "cx", 0), -100000, 100000);
    const int cy = rec::clamp_int(rec::i(msg, "cy", 0), -100000, 100000);
    const int floor = rec::clamp_int(rec::i(msg, "floor", 0), -100000, 100000);
    // Every request is answered: a refusal names the chunk and why.
    auto refuse = [&](const char* code, const char* text, const char* why) {
        _w.send(p, independent_frame(Record { { "type", "error" },
                                              { "code", code },
                                              { "message", text },
                                              { "cx", cx },
                                              { "cy", cy },
                                              { "floor", floor } }));
        _w.refuse(p, "chunk", why);
    };
    if (!p.zone->chunked())
        return refuse("not_chunked", "Este mapa não é carregado em partes.", "not in the chunked world");
    const int here = p.zone->wire_floor();
    if (floor != here && floor != here - 1)
        return refuse("chunk_out_of_view", "Essa parte do mapa não está à vista.", "chunk of another floor");
    if (steps_between(cx, cy, p.cx, p.cy) > REQUEST_RADIUS)
        return refuse("chunk_out_of_view", "Essa parte do mapa não está à vista.", "chunk out of view");
    Zone* z = _w.zone(vandor::world_floor_map_id(floor));
    // The client asks for the floor below wherever it is; below the lowest there is none.
    if (!z) return refuse("no_floor", "Esse andar não existe.", "no floor there");
    // Asked last, so a request refused above takes nothing from the player's allowance.
    if (!p.chunk_requests.take(now))
        return refuse("rate_limited", "Pedidos demais; aguarde um pouco.", "too many chunk requests");
    _w.send(p, chunk_frame(*z, cx, cy));
    p.sent_chunks.insert(sent_key(floor, cx, cy));
}

void ChunkStream::push_around(Player& p) {
    if (!p.zone || !p.zone->chunked()) return;
    const int here = p.zone->wire_floor();
    for (int floor : { here, here - 1 }) {
        Zone* z = _w.zone(vandor::world_floor_map_id(floor));
        if (!z) continue;
        for (int dy = -PUSH_RADIUS; dy <= PUSH_RADIUS; ++dy)
            for (int dx = -PUSH_RADIUS; dx <= PUSH_RADIUS; ++dx) {
                const uint64_t key = sent_key(floor, p.cx + dx, p.cy + dy);
                if (p.sent_chunks.count(key)) continue;
                _w.send(p, chunk_frame(*z, p.cx + dx, p.cy + dy));
                p.sent_chunks.insert(key);
            }
    }
}

void ChunkStream::player_moved(Player& p) {
    const int here = p.zone->wire_floor();
    for (auto it = p.sent_chunks.begin(); it != p.sent_chunks.end();) {
        const int f = key_floor(*it);
        const int cx = key_cx(*it);
        const int cy = key_cy(*it);
        // A chunk 4 steps away stays and one 5 away goes. That is one step wider than
        // REQUEST_RADIUS, so a chunk just granted at the edge is not unloaded by the next step.
        // Chunks of other floors go at any distance.
        if ((f == here || f == here - 1) && steps_between(cx, cy, p.cx, p.cy) <= UNLOAD_RADIUS) {
            ++it;
            continue;
        }
        _w.send(p, Record { { "type", "chunk_unload" }, { "cx", cx }, { "cy", cy }, { "floor", f } });
        it = p.sent_chunks.erase(it);
    }
}

} // namespace server::world
