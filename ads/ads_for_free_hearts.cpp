/*
 * A button press either starts a showing or opens the message panel, and hearts change only in
 * CompleteMethod, once the facade reports back. The count lives in the preference store; the label
 * is a copy written after it.
 */
#include "ads/ads_for_free_hearts.hpp"

#include "ads/rewarded_ad_wiring.hpp"
#include "platform/ads/ad_mediation.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/prefs/preference_store.hpp"

namespace Match3 {

void AdsForFreeHearts::ShowRewardedVideoAd() {
    AdMediation* facade = gameObject().engine().Service<AdMediation>();
    if (facade && facade->IsRewardedVideoAvailable()) {
        // The component may be gone when the video closes (a scene load during the showing).
        Ref<AdsForFreeHearts> self(this);
        facade->ShowRewardedVideo([self](bool completed, const std::string& advertiser) {
            if (AdsForFreeHearts* c = self.Get()) c->CompleteMethod(completed, advertiser);
        });
        return;
    }
    StartRoutine(ShowLoadingMessage(2));
}

Routine AdsForFreeHearts::ShowLoadingMessage(int waitTime) {
    // The handle is resolved again after the wait, because the panel may be destroyed while the
    // routine is suspended.
    ObjectRef panel = messageUI;
    if (GameObject* p = panel.Get()) p->SetActive(true);
    co_await Wait(waitTime);
    if (GameObject* p = panel.Get()) p->SetActive(false);
}

void AdsForFreeHearts::CompleteMethod(bool completed, const std::string& advertiser) {
    Log::Info("AdsForFreeHearts: Closed rewarded from: " + advertiser + " -> Completed " + Ads::BoolText(completed));
    if (!completed) return;
    PreferenceStore& prefs = gameObject().engine().prefs();
    // Read when the video closes, not when it starts, so changes made meanwhile are kept: 3 stored
    // and 10 granted gives 13.
    int hearts = prefs.GetInt("MATCH3_FREE_HEART_COUNT");
    Log::Info("previus freeHeartCount: " + std::to_string(hearts));
    prefs.SetInt("MATCH3_FREE_HEART_COUNT", hearts + freeHeartValue);
    if (Text* t = heartScoreText.Get()) t->text = std::to_string(prefs.GetInt("MATCH3_FREE_HEART_COUNT"));
}

}  // namespace Match3
