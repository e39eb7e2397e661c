/*
 * Draws numbers from one 64-bit Mersenne Twister, seeded from the system's random device and the
 * clock, with a fresh distribution per ranged draw so that the generator alone carries state.
 */
#include "engine/core/random.hpp"

#include <chrono>
#include <utility>

namespace engine {

Random::Random() {
    std::random_device rd;
    std::seed_seq seq { rd(), rd(), rd(), rd(),
                        unsigned(std::chrono::steady_clock::now().time_since_epoch().count()) };
    _gen.seed(seq);
}

double Random::randf() { return std::uniform_real_distribution<double>(0.0, 1.0)(_gen); }

double Random::randf_range(double lo, double hi) {
    if (lo > hi) std::swap(lo, hi);
    // The distribution covers [lo, hi), which is empty for equal ends.
    if (lo == hi) return lo;
    return std::uniform_real_distribution<double>(lo, hi)(_gen);
}

int64_t Random::randi_range(int64_t lo, int64_t hi) {
    if (lo > hi) std::swap(lo, hi);
    return std::uniform_int_distribution<int64_t>(lo, hi)(_gen);
}

Random& rng() {
    static Random r;
    return r;
}

} // namespace engine
