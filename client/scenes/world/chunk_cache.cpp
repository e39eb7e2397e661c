/*
 * Holds chunks in a hash map, each stamped with the caller's time and a rising sequence number.
 * Put trims by count and sweep by age, both comparing those stamps, so both need times from one
 * clock.
 */
#include "client/scenes/world/chunk_cache.hpp"

namespace vandor {

void ChunkCache::put(const ChunkData& chunk, int64_t now_ms) {
    const std::string key = chunk.key();
    Entry& e = _entries[key];
    e.data = chunk;
    e.ts_ms = now_ms;
    e.seq = _next_seq++;
    // One put adds at most one entry, so dropping a single one restores the bound.
    if (_entries.size() <= MAX_ENTRIES) return;
    auto oldest = _entries.end();
    for (auto it = _entries.begin(); it != _entries.end(); ++it) {
        if (it->first == key) continue;
        if (oldest == _entries.end() || it->second.ts_ms < oldest->second.ts_ms ||
            (it->second.ts_ms == oldest->second.ts_ms && it->second.seq < oldest->second.seq))
            oldest = it;
    }
    if (oldest != _entries.end()) _entries.erase(oldest);
}

bool ChunkCache::sweep(int64_t now_ms) {
    if (now_ms - _last_evict_ms < EVICT_INTERVAL_MS) return false;
    _last_evict_ms = now_ms;
    // At 70000 the limit is 10000: an entry stamped 10000 stays, 9999 goes.
    const int64_t limit = now_ms - TTL_MS;
    std::erase_if(_entries, [&](const auto& kv) { return kv.second.ts_ms < limit; });
    return true;
}

const ChunkCache::Entry* ChunkCache::find(const std::string& key) const {
    auto it = _entries.find(key);
    return it == _entries.end() ? nullptr : &it->second;
}

} // namespace vandor
