#pragma once
// A scripted ad mediation facade for tests: videos are available or not as told, and each shown
// video closes with the next scripted outcome when the test says so (Close), or by itself on the
// next frame (closeAtOnce, through the current engine's main-loop executor).
#include <deque>
#include <functional>
#include <string>

#include "platform/ads/ad_mediation.hpp"

class ScriptedAdMediation : public AdMediation {
public:
    struct Video {
        bool completed = true;
        std::string advertiser = "Vungle";
    };

    bool available = true;
    bool closeAtOnce = false;
    Video fallback;  // the outcome once the script is used up

    void Script(std::deque<Video> videos) { script_ = std::move(videos); }
    /// Closes the video on screen with the next outcome; false when none is showing.
    bool Close();
    bool Showing() const { return static_cast<bool>(onClosed_); }
    int shown() const { return shown_; }

    void SetConsent(bool consent) override { consent_ = consent, consentSet_ = true; }
    bool WasConsentSet() const override { return consentSet_; }
    void Init() override {}
    void ShowBanner(BannerPosition, BannerSize) override { banner_ = true; }
    bool IsBannerOnScreen() const override { return banner_; }
    bool IsRewardedVideoAvailable() const override { return available; }
    void ShowRewardedVideo(std::function<void(bool, const std::string&)> onClosed) override;

private:
    std::deque<Video> script_;
    std::function<void(bool, const std::string&)> onClosed_;
    int shown_ = 0;
    bool consent_ = false, consentSet_ = false, banner_ = false;
};
