/*
 * Builds the services of a running game, taking those the caller supplied and making its own for
 * the rest, then registers them with a new engine and adds the frame phases that drive them. From
 * then on the engine's frames do the work, calling services through the references bound here.
 * Order matters: a service exists before it is provided, and teardown starts with the engine.
 */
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
    // The raw pointer is what the rest of the class uses, whoever owns the object; the owned one
    // stays empty when the caller supplied its own.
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
    events_ = std::make_unique<EventSystem>(*engine_, *input_);
    Engine& e = *engine_;
    e.Provide<Input>(input_.get());
    e.Provide<EventSystem>(events_.get());
    e.Provide<PreferenceStore>(prefs_);
    e.Provide<AudioBackend>(audio_);
    e.Provide<HttpClient>(http_);
    e.Provide<UrlOpener>(urls_);
    e.Provide<Physics2DWorld>(physics_.get());
    audio_->SetClock([&e] { return e.time().time; });

    e.AddFramePhase<&MainLoopExecutor::Drain>(FrameStage::Begin, "executor", e.executor());
    e.AddFramePhase<&HttpClient::Poll>(FrameStage::Begin, "http", *http_);
    e.AddFramePhase<&Input::BeginFrame>(FrameStage::Begin, "input", *input_);
    e.AddFramePhase<&EventSystem::Process>(FrameStage::Begin, "ui-events", *events_);
    ads_ = std::make_unique<DesktopAds>(e, config.ads, config.adConsentFile, config.seed, config.adViewer);
    ads_->Attach(e);  // the "ads" phase
    e.AddFramePhase<&TweenRunner::Tick>(FrameStage::End, "tweens", e.tweens());
    e.AddFramePhase<&Physics2DWorld::Step>(FrameStage::End, "physics", *physics_);
    e.AddFramePhase<&AudioBackend::Update>(FrameStage::End, "audio", *audio_);
    e.AddFramePhase(
        FrameStage::End, "prefs-flush",
        [](void* prefs, const TimeState&) { static_cast<PreferenceStore*>(prefs)->FlushIfDue(); }, prefs_);
    e.AddFramePhase<&Runtime::Present>(FrameStage::End, "present", *this);
}

Runtime::~Runtime() {
    // Plain member destruction would take the ads and UI events before the engine, since they are
    // declared after it; the reset ends the engine while they still exist.
    engine_.reset();
    // The clock captured a reference to the engine just destroyed, and a caller's audio backend
    // may outlive this object.
    audio_->SetClock(nullptr);
}

}  // namespace App
