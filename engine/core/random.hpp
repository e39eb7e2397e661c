#pragma once
// One random source for the whole program, seeded from the system at start.
// Tests may seed it for repeatable runs.

#include <cstdint>
#include <random>

namespace engine {

class Random {
public:
    Random();
    void seed(uint64_t s) { _gen.seed(s); }
    // [0, 1)
    double randf();
    double randf_range(double lo, double hi);
    // Inclusive on both ends; lo > hi is swapped.
    int64_t randi_range(int64_t lo, int64_t hi);
    uint64_t next() { return _gen(); }
    std::mt19937_64& generator() { return _gen; }

private:
    std::mt19937_64 _gen;
};

Random& rng();

} // namespace engine
