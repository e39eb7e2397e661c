#pragma once
// The short-lived cache of applied chunks, by chunk key: a floor the player left a moment ago is
// drawn again at once when the player comes back, before the server's chunks arrive. Bounded in
// size (the oldest entry goes) and in age (a sweep, at most every few seconds, drops old ones).

#include "common/chunk_codec.hpp"

#include <cstdint>
#include <string>
#include <unordered_map>

namespace vandor {

class ChunkCache {
public:
    static constexpr size_t MAX_ENTRIES = 100;
    static constexpr int64_t TTL_MS = 60000;
    static constexpr int64_t EVICT_INTERVAL_MS = 5000;

    struct Entry {
        ChunkData data;
        int64_t ts_ms { 0 };
        uint64_t seq { 0 }; // entry order, which breaks ties between equal times
    };

    // Enters the chunk under its key with the time; past MAX_ENTRIES the entry with the oldest
    // time goes (the earliest entered among equal times), never the one just written.
    void put(const ChunkData& chunk, int64_t now_ms);
    // At most every EVICT_INTERVAL_MS: drops every entry older than TTL_MS. True when it ran.
    bool sweep(int64_t now_ms);

    const Entry* find(const std::string& key) const;
    size_t size() const { return _entries.size(); }
    bool empty() const { return _entries.empty(); }
    int64_t last_evict_ms() const { return _last_evict_ms; }
    void clear() { _entries.clear(); }

private:
    std::unordered_map<std::string, Entry> _entries;
    int64_t _last_evict_ms { 0 };
    uint64_t _next_seq { 0 };
};

} // namespace vandor
