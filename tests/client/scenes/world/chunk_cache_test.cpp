// The chunk cache's choice of the entry to drop when it is full.
#include "client/scenes/world/chunk_cache.hpp"

#include <gtest/gtest.h>

using namespace vandor;

namespace {
ChunkData at(int cx) {
    ChunkData c;
    c.cx = cx;
    c.ox = cx * 32;
    return c;
}
} // namespace

TEST(ChunkCache, AmongEqualTimesTheEarliestEnteredGoesAndNeverTheOneJustWritten) {
    ChunkCache cache;
    for (int i = 0; i < 100; ++i)
        cache.put(at(i), 500);
    cache.put(at(100), 500);
    EXPECT_EQ(cache.size(), 100u);
    EXPECT_EQ(cache.find("0,0,0"), nullptr);
    EXPECT_NE(cache.find("1,0,0"), nullptr);
    EXPECT_NE(cache.find("100,0,0"), nullptr);
    // Written with an older time than everything else, it still stays.
    cache.put(at(101), 10);
    EXPECT_NE(cache.find("101,0,0"), nullptr);
    EXPECT_EQ(cache.find("1,0,0"), nullptr);
    // Rewriting a key replaces it without growing the cache.
    cache.put(at(50), 900);
    EXPECT_EQ(cache.size(), 100u);
    EXPECT_EQ(cache.find("50,0,0")->ts_ms, 900);
}
