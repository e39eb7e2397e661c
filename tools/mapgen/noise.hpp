#pragma once
// Deterministic randomness for the map generator: a hash of integer coordinates, smooth value
// noise built on it, and a small sequential generator. Integer hashing keeps every run identical.

#include <cmath>
#include <cstdint>

namespace mapgen {

inline uint32_t hash3(int x, int y, uint32_t seed) {
    uint32_t h = seed * 0x9E3779B1u;
    h ^= static_cast<uint32_t>(x) * 0x85EBCA77u;
    h = (h << 13) | (h >> 19);
    h ^= static_cast<uint32_t>(y) * 0xC2B2AE3Du;
    h *= 0x27D4EB2Fu;
    h ^= h >> 15;
    h *= 0x165667B1u;
    h ^= h >> 13;
    return h;
}

// Uniform in [0, 1) for a cell.
inline float cell_random(int x, int y, uint32_t seed) {
    return static_cast<float>(hash3(x, y, seed) >> 8) / 16777216.0f;
}

// Smooth noise in [0, 1): random values on a lattice of `scale` cells, blended with a smoothstep.
inline float value_noise(int x, int y, float scale, uint32_t seed) {
    float fx = static_cast<float>(x) / scale;
    float fy = static_cast<float>(y) / scale;
    int ix = static_cast<int>(std::floor(fx));
    int iy = static_cast<int>(std::floor(fy));
    float tx = fx - static_cast<float>(ix);
    float ty = fy - static_cast<float>(iy);
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    float a = cell_random(ix, iy, seed), b = cell_random(ix + 1, iy, seed);
    float c = cell_random(ix, iy + 1, seed), d = cell_random(ix + 1, iy + 1, seed);
    return (a + (b - a) * tx) * (1 - ty) + (c + (d - c) * tx) * ty;
}

// Two octaves: broad shapes with a little detail.
inline float fractal_noise(int x, int y, float scale, uint32_t seed) {
    return 0.7f * value_noise(x, y, scale, seed) + 0.3f * value_noise(x, y, scale / 2.7f, seed + 101);
}

class Rng {
public:
    explicit Rng(uint64_t seed)
        : _s(seed * 0x9E3779B97F4A7C15ull + 1) {}
    uint32_t next() {
        _s ^= _s << 13;
        _s ^= _s >> 7;
        _s ^= _s << 17;
        return static_cast<uint32_t>(_s >> 16);
    }
    // Uniform in [lo, hi].
    int range(int lo, int hi) {
        return hi <= lo ? lo : lo + static_cast<int>(next() % static_cast<uint32_t>(hi - lo + 1));
    }
    float unit() { return static_cast<float>(next() >> 8) / 16777216.0f; }
    bool chance(float p) { return unit() < p; }

private:
    uint64_t _s;
};

} // namespace mapgen

namespace mapgen {
// A seed from a name, so that each map or site has its own stream whatever the design's order.
inline uint32_t hash_text(const char* s) {
    uint32_t h = 2166136261u;
    for (; *s; ++s)
        h = (h ^ static_cast<uint8_t>(*s)) * 16777619u;
    return h;
}
} // namespace mapgen
