/*
 * Creates the window suited to the build target and brings it up together with the sound.
 * Construction only makes the window object; Open must succeed before frames are shown through it.
 * Finished then logs how long after the process start the first frame appeared.
 */
#include "app/desktop_platform.hpp"

#include "app/runtime.hpp"
#include "app/start_clock.hpp"
#include "platform/engine/log.hpp"
#ifdef __EMSCRIPTEN__
#include "platform/web/web_window.hpp"
#endif

namespace App {

namespace {
// Both branches return an SdlWindow pointer, so WebWindow has to stay derived from SdlWindow.
std::unique_ptr<SdlWindow> MakeWindow() {
#ifdef __EMSCRIPTEN__
    return std::make_unique<WebWindow>();
#else
    return std::make_unique<SdlWindow>();
#endif
}
}  // namespace

DesktopPlatform::DesktopPlatform() : window_(MakeWindow()) {}

DesktopPlatform::~DesktopPlatform() = default;

bool DesktopPlatform::Open(Runtime& runtime, const RenderHooks& hooks, std::string& error) {
    std::string reason;
    // The window comes first: when it fails, the caller gets the reason in `error` and the audio
    // device is never opened.
    if (!window_->Open("Jewel Match", runtime.engine(), hooks, reason)) {
        error = "no window can be opened here (" + reason +
                ").\nOn a machine without a display, run the game headless: match3 --headless "
                "[--autoplay] (see match3 --help)";
        return false;
    }
    // Until the window stands (or where no device opens) the sound is silent.
    audio_.Open();
    Log::Info("window and sound ready " + std::to_string(MillisecondsSinceStart()) + " ms after the start");
    return true;
}

void DesktopPlatform::Finished() {
    Log::Info("first frame shown " + std::to_string(MillisecondsSinceStart(window_->firstFrameTime())) +
              " ms after the start");
}

}  // namespace App
