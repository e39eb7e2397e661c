#pragma once
// Deterministic randomness: our own generator and hash noise, so the pictures do not depend on the
// standard library's distributions.
#include <cmath>
#include <cstdint>
#include <string_view>

namespace artgen {

inline uint64_t mix64(uint64_t z) {
    z += 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

inline uint64_t hash_text(std::string_view s) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : s)
        h = (h ^ c) * 1099511628211ull;
    return h;
}

class Rng {
public:
    explicit Rng(uint64_t seed)
        : _state(seed) {}
    uint64_t next() { return mix64(_state++); }
    // Uniform in [0, 1).
    float unit() { return float(next() >> 40) / float(1ull << 24); }
    // Whole number in [lo, hi].
    int range(int lo, int hi) { return hi <= lo ? lo : lo + int(next() % uint64_t(hi - lo + 1)); }
    bool chance(float p) { return unit() < p; }

private:
    uint64_t _state;
};

// Per-cell hash value in [0, 1), wrapping every `period` cells so tiles stay seamless.
inline float cell_hash(int x, int y, uint64_t seed, int period = 1 << 20) {
    x = ((x % period) + period) % period;
    y = ((y % period) + period) % period;
    return float(mix64(seed ^ (uint64_t(uint32_t(x)) << 32 | uint32_t(y))) >> 40) / float(1ull << 24);
}

// Smooth value noise on a lattice of `cell` pixels that tiles over `period` pixels.
inline float value_noise(float x, float y, int cell, int period, uint64_t seed) {
    int cells = period / cell;
    float fx = x / cell, fy = y / cell;
    int ix = int(std::floor(fx)), iy = int(std::floor(fy));
    float tx = fx - ix, ty = fy - iy;
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    float a = cell_hash(ix, iy, seed, cells), b = cell_hash(ix + 1, iy, seed, cells);
    float c = cell_hash(ix, iy + 1, seed, cells), d = cell_hash(ix + 1, iy + 1, seed, cells);
    return (a + (b - a) * tx) * (1 - ty) + (c + (d - c) * tx) * ty;
}

// 4x4 ordered dither threshold in [0, 1).
inline float bayer4(int x, int y) {
    static constexpr int M[4][4] = { { 0, 8, 2, 10 }, { 12, 4, 14, 6 }, { 3, 11, 1, 9 }, { 15, 7, 13, 5 } };
    return (M[y & 3][x & 3] + 0.5f) / 16.0f;
}

} // namespace artgen
