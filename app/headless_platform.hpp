#pragma once
// The bundle of a run without a window: fixed 1/60 s steps, no sound device, links recorded. A
// script or the built-in player drives it; while either waits for the service, the frames wait
// for the network instead of racing through game time.
#include <memory>

#include "app/platform_bundle.hpp"
#include "platform/headless/headless_audio.hpp"
#include "platform/headless/headless_backend.hpp"

namespace App {

class ScriptPlayer;

class HeadlessPlatform : public PlatformBundle {
public:
    struct Drive {
        ScriptPlayer* script = nullptr;  // not owned; nullptr: no script
        bool autoplay = false;           // the built-in player plays
        long long frames = -1;           // the frame limit; negative: none
    };
    explicit HeadlessPlatform(Drive drive);
    ~HeadlessPlatform() override;

    AudioBackend& audio() override { return audio_; }
    UrlOpener* urls() override { return nullptr; }
    /// Nobody sits at the screen: a simulated viewer closes each video, unless the built-in
    /// player watches it and presses the close control itself.
    VideoOverlay::Viewer adViewer() const override {
        return drive_.autoplay ? VideoOverlay::Viewer::Player : VideoOverlay::Viewer::Simulated;
    }
    bool Open(Runtime& runtime, const RenderHooks& hooks, std::string& error) override;
    PlatformBackend& backend() override { return *backend_; }

private:
    Drive drive_;
    HeadlessAudio audio_;
    std::unique_ptr<HeadlessBackend> backend_;
};

}  // namespace App
