#pragma once
// The ad mediation facade on the desktop. Consent is kept in its own file in the data folder, so
// it survives runs. After Init it keeps one rewarded video loaded from its networks (re-loading
// after a failure with a back-off that doubles), shows videos in the VideoOverlay, and draws the
// banner as a strip at the screen's edge. Loads take game time and fill as the behaviour (or a
// test's scripted outcome) says. Main thread only; callbacks run from Tick on the main loop.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/ads/ad_behaviour.hpp"
#include "platform/ads/ad_mediation.hpp"
#include "platform/engine/object_ref.hpp"
#include "platform/prefs/preference_store.hpp"

class Engine;
class VideoOverlay;

class DesktopAdMediation : public AdMediation {
public:
    /// `consentFile` empty: consent is kept in memory only.
    DesktopAdMediation(Engine& engine, VideoOverlay& overlay, AdBehaviour behaviour,
                       const std::filesystem::path& consentFile, std::uint64_t seed);
    ~DesktopAdMediation() override;

    void SetConsent(bool consent) override;
    bool WasConsentSet() const override;
    void Init() override;
    void ShowBanner(BannerPosition position, BannerSize size) override;
    bool IsBannerOnScreen() const override;
    bool IsRewardedVideoAvailable() const override;
    void ShowRewardedVideo(std::function<void(bool completed, const std::string& advertiser)> onClosed) override;

    /// Once a frame (the "ads" phase): answers the loads that fell due.
    void Tick();
    /// Whether Tick has nothing to do: no callback due, no load under way or waiting for its
    /// retry, no banner shown (Tick keeps it above the scene).
    bool Idle() const {
        return callbacks_.empty() && videoState_ != Video::Loading && videoState_ != Video::Waiting &&
               !bannerLoading_ && strip_.Empty();
    }

    // For tests and tools.
    ScriptedOutcomes& videoOutcomes() { return videoOutcomes_; }
    ScriptedOutcomes& bannerOutcomes() { return bannerOutcomes_; }
    AdBehaviour& behaviour() { return behaviour_; }
    bool initialized() const { return initialized_; }
    int initCalls() const { return initCalls_; }
    /// The consent given, if any (the value the networks get).
    std::optional<bool> consent() const;
    int bannerRequests() const { return bannerRequests_; }
    int videoLoads() const { return videoLoads_; }
    /// When the rewarded video's next load is due after a failure (game time), or a negative value.
    double nextVideoRetry() const { return videoState_ == Video::Waiting ? videoDue_ : -1.0; }

private:
    enum class Video { Idle, Loading, Waiting, Ready, Showing };
    void LoadVideo();
    void ShowStrip(const std::string& network, BannerPosition position, BannerSize size);

    Engine& engine_;
    VideoOverlay& overlay_;
    AdBehaviour behaviour_;
    std::mt19937_64 rng_;
    std::unique_ptr<PreferenceStore> consentStore_;
    ScriptedOutcomes videoOutcomes_, bannerOutcomes_;
    bool initialized_ = false;
    int initCalls_ = 0;

    Video videoState_ = Video::Idle;
    double videoDue_ = 0;
    AdOutcome video_;
    double retryDelay_ = 0;
    int videoLoads_ = 0;
    std::vector<std::function<void()>> callbacks_;  // completion callbacks due at the next tick

    bool bannerLoading_ = false;
    double bannerDue_ = 0;
    AdOutcome banner_;
    BannerPosition bannerPosition_ = BannerPosition::Bottom;
    BannerSize bannerSize_ = BannerSize::Smart;
    int bannerRequests_ = 0;
    ObjectRef strip_;
};
