/*
 * Holds the callback of the shown video until Close hands it an outcome.
 */
#include "tests/support/scripted_ad_mediation.hpp"

#include "platform/engine/engine.hpp"

void ScriptedAdMediation::ShowRewardedVideo(std::function<void(bool, const std::string&)> onClosed) {
    ++shown_;
    onClosed_ = std::move(onClosed);
    if (closeAtOnce) Engine::Current().executor().Post([this] { Close(); });
}

bool ScriptedAdMediation::Close() {
    if (!onClosed_) return false;
    Video v = fallback;
    if (!script_.empty()) {
        v = script_.front();
        script_.pop_front();
    }
    // The member is emptied before the call, so a callback that shows another video keeps its new
    // callback.
    auto done = std::move(onClosed_);
    onClosed_ = nullptr;
    done(v.completed, v.advertiser);
    return true;
}
