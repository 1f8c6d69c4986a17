#pragma once
// The bundle of a run with a window: the SDL window (the browser's canvas in a web build), the
// sound mixed onto SDL's audio device once the window stands, links opened by the desktop.
#include <memory>

#include "app/platform_bundle.hpp"
#include "platform/sdl/sdl_audio.hpp"
#include "platform/sdl/sdl_url_opener.hpp"
#include "platform/sdl/sdl_window.hpp"

namespace App {

class DesktopPlatform : public PlatformBundle {
public:
    DesktopPlatform();
    ~DesktopPlatform() override;

    AudioBackend& audio() override { return audio_; }
    UrlOpener* urls() override { return &urls_; }
    VideoOverlay::Viewer adViewer() const override { return VideoOverlay::Viewer::Player; }
    bool Open(Runtime& runtime, const RenderHooks& hooks, std::string& error) override;
    PlatformBackend& backend() override { return *window_; }
    void Finished() override;

private:
    SdlAudio audio_;
    SdlUrlOpener urls_;
    std::unique_ptr<SdlWindow> window_;
};

}  // namespace App
