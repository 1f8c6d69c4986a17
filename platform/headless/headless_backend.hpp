#pragma once
// The headless backend: no window and no sound device; every frame advances a fixed 1/60 s.
// Input comes from whoever queues it into the engine's input (a script, the built-in player, a
// test) before the frame: `beforeFrame` runs first thing in PumpEvents for that. With `realTime`
// the frames keep to the wall clock (a run that nobody drives); otherwise they run as fast as
// they can. Main thread only.
#include <chrono>
#include <functional>

#include "platform/engine/platform_backend.hpp"

class HeadlessBackend : public PlatformBackend {
public:
    static constexpr double kStep = 1.0 / 60.0;

    explicit HeadlessBackend(bool realTime = false) : realTime_(realTime) {}

    /// Runs before each frame; answers false to end the run (a script that is done).
    std::function<bool(Engine&)> beforeFrame;

    bool PumpEvents(Engine& engine) override { return !beforeFrame || beforeFrame(engine); }
    double FrameDelta() override { return kStep; }
    bool Present(Engine&) override { return false; }
    bool WantsIdle() const override { return false; }
    void SetTextInput(bool on) override { textInput_ = on; }
    void WaitForNextFrame(bool idle) override;
    /// What the UI last asked of text input (a phone would show its keyboard).
    bool textInput() const { return textInput_; }

private:
    bool realTime_;
    bool textInput_ = false;
    std::chrono::steady_clock::time_point next_{};
};
