#pragma once
// Match3::AdsForFreeHearts: free hearts through the ad mediation facade
// (engine.Service<AdMediation>()). The free-hearts button asks for a video; a completed one adds
// `freeHeartValue` hearts. With no video ready the message panel shows for 2 s instead.
#include <string>

#include "platform/engine/component.hpp"
#include "platform/engine/routine.hpp"
#include "platform/ui/widgets.hpp"

namespace Match3 {

class AdsForFreeHearts : public Component {
public:
    Ref<Text> heartScoreText;
    int freeHeartValue = 10;
    ObjectRef messageUI;

    /// The free-hearts button.
    void ShowRewardedVideoAd();
    Routine ShowLoadingMessage(int waitTime = 2);
    /// The facade's completion callback, once per showing, on the main loop.
    void CompleteMethod(bool completed, const std::string& advertiser);
};

}  // namespace Match3
