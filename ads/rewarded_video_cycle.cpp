/*
 * Sets options on the SDK alone and touches no cycle state, so it needs no RewardedVideoCycle
 * object.
 */
#include "ads/rewarded_video_cycle.hpp"

namespace Ads {

void RewardedVideoCycle::Configure(MobileAds::MobileAdsSdk& sdk) {
    sdk.SetiOSAppPauseOnBackground(true);
    MobileAds::RequestConfiguration configuration;
    configuration.tagForChildDirectedTreatment = MobileAds::TagForChildDirectedTreatment::Unspecified;
    sdk.SetRequestConfiguration(configuration);
}

}  // namespace Ads
