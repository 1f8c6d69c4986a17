#pragma once
// The game's one frame loop, over either backend: pump the device's events, step the engine (its
// "present" phase shows the frame), switch text input as the UI asks, wait for the next frame.
#include <functional>

class PlatformBackend;

namespace App {

class Runtime;

struct LoopLimits {
    long long frames = -1;               // an orderly end after this many frames; -1: none
    std::function<bool()> stop;          // answers true to end the run (a signal arrived)
};

/// Runs frames until the backend reports a quit, the engine asks to quit, `stop` answers true or
/// the frame limit is reached. Returns the frames run.
long long RunFrames(Runtime& runtime, PlatformBackend& backend, const LoopLimits& limits = {});

}  // namespace App
