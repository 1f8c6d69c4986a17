#pragma once
// A sound: mono 16-bit samples at a sample rate. Immutable once made; shared by the sources that
// play it.
#include <cstdint>
#include <string>
#include <vector>

struct AudioClip {
    std::string name;
    int sampleRate = 44100;
    std::vector<std::int16_t> samples;

    double seconds() const { return sampleRate > 0 ? static_cast<double>(samples.size()) / sampleRate : 0.0; }
};
