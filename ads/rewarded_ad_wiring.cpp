/*
 * Stateless helpers that turn the controllers' settings into what the SDK takes: a request and a
 * unit id.
 */
#include "ads/rewarded_ad_wiring.hpp"

#include "platform/engine/log.hpp"

namespace Ads {

MobileAds::AdRequest BuildRequest(int interestBasedAdsFlag) {
    MobileAds::AdRequestBuilder builder;
    builder.TagForChildDirectedTreatment(false);
    builder.AddExtra("npa", interestBasedAdsFlag == 1 ? "0" : "1");
    return builder.Build();
}

std::string UnitId(const std::string& adType, bool testAd, const std::string& testRewarded,
                   const std::string& liveRewarded) {
    // The mode matters only for "R": type "B" gives "unused" either way, though the log still
    // names TEST or LIVE.
    std::string id = adType == "R" ? (testAd ? testRewarded : liveRewarded) : "unused";
    Log::Info("adUnitId: " + id + ", Type: " + adType + ", ENV: " + (testAd ? "TEST" : "LIVE"));
    return id;
}

}  // namespace Ads
