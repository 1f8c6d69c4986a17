#pragma once
// StandInAdMediation: the ad facade the autoplay run gets when the runtime provides none. Every
// rewarded video is available, "plays" for videoSeconds of game time and closes completed, served
// by `advertiser`; banners and consent are only remembered. Main thread only.
#include <functional>
#include <string>

#include "platform/ads/ad_mediation.hpp"

class Engine;

namespace App {

class StandInAdMediation : public AdMediation {
public:
    /// Registers a Begin phase on the engine that closes a video once its time is up.
    explicit StandInAdMediation(Engine& engine);

    double videoSeconds = 5.0;
    std::string advertiser = "Vungle";

    void SetConsent(bool consent) override { consent_ = consent, consentSet_ = true; }
    bool WasConsentSet() const override { return consentSet_; }
    void Init() override {}
    void ShowBanner(BannerPosition, BannerSize) override { banner_ = true; }
    bool IsBannerOnScreen() const override { return banner_; }
    bool IsRewardedVideoAvailable() const override { return !onClosed_; }
    void ShowRewardedVideo(std::function<void(bool, const std::string&)> onClosed) override;

private:
    void Tick();
    Engine& engine_;
    std::function<void(bool, const std::string&)> onClosed_;
    double closeAt_ = 0.0;
    bool consent_ = false, consentSet_ = false, banner_ = false;
};

}  // namespace App
