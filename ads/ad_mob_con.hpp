#pragma once
// Match3::AdMobCon: free hearts through the mobile ads SDK. Initialises the SDK when the scene
// starts and loads one rewarded ad at a time (the first 2 s after the scene starts, never before
// the SDK's initialisation has called back), shows it when the player presses the free-hearts
// button, and adds `freeHeartValue` hearts when a showing closes after the SDK reported the
// reward. Keeps a trace of the ad events on the debug label (shown in test mode only). SDK events
// arrive on the SDK's thread and take effect on the main loop. The SDK is
// engine.Service<MobileAds::MobileAdsSdk>().
#include <deque>
#include <memory>
#include <string>

#include "ads/rewarded_video_cycle.hpp"
#include "platform/ads/mobile_ads.hpp"
#include "platform/engine/component.hpp"
#include "platform/engine/routine.hpp"
#include "platform/ui/widgets.hpp"

namespace Match3 {

class AdMobCon : public Component {
public:
    std::string testAndroidAppId = "ca-app-pub-3940256099942544~3347511713";
    std::string testAndroidRewardedAdUnitId = "ca-app-pub-3940256099942544/5224354917";
    std::string liveAndroidAppId;             // a setting; no operation reads it
    std::string liveAndroidRewardedAdUnitId;  // a setting
    bool testAd = false;
    Ref<Text> heartScoreText;
    Ref<Text> debugText;
    int freeHeartValue = 10;
    ObjectRef messageUI;
    // A failed load is retried after retryFirstDelay seconds, doubling up to retryMaxDelay; a
    // successful load starts the count again.
    double retryFirstDelay = 2.0;
    double retryMaxDelay = 64.0;
    // The debug label keeps this many of the latest markers.
    int debugMarkerLimit = 12;

    void Awake() override;
    void Start() override;

    void TriggerAdLoadig();
    MobileAds::AdRequest CreateAdRequest();
    std::string GetAdUnitId(const std::string& AdType);
    void RequestAndLoadRewardedAd();
    /// The free-hearts button.
    void ShowRewardedAd();
    Routine ShowLoadingMessage(int waitTime = 2);

    // The SDK's events, on the main loop.
    void HandleRewardedAdLoaded(MobileAds::RewardedAd* sender, const MobileAds::EventArgs& args);
    void HandleRewardedAdFailedToLoad(MobileAds::RewardedAd* sender, const MobileAds::AdErrorEventArgs& args);
    void HandleRewardedAdOpening(MobileAds::RewardedAd* sender, const MobileAds::EventArgs& args);
    void HandleRewardedAdFailedToShow(MobileAds::RewardedAd* sender, const MobileAds::AdErrorEventArgs& args);
    void HandleUserEarnedReward(MobileAds::RewardedAd* sender, const MobileAds::Reward& args);
    void HandleRewardedAdClosed(MobileAds::RewardedAd* sender, const MobileAds::EventArgs& args);

    /// The SDK's initialisation callback, on the main loop: a load asked for before it starts now.
    void HandleInitComplete();

    bool HasAd() const { return video_.HasAd(); }
    /// Whether a press shows a video now: the current ad has loaded and not been shown. Until
    /// then a press shows the message panel (and starts a load when there is no ad object).
    /// Whether the SDK has reported its initialisation (no load is made before).
    bool sdkReady() const { return sdkReady_; }
    bool IsReady() const { return video_.HasAd() && loaded_; }
    /// The delay before the next retry after a failed load (seconds).
    double retryDelay() const { return video_.NextRetryDelay(retryFirstDelay); }

private:
    void AppendMarker(const std::string& marker);
    MobileAds::MobileAdsSdk* Sdk();

    Ads::RewardedVideoCycle video_;  // the ad and the reward flag of its showing
    std::deque<std::string> markers_;
    bool warnedNoSdk_ = false;
    bool sdkReady_ = false;
    bool loadWaiting_ = false;  // a load was asked for before the SDK was initialised
    bool loaded_ = false;       // the current ad has loaded and not been shown yet
};

}  // namespace Match3
