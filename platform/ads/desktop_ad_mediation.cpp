/*
 * Simulates ad loading against game time. A request fixes its outcome at once but only stores it
 * with a due time; Tick reveals it when that time has come. The rewarded video goes round a cycle
 * of loading, ready, showing and loading again, with a waiting state after a failure, and Init
 * sets it going. The banner has its own simpler path, from ShowBanner through Tick to ShowStrip.
 * Both draw from the same random generator, so the order of requests affects the outcomes.
 */
#include "platform/ads/desktop_ad_mediation.hpp"

#include <algorithm>
#include <cmath>

#include "platform/ads/video_overlay.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/ui/widgets.hpp"

namespace {
const char* kConsentSet = "CONSENT_SET";
const char* kConsent = "CONSENT";
}  // namespace

DesktopAdMediation::DesktopAdMediation(Engine& engine, VideoOverlay& overlay, AdBehaviour behaviour,
                                       const std::filesystem::path& consentFile, std::uint64_t seed)
    : engine_(engine),
      overlay_(overlay),
      behaviour_(std::move(behaviour)),
      rng_(seed),
      consentStore_(consentFile.empty() ? std::make_unique<PreferenceStore>()
                                        : std::make_unique<PreferenceStore>(consentFile)) {}

DesktopAdMediation::~DesktopAdMediation() = default;

void DesktopAdMediation::SetConsent(bool consent) {
    // Two keys keep "not asked yet" apart from "refused": a refusal stores CONSENT_SET 1 and
    // CONSENT 0.
    consentStore_->SetInt(kConsentSet, 1);
    consentStore_->SetInt(kConsent, consent ? 1 : 0);
    // Written at once: consent is the player's answer and must not wait for an orderly exit.
    consentStore_->Save();
    Log::Info(std::string("ad mediation: consent ") + (consent ? "given" : "withheld"));
}

bool DesktopAdMediation::WasConsentSet() const { return consentStore_->GetInt(kConsentSet) != 0; }

std::optional<bool> DesktopAdMediation::consent() const {
    if (!WasConsentSet()) return std::nullopt;
    return consentStore_->GetInt(kConsent) == 1;
}

void DesktopAdMediation::Init() {
    // Counts repeated calls too, although only the first one has a further effect.
    ++initCalls_;
    if (initialized_) return;
    initialized_ = true;
    // Needed before the first failure: from its initial 0 the delay would stay 0 however often it
    // doubled.
    retryDelay_ = behaviour_.retryFirstSeconds;
    Log::Info("ad mediation: initialised with " + std::to_string(behaviour_.networks.size()) + " networks");
    LoadVideo();
}

// Overwrites video_, so anything still needed from the previous video must be copied before this
// call.
void DesktopAdMediation::LoadVideo() {
    ++videoLoads_;
    video_ = videoOutcomes_.Next(behaviour_, rng_);
    videoState_ = Video::Loading;
    videoDue_ = engine_.time().time + video_.latencySeconds;
}

bool DesktopAdMediation::IsRewardedVideoAvailable() const { return videoState_ == Video::Ready; }

void DesktopAdMediation::ShowRewardedVideo(std::function<void(bool, const std::string&)> onClosed) {
    if (videoState_ != Video::Ready || overlay_.Busy()) {
        Log::Warning("ad mediation: no rewarded video is ready; ask IsRewardedVideoAvailable first");
        // Queued for a coming Tick, so that the caller's callback does not run inside its own
        // call.
        callbacks_.push_back([onClosed] {
            if (onClosed) onClosed(false, "");
        });
        return;
    }
    videoState_ = Video::Showing;
    // Copied because the closing callback starts the next load, which replaces video_, before it
    // reports this network.
    std::string network = video_.network;
    overlay_.Play(network, behaviour_.videoSeconds, video_.watchSeconds, [this, onClosed, network](bool watched) {
        // The next load is under way before onClosed runs. A handler that asks for another video
        // straight away finds none ready, even with a latency of 0, because only Tick makes one
        // ready.
        videoState_ = Video::Idle;
        LoadVideo();
        if (onClosed) onClosed(watched, network);
    });
}

void DesktopAdMediation::ShowBanner(BannerPosition position, BannerSize size) {
    ++bannerRequests_;
    if (!initialized_) {
        Log::Warning("ad mediation: ShowBanner before Init is ignored; call Init first");
        return;
    }
    // Stored before the check below, so a call made during a load still decides where and how
    // large the strip appears. A strip already on screen is not changed by it.
    bannerPosition_ = position;
    bannerSize_ = size;
    if (strip_.Alive() || bannerLoading_) return;
    banner_ = bannerOutcomes_.Next(behaviour_, rng_);
    bannerLoading_ = true;
    bannerDue_ = engine_.time().time + banner_.latencySeconds;
}

bool DesktopAdMediation::IsBannerOnScreen() const { return strip_.Alive(); }

