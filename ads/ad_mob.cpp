/*
 * Runs a rewarded video from SDK start-up to the reward. Start initialises the SDK, whose callback
 * queues the first load on the main loop; a finished load enables the button, and closing a video
 * starts the next load. The reward is only noted when the SDK reports it and is handed to the
 * listeners when the video closes. The cycle object video_ holds the ad and that note between the
 * events.
 */
#include "ads/ad_mob.hpp"

#include <algorithm>

#include "ads/rewarded_ad_wiring.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/prefs/preference_store.hpp"

void AdMob::Start() {
    MobileAds::MobileAdsSdk* sdk = gameObject().engine().Service<MobileAds::MobileAdsSdk>();
    // Switched off before the SDK is looked up, so the button is also off when there is none.
    if (Button* b = rewardedAdVideoButton.Get()) b->interactable = false;
    if (!sdk) {
        Log::Warning("AdMob: no mobile ads SDK is provided to the engine; the video button stays off");
        return;
    }
    Ads::RewardedVideoCycle::Configure(*sdk);
    // Initialisation may call back after this component is gone, so the callback carries a
    // checkable handle instead of `this`.
    Ref<AdMob> self(this);
    sdk->Initialize([self, sdk](const MobileAds::InitializationStatus& status) {
        HandleInitCompleteAction(self, sdk, status);
    });
}

void AdMob::HandleInitCompleteAction(Ref<AdMob> self, MobileAds::MobileAdsSdk* sdk,
                                     const MobileAds::InitializationStatus&) {
    // The handle is resolved inside the queued job, on the main loop, because the component may be
    // destroyed while the job waits.
    sdk->RunOnMainThread([self] {
        if (AdMob* c = self.Get()) c->RequestAndLoadRewardedAd();
    });
}

MobileAds::AdRequest AdMob::CreateAdRequest() {
    // The preference is read for each request, so a changed choice takes effect with the next
    // load.
    return Ads::BuildRequest(gameObject().engine().prefs().GetInt("FLAG_INTEREST_BASED_ADS"));
}

std::string AdMob::GetAdUnitId(const std::string& AdType) {
    return Ads::UnitId(AdType, testAd, testAndroidRewardedAdUnitId, liveAndroidRewardedAdUnitId);
}

void AdMob::RequestAndLoadRewardedAd() {
    MobileAds::MobileAdsSdk* sdk = gameObject().engine().Service<MobileAds::MobileAdsSdk>();
    if (!sdk) return;
    std::string id = GetAdUnitId("R");
    video_.Load(*sdk, id, CreateAdRequest(), *this);
}

void AdMob::ShowRewardedAd() {
    video_.Show();
}

void AdMob::HandleRewardedAdLoaded(MobileAds::RewardedAd*, const MobileAds::EventArgs&) {
    Log::Info("AdMob: HandleRewardedAdLoaded event received");
    video_.Loaded();
    if (Button* b = rewardedAdVideoButton.Get()) b->interactable = true;
}

void AdMob::HandleRewardedAdFailedToLoad(MobileAds::RewardedAd*, const MobileAds::AdErrorEventArgs& args) {
    Log::Info("HandleRewardedAdFailedToLoad event received with message: " + args.message);
    // The cycle schedules the retry itself; the returned delay is used only for the log.
    double delay = video_.RetryLoadLater(*this, retryFirstDelay, retryMaxDelay);
    Log::Info("AdMob: next load in " + Ads::AmountText(delay) + " s");
}

void AdMob::HandleRewardedAdOpening(MobileAds::RewardedAd*, const MobileAds::EventArgs&) {
    Log::Info("AdMob: HandleRewardedAdOpening event received");
    video_.Opened();
}

void AdMob::HandleRewardedAdFailedToShow(MobileAds::RewardedAd*, const MobileAds::AdErrorEventArgs& args) {
    Log::Info("HandleRewardedAdFailedToShow event received with message: " + args.message);
}

void AdMob::HandleUserEarnedReward(MobileAds::RewardedAd*, const MobileAds::Reward& args) {
    Log::Info("AdMob: HandleRewardedAdRewarded event received for " + Ads::AmountText(args.amount) + " " + args.type);
    // Listeners are not called yet; HandleRewardedAdClosed does that once the video is gone.
    video_.Earned();
}

void AdMob::HandleRewardedAdClosed(MobileAds::RewardedAd*, const MobileAds::EventArgs&) {
    Log::Info("AdMob: HandleRewardedAdClosed event received");
    // The next load starts before the reward is taken, so TakeReward below relies on Load leaving
    // the earned reward in place.
    RequestAndLoadRewardedAd();
    Log::Info(std::string("AdMob: rewarded ") + Ads::BoolText(video_.rewarded()));
    if (video_.TakeReward()) {
        Log::Info("Completes Reward on HandleRewardedAdClosed");
        // A copy: a listener may change the list.
        auto listeners = CompleteReawrdEvent;
        // Empty entries are skipped because calling an empty std::function throws.
        for (auto& l : listeners)
            if (l) l();
    }
    Log::Info(std::string("AdMob: rewarded ") + Ads::BoolText(video_.rewarded()));
}
