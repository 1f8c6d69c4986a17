#pragma once
// The engine's seedable generator. Not for secrets: use SecureRandom (platform/system) for those.
#include <cstdint>
#include <random>

class RandomSource {
public:
    explicit RandomSource(std::uint64_t seed) : engine_(seed) {}
    void Seed(std::uint64_t seed) { engine_.seed(seed); }
    /// Uniform integer in [min, max); answers min when the range is empty.
    int Range(int min, int max);
    /// Uniform float in [min, max).
    float Range(float min, float max);
    std::uint64_t Next() { return engine_(); }

private:
    std::mt19937_64 engine_;
};
