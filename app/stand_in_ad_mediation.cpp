/*
 * Simulates rewarded videos by holding the close callback until its game time is reached, then
 * calling it from the frame phase.
 */
#include "app/stand_in_ad_mediation.hpp"

#include "platform/engine/engine.hpp"

namespace App {

StandInAdMediation::StandInAdMediation(Engine& engine) : engine_(engine) {
    engine.AddFramePhase(FrameStage::Begin, "stand-in-ads", [this] { Tick(); });
}

void StandInAdMediation::ShowRewardedVideo(std::function<void(bool, const std::string&)> onClosed) {
    if (onClosed_) return;  // one video at a time, as on a phone
    onClosed_ = std::move(onClosed);
    closeAt_ = engine_.time().time + videoSeconds;
}

void StandInAdMediation::Tick() {
    if (!onClosed_ || engine_.time().time < closeAt_) return;
    auto done = std::move(onClosed_);
    // Cleared before the call, so that the callback can start another video.
    onClosed_ = nullptr;
    done(true, advertiser);
}

}  // namespace App
