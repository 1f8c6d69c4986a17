// Api: the rewarded video of the reward popup and the crediting of the unsent balance on
// "addpoint". Three guards keep a bean from being lost or counted twice:
// - one crediting routine at a time; a video completed while one waits only adds to the unsent
//   balance, which travels with the next credit;
// - every credit carries an Idempotency-Key, kept with its amount in the data folder until a
//   definite answer comes, and sent again first (also after a restart): the server replays a
//   credit it has already committed instead of crediting it again;
// - a success subtracts what was credited from the unsent balance (beans earned while the request
//   was in flight stay unsent) and shows the server's balance plus what is still unsent.
#include <nlohmann/json.hpp>

#include "account/api.hpp"
#include "account/bean_bookkeeping.hpp"
#include "protocol/records.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/prefs/preference_store.hpp"
#include "shell/audio_manager.hpp"
#include "shell/pref_keys.hpp"
#include "texts/balance_format.hpp"

namespace Match3 {

namespace {
// A credit loop ends long before this; it only stops a server that answers nonsense forever.
constexpr int kMaxCreditsInARow = 64;

struct ClearOnExit {
    bool& flag;
    ~ClearOnExit() { flag = false; }
};
}  // namespace

void Api::ShowBalance() {
    if (Text* t = diamondPointText.Get())
        t->text = BalanceText(gameObject().engine().prefs().GetFloat(PrefKeys::kDiamondPoint));
}

void Api::EndRewardScreen() {
    Show(loadingUI, false);
    Show(messageUI, false);
    Show(rewardPopupUI, false);
    if (gameObject().engine().prefs().GetInt(PrefKeys::kMusic) == 1 && AudioManager::instance)
        AudioManager::instance->Play("bg_music");
}

void Api::ShowRewardedVideoAd() {
    ShowMessage("rewarded_video_loading", 3, false);
    if (!adMediation || !adMediation->IsRewardedVideoAvailable()) return;
    Show(loadingUI, true);
    // The facade may close the video after this screen is gone: reach the Api through a handle.
    ObjectRef self = objectRef();
    adMediation->ShowRewardedVideo([self](bool completed, const std::string& advertiser) {
        GameObject* o = self.Get();
        Api* api = o ? o->GetComponent<Api>() : nullptr;
        if (!api) {
            Log::Warning("Api: a rewarded video closed after its screen was gone; nothing was granted");
            return;
        }
        api->CompleteMethod(completed, advertiser);
    });
}

void Api::CloseRewardPopup() {
    Show(rewardPopupUI, false);
    ShowBalance();
    if (gameObject().engine().prefs().GetInt(PrefKeys::kMusic) == 1 && AudioManager::instance)
        AudioManager::instance->Play("bg_music");
}

void Api::CompleteMethod(bool completed, const std::string& advertiser) {
    Log::Info("Api: video closed, advertiser " + advertiser + ", completed " + (completed ? "true" : "false"));
    if (!completed) {
        EndRewardScreen();
        ShowBalance();  // the popup's 0.05 stays granted
        return;
    }
    rewardPoint = Beans::RewardPointFor(advertiser, rewardPoint, engineAdNetworkName);
    Log::Info("Api: video reward " + std::to_string(rewardPoint));
    PreferenceStore& prefs = gameObject().engine().prefs();
    prefs.SetFloat(PrefKeys::kDiamondPoint, Beans::AfterVideo(prefs.GetFloat(PrefKeys::kDiamondPoint), rewardPoint));
    prefs.SetFloat(PrefKeys::kDiamondPointSaved,
                   Beans::AfterVideo(prefs.GetFloat(PrefKeys::kDiamondPointSaved), rewardPoint));
    if (prefs.GetFloat(PrefKeys::kDiamondPointSaved) >= static_cast<float>(minRewardPointToTransfer)) {
        // The panels stay up until the credit is answered; a credit already waiting takes these
        // beans along when it goes on, or leaves them for the next one.
        ShowBalance();
        if (!crediting_) StartRoutine(CreditRoutine());
        return;
    }
    EndRewardScreen();
    ShowBalance();
}

void Api::RecoverPendingCredit() {
    std::optional<PendingCredit> kept = pending_.Load();
    if (!kept || !kept->credited) return;
    PreferenceStore& prefs = gameObject().engine().prefs();
    Log::Info("Api: storing the balances of a credit answered just before the game stopped");
    prefs.SetFloat(PrefKeys::kDiamondPoint, kept->localAfter);
    prefs.SetFloat(PrefKeys::kDiamondPointSaved, kept->unsentAfter);
    prefs.Save();
    pending_.Clear();
    ShowBalance();
}

Routine Api::CreditRoutine() {
    crediting_ = true;
    ClearOnExit guard{crediting_};
    Show(loadingUI, true);
    PreferenceStore& prefs = gameObject().engine().prefs();
    for (int round = 0; round < kMaxCreditsInARow; ++round) {
        std::string user = prefs.GetString(PrefKeys::kUserUsername);
        std::optional<PendingCredit> credit = pending_.Load();
        if (credit && credit->username != user) {
            Log::Warning("Api: an unanswered credit of another account is dropped");
            pending_.Clear();
            credit.reset();
        }
        if (!credit) {
            // Written before it is sent: if the answer is lost, the next attempt repeats this one.
            credit = PendingCredit{PendingCreditFile::NewKey(),
                                   Beans::CreditAmount(prefs.GetFloat(PrefKeys::kDiamondPointSaved), maxPointPerCredit),
                                   user};
            pending_.Save(*credit);
        }
        RequestParams params;
        params.id = prefs.GetString(PrefKeys::kUserId);
        params.username = user;
        params.point = credit->amount;
        HttpClient::Headers idempotency = {{"Idempotency-Key", credit->key}};
        std::string body = co_await BackendRequest("addpoint", ToJson(params), idempotency);
        std::optional<LoginResponse> answer;
        if (!body.empty()) answer = ParseLoginResponse(body);
        Log::Info("Api: addpoint answered " +
                  (body.empty() ? std::string("nothing") : answer ? answer->status : std::string("something unreadable")));
        if (!answer || answer->status != "success") {
            // Only the service's own refusal says that nothing was credited; after silence or a
            // stranger's answer the key is kept for the next attempt.
            if (answer && answer->status == "error") pending_.Clear();
            Show(loadingUI, false);
            ShowMessage("error_unknown", 4, true);
            co_return;
        }
        float unsent = Beans::UnsentAfterCredit(prefs.GetFloat(PrefKeys::kDiamondPointSaved), credit->amount);
        float local = answer->data.point + unsent;
        // The balances are saved before the key is let go: a stop in between is finished at the
        // next start from the file, never by crediting again.
        credit->credited = true;
        credit->unsentAfter = unsent;
        credit->localAfter = local;
        pending_.Save(*credit);
        prefs.SetFloat(PrefKeys::kDiamondPoint, local);
        prefs.SetFloat(PrefKeys::kDiamondPointSaved, unsent);
        prefs.SetInt(PrefKeys::kServeAds, answer->data.serveAds);
        prefs.Save();
        pending_.Clear();
        ShowBalance();
        // More than one credit's worth was waiting (a cap, or beans earned meanwhile): go on.
        if (!(unsent > 0.0f && credit->amount > 0.0f && unsent >= static_cast<float>(minRewardPointToTransfer))) break;
    }
    EndRewardScreen();
}

}  // namespace Match3
