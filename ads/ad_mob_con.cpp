/*
 * Gives free hearts for watched videos and keeps a trace of ad events for a debug label. Loading
 * needs an initialised SDK: a request made earlier is remembered in loadWaiting_ and carried out
 * by HandleInitComplete. loaded_ tells whether the current ad can be shown; it is set when a load
 * finishes and cleared when an ad opens or a new load starts. An earned reward is noted during the
 * video and added to the stored heart count when it closes.
 */
#include "ads/ad_mob_con.hpp"

#include <algorithm>

#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/prefs/preference_store.hpp"

namespace Match3 {

namespace {
// The stored heart count is read and written under this key; another string would start from a
// different entry and leave the old count behind.
const char* kFreeHeartCount = "MATCH3_FREE_HEART_COUNT";
const char* kInterestBasedAds = "FLAG_INTEREST_BASED_ADS";
}  // namespace

MobileAds::MobileAdsSdk* AdMobCon::Sdk() {
    auto* sdk = gameObject().engine().Service<MobileAds::MobileAdsSdk>();
    // This lookup runs on every load attempt, so the flag limits the warning to one per component.
    if (!sdk && !warnedNoSdk_) {
        warnedNoSdk_ = true;
        Log::Warning("AdMobCon: no mobile ads SDK is provided to the engine; free hearts by video are off");
    }
    return sdk;
}

void AdMobCon::Awake() {
    Log::Info("Manager on Top - AdMobCon");
    // The debug label is visible only with test ads, though AppendMarker goes on filling it when
    // hidden.
    if (Text* t = debugText.Get()) t->gameObject().SetActive(testAd);
}

void AdMobCon::Start() {
    // The timer is set before the SDK check, so it fires after two seconds even without an SDK;
    // the load request then ends at its own check.
    Invoke(2.0, [this] { TriggerAdLoadig(); });
    // The SDK loads nothing before its initialisation has called back; initialised as AdMob
    // does it, and the first load (by the timer or a press) waits for the callback.
    MobileAds::MobileAdsSdk* sdk = Sdk();
    if (!sdk) return;
    Ads::RewardedVideoCycle::Configure(*sdk);
    // Both the SDK callback and the queued job may outlive this component, so they hold a handle
    // that is checked on the main loop.
    Ref<AdMobCon> self(this);
    sdk->Initialize([self, sdk](const MobileAds::InitializationStatus&) {
        sdk->RunOnMainThread([self] {
            if (AdMobCon* c = self.Get()) c->HandleInitComplete();
        });
    });
}

void AdMobCon::HandleInitComplete() {
    Log::Info("AdMobCon: the mobile ads SDK is initialised");
    // Must be set before the waiting load is started, or RequestAndLoadRewardedAd would only put
    // the request back to waiting.
    sdkReady_ = true;
    // Being a flag and not a count, it turns several early requests, say one by the timer and two
    // by presses, into a single load.
    if (loadWaiting_) {
        loadWaiting_ = false;
        RequestAndLoadRewardedAd();
    }
}

void AdMobCon::TriggerAdLoadig() {
    // An ad that is still loading or waiting for its retry counts here too, so the timer does not
    // replace a load already under way.
    if (video_.HasAd()) return;
    RequestAndLoadRewardedAd();
    AppendMarker(" #TriggerAdLoadig# ");
}

MobileAds::AdRequest AdMobCon::CreateAdRequest() {
    return Ads::BuildRequest(gameObject().engine().prefs().GetInt(kInterestBasedAds));
}

std::string AdMobCon::GetAdUnitId(const std::string& AdType) {
    return Ads::UnitId(AdType, testAd, testAndroidRewardedAdUnitId, liveAndroidRewardedAdUnitId);
}

void AdMobCon::RequestAndLoadRewardedAd() {
    MobileAds::MobileAdsSdk* sdk = Sdk();
    if (!sdk) return;
    if (!sdkReady_) {
        loadWaiting_ = true;  // HandleInitComplete loads
        return;
    }
    std::string id = GetAdUnitId("R");
    // Load replaces the current ad, so readiness is withdrawn first; otherwise a press could try
    // to show the new ad before it has loaded.
    loaded_ = false;
    video_.Load(*sdk, id, CreateAdRequest(), *this);  // drops the previous ad and its events
}

void AdMobCon::ShowRewardedAd() {
    // Show is tried only for a loaded ad. If it is not, or Show returns false, the press falls
    // through to the loading message.
    if (loaded_ && video_.Show()) return;
    StartRoutine(ShowLoadingMessage(2));
    if (video_.HasAd()) {
        // Still loading, or waiting to retry a failed load: the SDK would refuse the showing
        // without a word, so the player is told that the video is on its way.
        AppendMarker(" #ShowRewardedAd:Rewarded ad is not ready yet# ");
        return;
    }
    // Without any ad the press itself starts a load. Before initialisation this only sets
    // loadWaiting_, so a press one second after start shows the message and the load follows the
    // SDK's callback.
    RequestAndLoadRewardedAd();
    AppendMarker(" #ShowRewardedAd:Rewarded ad is not ready yet# ");
}

Routine AdMobCon::ShowLoadingMessage(int waitTime) {
    // The routine works on its own copy of the handle and resolves it again after the wait,
    // because the panel may have been destroyed in the meantime.
    ObjectRef panel = messageUI;
    if (GameObject* p = panel.Get()) p->SetActive(true);
    co_await Wait(waitTime);
    if (GameObject* p = panel.Get()) p->SetActive(false);
}

void AdMobCon::HandleRewardedAdLoaded(MobileAds::RewardedAd*, const MobileAds::EventArgs&) {
    Log::Info("HandleRewardedAdLoaded event received");
    video_.Loaded();
    loaded_ = true;
    AppendMarker(" #HandleRewardedAdLoaded# ");
}

void AdMobCon::HandleRewardedAdFailedToLoad(MobileAds::RewardedAd*, const MobileAds::AdErrorEventArgs& args) {
    Log::Info("HandleRewardedAdFailedToLoad event received with message: " + args.message);
    // The retry is scheduled by the cycle, which still holds the ad; a press during the delay
    // therefore shows the message without starting a second load.
    double delay = video_.RetryLoadLater(*this, retryFirstDelay, retryMaxDelay);
    Log::Info("AdMobCon: next load in " + Ads::AmountText(delay) + " s");
    AppendMarker(" #HandleRewardedAdFailedToLoad# ");
}

void AdMobCon::HandleRewardedAdOpening(MobileAds::RewardedAd*, const MobileAds::EventArgs&) {
    Log::Info("HandleRewardedAdOpening event received");
    video_.Opened();
    loaded_ = false;  // a rewarded ad shows once
    AppendMarker(" #HandleRewardedAdOpening# ");
}

void AdMobCon::HandleRewardedAdFailedToShow(MobileAds::RewardedAd*, const MobileAds::AdErrorEventArgs& args) {
    Log::Info("HandleRewardedAdFailedToShow event received with message: " + args.message);
    AppendMarker(" #HandleRewardedAdFailedToShow# ");
}

void AdMobCon::HandleUserEarnedReward(MobileAds::RewardedAd*, const MobileAds::Reward& args) {
    Log::Info("HandleRewardedAdRewarded event received for " + Ads::AmountText(args.amount) + " " + args.type);
    // Hearts are not added here but on closing, where TakeReward picks this up.
    video_.Earned();
}

void AdMobCon::HandleRewardedAdClosed(MobileAds::RewardedAd*, const MobileAds::EventArgs&) {
    Log::Info("HandleRewardedAdClosed event received");
    // loaded_ is already false for the new ad when the reward is handled. The earned reward must
    // survive this Load call, since it is taken only afterwards.
    RequestAndLoadRewardedAd();
    if (video_.TakeReward()) {
        PreferenceStore& prefs = gameObject().engine().prefs();
        int hearts = prefs.GetInt(kFreeHeartCount);
        Log::Info("previus freeHeartCount: " + std::to_string(hearts));
        // The reward is added to the stored count: with 3 hearts and a freeHeartValue of 2 the
        // entry becomes 5. The label is then filled from the store, so it shows what was kept.
        prefs.SetInt(kFreeHeartCount, hearts + freeHeartValue);
        if (Text* t = heartScoreText.Get()) t->text = std::to_string(prefs.GetInt(kFreeHeartCount));
    }
    AppendMarker(" #HandleRewardedAdClosed# ");
    // Logged after TakeReward, so this shows the flag as left by the taking, not whether this
    // video earned hearts.
    AppendMarker(std::string(" #rewarded Flag: ") + Ads::BoolText(video_.rewarded()) + "# ");
}

void AdMobCon::AppendMarker(const std::string& marker) {
    // The oldest markers go first once the limit is passed: with a limit of 3, a fourth marker
    // pushes out the first. The lower bound of 1 keeps the newest marker even when the limit is 0
    // or negative.
    markers_.push_back(marker);
    while (static_cast<int>(markers_.size()) > std::max(1, debugMarkerLimit)) markers_.pop_front();
    Text* t = debugText.Get();
    // Markers are stored before this check, so a label that appears later shows the recent ones at
    // the next call.
    if (!t) return;
    std::string text;
    for (const std::string& m : markers_) text += m;
    t->text = text;
}

}  // namespace Match3
