#pragma once
// Game time, sampled once at the start of each frame.
#include <cstdint>

struct TimeState {
    double time = 0.0;            // seconds of game time at the start of this frame
    double deltaTime = 0.0;       // seconds since the previous frame
    std::uint64_t frameCount = 0; // frames begun so far
};
