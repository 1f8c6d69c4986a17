// The choco-bean branch of MainGrid's scoring: while a signed-in player whose account may be
// served rewarded videos collects beans, the points fill a counter; the first jewel scored once
// it is full empties it and opens the reward popup, which grants 0.05 beans on the spot.
#include "match3/main_grid.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/prefs/preference_store.hpp"
#include "shell/audio_manager.hpp"
#include "shell/pref_keys.hpp"
#include "texts/balance_format.hpp"

namespace Match3 {

void MainGrid::AccrueChocoBeans(int points) {
    PreferenceStore& prefs = gameObject().engine().prefs();
    if (prefs.GetInt(PrefKeys::kCollectChocoBean) != 1 || prefs.GetInt(PrefKeys::kServeAds) != 1) return;
    // The test comes before the addition: the jewel that finds the counter full is not counted.
    if (rewardPopupOpenerPoint < minRewardPopupOpenerPoint) {
        rewardPopupOpenerPoint += points;
    } else {
        rewardPopupOpenerPoint = 0;
        StartRoutine(OpenRewardPopup());
    }
    if (Log::Enabled(LogLevel::Info)) Log::Info("Reward counter " + std::to_string(rewardPopupOpenerPoint));
}

Routine MainGrid::OpenRewardPopup() {
    co_await Wait(0.5);
    PreferenceStore& prefs = gameObject().engine().prefs();
    if (prefs.GetInt(PrefKeys::kMusic) == 1 && AudioManager::instance) AudioManager::instance->Pause("bg_music");
    if (GameObject* popup = rewardPopupUI.Get()) popup->SetActive(true);
    float balance = prefs.GetFloat(PrefKeys::kDiamondPoint);
    float unsent = prefs.GetFloat(PrefKeys::kDiamondPointSaved);
    Log::Info("Reward popup: balance " + BalanceText(balance) + ", unsent " + BalanceText(unsent));
    prefs.SetFloat(PrefKeys::kDiamondPoint, balance + 0.05f);
    prefs.SetFloat(PrefKeys::kDiamondPointSaved, unsent + 0.05f);
    if (Text* t = diamondPointText.Get()) t->text = BalanceText(prefs.GetFloat(PrefKeys::kDiamondPoint));
}

}  // namespace Match3
