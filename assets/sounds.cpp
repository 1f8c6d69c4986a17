#include "assets/sounds.hpp"

#include <cmath>
#include <map>
#include <numbers>
#include <vector>

namespace Assets {
namespace {
constexpr int kRate = 22050;

struct Note {
    double freq;     // Hz; 0 is a rest
    double seconds;
};

// Soft bell-like tone: a sine with one overtone and an exponential decay, faded in and out so
// that notes join without clicks. The sine and the decay are stepped by recurrence (a rotation and
// a factor a sample) instead of a sin and an exp per sample: the clips are made at start-up.
int SampleCount(Note n) { return static_cast<int>(n.seconds * kRate); }

// Writes the note from `out` on; there is room for its SampleCount samples.
void WriteNote(std::int16_t* out, Note n, double volume, double decay) {
    int count = SampleCount(n);
    const double step = 2.0 * std::numbers::pi * n.freq / kRate;
    const double cosStep = std::cos(step), sinStep = std::sin(step), fall = std::exp(-decay / kRate);
    double c = 1.0, sn = 0.0, decayed = 1.0;  // cos and sin of w, exp(-decay t)
    for (int i = 0; i < count; ++i) {
        double t = static_cast<double>(i) / kRate;
        double env = decayed * std::min(1.0, t * 200.0) * std::min(1.0, (n.seconds - t) * 200.0);
        double v = 0.0;
        if (n.freq > 0.0) v = sn * 0.8 + 2.0 * sn * c * 0.2;  // sin(2w) = 2 sin(w) cos(w)
        out[i] = static_cast<std::int16_t>(v * env * volume * 32767.0);
        double nc = c * cosStep - sn * sinStep;
        sn = sn * cosStep + c * sinStep;
        c = nc;
        decayed *= fall;
    }
}

std::shared_ptr<AudioClip> Make(const std::string& name, const std::vector<Note>& notes, double volume,
                                double decay) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = name;
    clip->sampleRate = kRate;
    // One allocation for the whole clip: grown note by note, the music's half a megabyte was
    // copied and faulted in anew some thirty times.
    std::size_t total = 0;
    for (const Note& n : notes) total += static_cast<std::size_t>(SampleCount(n));
    clip->samples.resize(total);
    std::size_t at = 0;
    for (const Note& n : notes) {
        WriteNote(clip->samples.data() + at, n, volume, decay);
        at += static_cast<std::size_t>(SampleCount(n));
    }
    return clip;
}

std::shared_ptr<const AudioClip> Build(const std::string& name) {
    // Note frequencies of the C major scale around middle C.
    const double C4 = 261.63, D4 = 293.66, E4 = 329.63, G4 = 392.00, A4 = 440.00, C5 = 523.25, E5 = 659.25,
                 G5 = 783.99, C6 = 1046.5, F3 = 174.61, B3 = 246.94;
    if (name == "bg_music") {
        // An eight-bar pentatonic loop, calm enough to play for a long time.
        std::vector<Note> tune = {{C4, 0.3}, {E4, 0.3}, {G4, 0.3}, {A4, 0.3}, {G4, 0.3}, {E4, 0.3}, {D4, 0.6},
                                  {E4, 0.3}, {G4, 0.3}, {A4, 0.3}, {C5, 0.3}, {A4, 0.3}, {G4, 0.3}, {E4, 0.6},
                                  {C4, 0.3}, {D4, 0.3}, {E4, 0.3}, {G4, 0.3}, {E4, 0.3}, {D4, 0.3}, {C4, 0.6},
                                  {D4, 0.3}, {E4, 0.3}, {G4, 0.3}, {E4, 0.3}, {D4, 0.3}, {B3, 0.3}, {C4, 0.6}};
        return Make(name, tune, 0.25, 2.5);
    }
    if (name == "match") return Make(name, {{C5, 0.07}, {E5, 0.07}, {G5, 0.07}, {C6, 0.18}}, 0.5, 6.0);
    if (name == "wrong_match") return Make(name, {{B3, 0.09}, {F3, 0.2}}, 0.45, 5.0);
    if (name == "game_over") return Make(name, {{G4, 0.25}, {E4, 0.25}, {C4, 0.25}, {G4 / 2, 0.6}}, 0.5, 2.0);
    return nullptr;
}
}  // namespace

std::shared_ptr<const AudioClip> SoundClip(const std::string& name) {
    static std::map<std::string, std::shared_ptr<const AudioClip>> cache;
    auto it = cache.find(name);
    if (it != cache.end()) return it->second;
    auto clip = Build(name);
    if (clip) cache[name] = clip;
    return clip;
}
}  // namespace Assets
