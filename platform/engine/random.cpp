/*
 * Draws from the one seeded engine; an empty range returns min without using up a number.
 */
#include "platform/engine/random.hpp"

int RandomSource::Range(int min, int max) {
    if (max <= min) return min;
    std::uniform_int_distribution<int> d(min, max - 1);
    return d(engine_);
}

float RandomSource::Range(float min, float max) {
    if (!(max > min)) return min;
    std::uniform_real_distribution<float> d(min, max);
    float v = d(engine_);
    // Rounding can yield max itself, which the range excludes.
    return v < max ? v : min;
}
