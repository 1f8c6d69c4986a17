#pragma once
// The game's one frame loop, over either backend: pump the device's events, step the engine (its
// "present" phase shows the frame), switch text input as the UI asks, wait for the next frame.
// A desktop or headless run loops in RunFrames; the browser, which owns its loop, calls
// FrameLoop::Step once per animation frame.
#include <functional>

class PlatformBackend;

namespace App {

class Runtime;

struct LoopLimits {
    long long frames = -1;               // an orderly end after this many frames; -1: none
    std::function<bool()> stop;          // answers true to end the run (a signal arrived)
};

/// One frame at a time. Hands the runtime a presenter while it lives; the runtime and the
/// backend must outlive it.
class FrameLoop {
public:
    FrameLoop(Runtime& runtime, PlatformBackend& backend, LoopLimits limits = {});
    ~FrameLoop();
    FrameLoop(const FrameLoop&) = delete;
    FrameLoop& operator=(const FrameLoop&) = delete;

    /// Runs one frame, then waits until the next one is due. False (and no frame run) once the
    /// backend reports a quit, the engine asks to quit, `stop` answers true or the frame limit is
    /// reached.
    bool Step();
    /// The frames run so far.
    long long frames() const { return frame_; }

private:
    Runtime& runtime_;
    PlatformBackend& backend_;
    LoopLimits limits_;
    bool drew_ = false;
    bool mayIdle_ = false;
    int quietFrames_ = 0;
    long long frame_ = 0;
};

/// Runs frames until FrameLoop::Step answers false. Returns the frames run.
long long RunFrames(Runtime& runtime, PlatformBackend& backend, const LoopLimits& limits = {});

}  // namespace App
