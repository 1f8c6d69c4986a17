#pragma once
// AdMob: a general rewarded-video controller on the mobile ads SDK
// (engine.Service<MobileAds::MobileAdsSdk>()). It initialises the SDK itself, keeps its button not
// interactable until an ad has loaded (a failed load is tried again after a back-off), and raises CompleteReawrdEvent once after each showing in
// which the player earned the reward. SDK events take effect on the main loop.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ads/rewarded_video_cycle.hpp"
#include "platform/ads/mobile_ads.hpp"
#include "platform/engine/component.hpp"
#include "platform/ui/widgets.hpp"

class AdMob : public Component {
public:
    /// Listeners wired in the scene; raised on the main loop.
    std::vector<std::function<void()>> CompleteReawrdEvent;
public:
    bool testAd = false;
    std::string testAndroidAppId = "ca-app-pub-3940256099942544~3347511713";
    std::string testAndroidRewardedAdUnitId = "ca-app-pub-3940256099942544/5224354917";
    std::string liveAndroidAppId = "ca-app-pub-3940256099942544~3347511713";
    std::string liveAndroidRewardedAdUnitId = "ca-app-pub-3940256099942544/5224354917AA";
    Ref<Button> rewardedAdVideoButton;
    // A failed load is tried again after retryFirstDelay seconds, doubling up to retryMaxDelay; a
    // successful load starts the count again.
    double retryFirstDelay = 2.0;
    double retryMaxDelay = 64.0;
public:
    void Start() override;
    /// The SDK's initialisation callback (any thread, so it holds a checkable handle, not the
    /// component): queues the first load on the main loop; the status is not examined.
    static void HandleInitCompleteAction(Ref<AdMob> self, MobileAds::MobileAdsSdk* sdk,
                                         const MobileAds::InitializationStatus& initstatus);
    MobileAds::AdRequest CreateAdRequest();
    std::string GetAdUnitId(const std::string& AdType);
    void RequestAndLoadRewardedAd();
    /// Bound to rewardedAdVideoButton.
    void ShowRewardedAd();

    // The SDK's events, on the main loop.
    void HandleRewardedAdLoaded(MobileAds::RewardedAd* sender, const MobileAds::EventArgs& args);
    void HandleRewardedAdFailedToLoad(MobileAds::RewardedAd* sender, const MobileAds::AdErrorEventArgs& args);
    void HandleRewardedAdOpening(MobileAds::RewardedAd* sender, const MobileAds::EventArgs& args);
    void HandleRewardedAdFailedToShow(MobileAds::RewardedAd* sender, const MobileAds::AdErrorEventArgs& args);
    void HandleUserEarnedReward(MobileAds::RewardedAd* sender, const MobileAds::Reward& args);
    void HandleRewardedAdClosed(MobileAds::RewardedAd* sender, const MobileAds::EventArgs& args);

    bool HasAd() const { return video_.HasAd(); }

private:
    Ads::RewardedVideoCycle video_;  // the ad and the reward flag of its showing
};
