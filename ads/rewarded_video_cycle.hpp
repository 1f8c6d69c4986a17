#pragma once
// The load/show/close cycle of one rewarded video on the mobile ads SDK, which both SDK-driven
// controllers (AdMob, Match3::AdMobCon) run: the SDK configured before its initialisation, one ad
// at a time (a new load drops the previous ad and its events) with the controller's six handlers
// subscribed on the main loop, and the reward flag of a showing (cleared when it opens, set when
// the SDK reports the reward, taken when it closes), and the back-off of a failed load. The
// controllers keep their own settings, debug lines and markers.
#include <algorithm>
#include <memory>
#include <string>

#include "ads/rewarded_ad_wiring.hpp"
#include "platform/ads/mobile_ads.hpp"
#include "platform/engine/timer_queue.hpp"

namespace Ads {

class RewardedVideoCycle {
public:
    /// What the game asks of the SDK before its initialisation: pausing in the background on
    /// iOS, and no child-directed tag.
    static void Configure(MobileAds::MobileAdsSdk& sdk);

    /// A new ad of `unitId`, its events going to `controller`'s handlers on the main loop, loading
    /// (a retry still waiting is dropped).
    template <class T>
    void Load(MobileAds::MobileAdsSdk& sdk, const std::string& unitId, const MobileAds::AdRequest& request, T& controller) {
        if (retryTimer_) {
            controller.CancelInvoke(retryTimer_);
            retryTimer_ = 0;
        }
        ad_ = sdk.CreateRewardedAd(unitId);
        SubscribeOnMainLoop(*ad_, sdk, controller);
        ad_->LoadAd(request);
    }
    /// Shows the ad; false when there is none.
    bool Show() {
        if (!ad_) return false;
        ad_->Show();
        return true;
    }
    bool HasAd() const { return ad_ != nullptr; }

    void Opened() { rewarded_ = false; }
    void Earned() { rewarded_ = true; }
    bool rewarded() const { return rewarded_; }
    /// At the close of a showing: whether it earned the reward; the flag is cleared.
    bool TakeReward() {
        bool earned = rewarded_;
        rewarded_ = false;
        return earned;
    }

    /// A failed load: `controller` loads again (RequestAndLoadRewardedAd) after `first` seconds,
    /// doubling with each further failure up to `most`, so that the button comes back once the
    /// network does without a request every frame offline. Returns the delay; a retry already
    /// waiting is replaced.
    template <class T>
    double RetryLoadLater(T& controller, double first, double most) {
        double delay = retryDelay_ > 0 ? retryDelay_ : first;
        retryDelay_ = std::min(most, delay * 2);
        if (retryTimer_) controller.CancelInvoke(retryTimer_);
        retryTimer_ = controller.Invoke(delay, [this, &controller] {
            retryTimer_ = 0;
            controller.RequestAndLoadRewardedAd();
        });
        return delay;
    }
    /// A successful load: the next failure waits the first delay again.
    void Loaded() { retryDelay_ = 0; }
    /// What the next failed load waits (`first` until a load failed).
    double NextRetryDelay(double first) const { return retryDelay_ > 0 ? retryDelay_ : first; }

private:
    std::unique_ptr<MobileAds::RewardedAd> ad_;
    bool rewarded_ = false;
    double retryDelay_ = 0;  // 0: the first delay
    TimerId retryTimer_ = 0;
};

}  // namespace Ads
