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

long long RunFrames(Runtime& runtime, PlatformBackend& backend, const LoopLimits& limits) {
    Engine& engine = runtime.engine();
    bool drew = false;
    runtime.SetPresenter([&] { drew = backend.Present(engine); });
    // A run of a set number of frames keeps the full rate: it is a measurement or a test.
    const bool mayIdle = backend.WantsIdle() && limits.frames < 0;
    int quietFrames = 0;
    long long frame = 0;
    for (; limits.frames < 0 || frame < limits.frames; ++frame) {
        if (!backend.PumpEvents(engine)) break;
        if (engine.quitRequested() || (limits.stop && limits.stop())) break;
        drew = false;
        engine.Step(backend.FrameDelta());
        backend.SetTextInput(runtime.events().wantsTextInput());
        quietFrames = drew || runtime.input().anyEventThisFrame() ? 0 : quietFrames + 1;
        backend.WaitForNextFrame(mayIdle && quietFrames > kFramesBeforeIdle);
    }
    runtime.SetPresenter(nullptr);
    return frame;
}

}  // namespace App