void DesktopAdMediation::ShowStrip(const std::string& network, BannerPosition position, BannerSize size) {
    // A strip the width of the canvas at its edge; the scenes keep their content clear of it.
    float width = size == BannerSize::Banner ? 320.0f : engine_.canvasSize().x;
    // The fixed banner keeps this height. For an adaptive one, a width of 540 gives 67.5, rounded
    // to 68, while 320 is raised to 50 and 1080 is cut from 135 to 90.
    float height = 50.0f;
    if (size == BannerSize::Smart) height = 56.0f;
    // An adaptive banner's height follows its width (about 1:8), within what phones get.
    if (size == BannerSize::Adaptive) height = std::clamp(std::round(width / 8.0f), 50.0f, 90.0f);
    GameObject& strip = engine_.CreateObject("AdBanner");
    engine_.DontDestroyOnLoad(&strip);
    bool top = position == BannerPosition::Top;
    // The pivot lies on the strip's outer edge, so placing it at the canvas edge keeps the whole
    // height inside the canvas.
    strip.rect.pivot = {0.5f, top ? 1.0f : 0.0f};
    strip.rect.anchoredPosition = {engine_.canvasSize().x * 0.5f, top ? engine_.canvasSize().y : 0.0f};
    strip.rect.anchor = {0, 0};
    strip.rect.size = {width, height};
    Image& back = strip.AddComponent<Image>();
    back.color = Color::Rgb(0xF2F2F7);
    GameObject& tag = engine_.CreateObject("AdTag", &strip);
    tag.rect.anchor = {0, 0.5f};
    tag.rect.anchoredPosition = {26, 0};
    tag.rect.size = {40, 26};
    Image& tagBack = tag.AddComponent<Image>();
    tagBack.color = Color::Rgb(0xF7C948);
    tagBack.raycastTarget = false;
    GameObject& tagText = engine_.CreateObject("Text", &tag);
    tagText.rect.size = {40, 26};
    Text& ad = tagText.AddComponent<Text>();
    ad.text = "Ad";
    ad.fontSize = 18;
    ad.color = Color::Rgb(0x222222);
    GameObject& label = engine_.CreateObject("Text", &strip);
    // Narrower than the strip and shifted right to leave room for the tag.
    label.rect.size = {width - 70, height};
    label.rect.anchoredPosition = {20, 0};
    Text& t = label.AddComponent<Text>();
    t.text = network + " - a banner ad";
    t.fontSize = 22;
    t.color = Color::Rgb(0x333344);
    strip_ = strip.ref();
}

void DesktopAdMediation::Tick() {
    double now = engine_.time().time;
    if (!callbacks_.empty()) {
        // Taken out before running: a callback may call ShowRewardedVideo and queue another, which
        // would upset a loop over callbacks_ itself. What is added now runs on the next tick.
        auto due = std::move(callbacks_);
        callbacks_.clear();
        for (auto& cb : due) cb();
    }

    // One step a tick: a load that fails here is not also retried in the same tick, even with a
    // very short delay.
    if (videoState_ == Video::Loading && now >= videoDue_) {
        if (video_.fill) {
            videoState_ = Video::Ready;
            // A success ends the back-off, so the next failure starts again from the first delay.
            retryDelay_ = behaviour_.retryFirstSeconds;
            Log::Info("ad mediation: rewarded video ready from " + video_.network);
        } else {
            // A failed load is retried later, never at once: offline that would be a request a frame.
            videoState_ = Video::Waiting;
            // Uses the current delay and then doubles it for the next failure. With the defaults 2
            // and 60 the waits are 2, 4, 8, 16, 32 and then 60 s each time.
            videoDue_ = now + retryDelay_;
            Log::Info("ad mediation: rewarded video failed to load (" + video_.error + "); next try in " +
                      std::to_string(retryDelay_) + " s");
            retryDelay_ = std::min(behaviour_.retryMaxSeconds, retryDelay_ * 2);
        }
    } else if (videoState_ == Video::Waiting && now >= videoDue_) {
        // The retry has its own latency on top of the wait: with a 2 s delay and 1 s latency, the
        // answer comes about 3 s after the failure.
        LoadVideo();
    }

    if (bannerLoading_ && now >= bannerDue_) {
        // Cleared whether or not the ad filled. A failed banner is not retried here; the next
        // ShowBanner call may start a new load.
        bannerLoading_ = false;
        if (banner_.fill)
            ShowStrip(banner_.network, bannerPosition_, bannerSize_);
        else
            Log::Info("ad mediation: banner failed to load (" + banner_.error + ")");
    }
    // Above the scene, below a video.
    GameObject* s = strip_.Get();
    // The strip is moved only when another root has come last, and not while the overlay is busy,
    // as that would put it over the video.
    if (!s)
        strip_ = {};  // the banner is gone: nothing to keep on top, and Idle() may hold again
    else if (!overlay_.Busy() && engine_.roots().back() != s)
        s->SetAsLastSibling();
}
