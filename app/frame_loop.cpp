#include "app/frame_loop.hpp"

#include "app/runtime.hpp"
#include "platform/engine/platform_backend.hpp"
#include "platform/ui/event_system.hpp"
#include "platform/ui/input.hpp"

namespace App {

namespace {
// Frames in a row with nothing drawn and no input before the loop slows to the idle rate.
constexpr int kFramesBeforeIdle = 30;
}  // namespace

FrameLoop::FrameLoop(Runtime& runtime, PlatformBackend& backend, LoopLimits limits)
    : runtime_(runtime), backend_(backend), limits_(std::move(limits)) {
    runtime_.SetPresenter([this] { drew_ = backend_.Present(runtime_.engine()); });
    // A run of a set number of frames keeps the full rate: it is a measurement or a test.
    mayIdle_ = backend_.WantsIdle() && limits_.frames < 0;
}

FrameLoop::~FrameLoop() { runtime_.SetPresenter(nullptr); }

bool FrameLoop::Step() {
    if (limits_.frames >= 0 && frame_ >= limits_.frames) return false;
    Engine& engine = runtime_.engine();
    if (!backend_.PumpEvents(engine)) return false;
    if (engine.quitRequested() || (limits_.stop && limits_.stop())) return false;
    drew_ = false;
    engine.Step(backend_.FrameDelta());
    backend_.SetTextInput(runtime_.events().wantsTextInput());
    quietFrames_ = drew_ || runtime_.input().anyEventThisFrame() ? 0 : quietFrames_ + 1;
    ++frame_;
    backend_.WaitForNextFrame(mayIdle_ && quietFrames_ > kFramesBeforeIdle);
    return true;
}

long long RunFrames(Runtime& runtime, PlatformBackend& backend, const LoopLimits& limits) {
    FrameLoop loop(runtime, backend, limits);
    while (loop.Step()) {
    }
    return loop.frames();
}

}  // namespace App
