#pragma once
// What the two SDK-driven rewarded controllers (Match3::AdMobCon, AdMob) share: the ad request
// with its "npa" extra, the unit id by type and mode, and subscribing the six events so that each
// handler runs on the main loop (the SDK raises them on its own thread).
#include <sstream>
#include <string>

#include "platform/ads/mobile_ads.hpp"
#include "platform/engine/object_ref.hpp"

namespace Ads {

/// Child-directed tag false; "npa" = "0" when the interest-based-ads flag is exactly 1, else "1".
MobileAds::AdRequest BuildRequest(int interestBasedAdsFlag);
/// "R": the test or live rewarded unit id by `testAd`; any other type "unused". Writes the line
/// "adUnitId: <id>, Type: <type>, ENV: TEST|LIVE".
std::string UnitId(const std::string& adType, bool testAd, const std::string& testRewarded,
                   const std::string& liveRewarded);
/// "True" / "False", as the debug lines print flags.
inline const char* BoolText(bool b) { return b ? "True" : "False"; }
/// A reward amount as plain as it reads (10, 1.5).
inline std::string AmountText(double amount) {
    std::ostringstream s;
    s << amount;
    return s.str();
}

/// Subscribes the controller's six handlers, in the order loaded, failed to load, opening, failed
/// to show, earned reward, closed. Each event hops to the main loop through the SDK's executor and
/// reaches the controller only if it still exists then.
template <class T>
void SubscribeOnMainLoop(MobileAds::RewardedAd& ad, MobileAds::MobileAdsSdk& sdk, T& controller) {
    using namespace MobileAds;
    Ref<T> self(&controller);
    MobileAdsSdk* s = &sdk;
    auto hop = [s, self](auto member) {
        return [s, self, member](RewardedAd& sender, const auto& args) {
            RewardedAd* from = &sender;
            auto copy = args;
            s->RunOnMainThread([self, member, from, copy] {
                if (T* c = self.Get()) (c->*member)(from, copy);
            });
        };
    };
    ad.OnAdLoaded.Subscribe(hop(&T::HandleRewardedAdLoaded));
    ad.OnAdFailedToLoad.Subscribe(hop(&T::HandleRewardedAdFailedToLoad));
    ad.OnAdOpening.Subscribe(hop(&T::HandleRewardedAdOpening));
    ad.OnAdFailedToShow.Subscribe(hop(&T::HandleRewardedAdFailedToShow));
    ad.OnUserEarnedReward.Subscribe(hop(&T::HandleUserEarnedReward));
    ad.OnAdClosed.Subscribe(hop(&T::HandleRewardedAdClosed));
}

}  // namespace Ads
