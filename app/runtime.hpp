#pragma once
// Everything a running game needs besides the scenes: the engine and the services handed to it
// (input, UI events, preferences, audio, HTTP), and the frame's phases that drive them, in the
// order below. The window and the headless run build one; so do the tests. Main thread only.
//
//   Begin: executor (work posted from other threads), http (finished requests), input (the
//          events the backend queued), ui-events (press, drag, click, typing), ads (the video
//          on screen, the ads SDK's due events raised on its worker, the facade's loads)
//   End:   tweens, physics (2-D bodies, fixed steps), audio (the sound device's housekeeping),
//          prefs-flush (at most once a second),
//          present (the backend's presenter)
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>

#include "platform/ads/ad_behaviour.hpp"
#include "platform/ads/video_overlay.hpp"
#include "platform/engine/engine.hpp"

class AudioBackend;
class EventSystem;
class HttpClient;
class Input;
class PreferenceStore;
class DesktopAds;
class UrlOpener;
class Physics2DWorld;

namespace App {

struct RuntimeConfig {
    std::uint64_t seed = 1;
    Vec2 canvasSize{540.0f, 960.0f};
    Vec2 screenSize{540.0f, 960.0f};
    PreferenceStore* prefs = nullptr;  // not owned; nullptr: an in-memory store owned by the runtime
    AudioBackend* audio = nullptr;     // not owned; nullptr: a headless recorder owned by the runtime
    HttpClient* http = nullptr;        // not owned; nullptr: one owned by the runtime
    UrlOpener* urls = nullptr;         // not owned; nullptr: a headless recorder owned by the runtime
    AdBehaviour ads;                   // how the desktop ads SDK and facade behave
    std::filesystem::path adConsentFile;  // where the facade keeps consent; empty: in memory
    VideoOverlay::Viewer adViewer = VideoOverlay::Viewer::Simulated;
};

class Runtime {
public:
    explicit Runtime(RuntimeConfig config = {});
    /// Ends the scene first, while every service it may use still exists.
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    Engine& engine() { return *engine_; }
    Input& input() { return *input_; }
    EventSystem& events() { return *events_; }
    PreferenceStore& prefs() { return *prefs_; }
    AudioBackend& audio() { return *audio_; }
    HttpClient& http() { return *http_; }
    /// The desktop ads SDK and facade (also engine.Service<MobileAds::MobileAdsSdk>() and
    /// engine.Service<AdMediation>()).
    DesktopAds& ads() { return *ads_; }
    UrlOpener& urls() { return *urls_; }
    Physics2DWorld& physics() { return *physics_; }

    /// What the "present" phase calls at the end of every frame (drawing, in a window).
    void SetPresenter(std::function<void()> present) { present_ = std::move(present); }

private:
    void Present() {
        if (present_) present_();
    }

    std::unique_ptr<PreferenceStore> ownedPrefs_;
    std::unique_ptr<AudioBackend> ownedAudio_;
    std::unique_ptr<HttpClient> ownedHttp_;
    std::unique_ptr<UrlOpener> ownedUrls_;
    UrlOpener* urls_;
    std::unique_ptr<Input> input_;
    std::unique_ptr<Physics2DWorld> physics_;
    PreferenceStore* prefs_;
    AudioBackend* audio_;
    HttpClient* http_;
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<EventSystem> events_;
    std::unique_ptr<DesktopAds> ads_;  // after the engine: outlives the scene, which owns its ads
    std::function<void()> present_;
};

}  // namespace App
