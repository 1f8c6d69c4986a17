#include "app/runtime.hpp"

#include "platform/ads/desktop_ads.hpp"
#include "platform/audio/audio_backend.hpp"
#include "platform/headless/headless_audio.hpp"
#include "platform/headless/headless_url_opener.hpp"
#include "platform/http/http_client.hpp"
#include "platform/physics2d/physics2d_world.hpp"
#include "platform/prefs/preference_store.hpp"
#include "platform/ui/event_system.hpp"
#include "platform/ui/input.hpp"

namespace App {

Runtime::Runtime(RuntimeConfig config)
    : input_(std::make_unique<Input>()), physics_(std::make_unique<Physics2DWorld>()) {
    if (!config.prefs) ownedPrefs_ = std::make_unique<PreferenceStore>();
    if (!config.audio) ownedAudio_ = std::make_unique<HeadlessAudio>();
    if (!config.http) ownedHttp_ = std::make_unique<HttpClient>();
    prefs_ = config.prefs ? config.prefs : ownedPrefs_.get();
    audio_ = config.audio ? config.audio : ownedAudio_.get();
    http_ = config.http ? config.http : ownedHttp_.get();
    if (!config.urls) ownedUrls_ = std::make_unique<HeadlessUrlOpener>();
    urls_ = config.urls ? config.urls : ownedUrls_.get();

    EngineConfig ec;
    ec.seed = config.seed;
    ec.canvasSize = config.canvasSize;
    ec.screenSize = config.screenSize;
    engine_ = std::make_unique<Engine>(ec);
    events_ = std::make_unique<EventSystem>(*engine_);
    Engine& e = *engine_;
    e.Provide<Input>(input_.get());
    e.Provide<EventSystem>(events_.get());
    e.Provide<PreferenceStore>(prefs_);
    e.Provide<AudioBackend>(audio_);
    e.Provide<HttpClient>(http_);
    e.Provide<UrlOpener>(urls_);
    e.Provide<Physics2DWorld>(physics_.get());
    audio_->SetClock([&e] { return e.time().time; });

    e.AddFramePhase(FrameStage::Begin, "executor", [&e] { e.executor().Drain(); });
    e.AddFramePhase(FrameStage::Begin, "http", [this] { http_->Poll(); });
    e.AddFramePhase(FrameStage::Begin, "input", [this] { input_->BeginFrame(); });
    e.AddFramePhase(FrameStage::Begin, "ui-events", [this] { events_->Process(); });
    ads_ = std::make_unique<DesktopAds>(e, config.ads, config.adConsentFile, config.seed, config.adViewer);
    ads_->Attach(e);  // the "ads" phase
    e.AddFramePhase(FrameStage::End, "tweens", [&e] { e.tweens().Tick(e.time().deltaTime); });
    e.AddFramePhase(FrameStage::End, "physics", [this, &e] { physics_->Step(e.time().deltaTime); });
    e.AddFramePhase(FrameStage::End, "audio", [this] { audio_->Update(); });
    e.AddFramePhase(FrameStage::End, "prefs-flush", [this] { prefs_->FlushIfDue(); });
    e.AddFramePhase(FrameStage::End, "present", [this] {
        if (present_) present_();
    });
}

Runtime::~Runtime() {
    engine_.reset();
    audio_->SetClock(nullptr);
}

}  // namespace App
