#pragma once
// What a run takes from the machine it runs on: the sound, the links it opens, who watches the
// videos, and the backend that shows the frames. The options choose one bundle, once: a window
// with sound on the desktop (and in the browser), or fixed steps without either.
#include <string>

#include "platform/ads/video_overlay.hpp"

class AudioBackend;
class Engine;
class PlatformBackend;
class UrlOpener;
struct RenderHooks;

namespace App {

class Runtime;

class PlatformBundle {
public:
    virtual ~PlatformBundle() = default;

    /// The sound the runtime plays through; lives as long as the bundle.
    virtual AudioBackend& audio() = 0;
    /// The opener of links; nullptr: the runtime's own recorder.
    virtual UrlOpener* urls() = 0;
    /// Who closes a rewarded video: the player, or a simulated viewer as its outcome says.
    virtual VideoOverlay::Viewer adViewer() const = 0;
    /// Opens the backend for the runtime's engine. False with `error` set (a sentence for the
    /// console) when it cannot run here.
    virtual bool Open(Runtime& runtime, const RenderHooks& hooks, std::string& error) = 0;
    /// The backend the frame loop runs on (after a successful Open).
    virtual PlatformBackend& backend() = 0;
    /// Called once the frames have stopped: what the run has to say about itself.
    virtual void Finished() {}
};

}  // namespace App
