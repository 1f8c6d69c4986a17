// Api: the rewarded video of the reward popup, the crediting of the unsent balance on
// "addpoint" and the balance read. Four guards keep a bean from being lost or counted twice:
// - one crediting routine at a time; a video completed while one waits only adds to the unsent
//   balance, which travels with the next credit;
// - every credit carries an Idempotency-Key and its place in this installation's credit stream,
//   kept with its amount in the data folder until a definite answer comes (a success, or a
//   refusal that says nothing was stored), and sent again first, also after a restart and however
//   late: the server answers a credit it has already committed instead of crediting it again;
// - no answer, a 5xx from the service or from anything on the way, and an answer that cannot be
//   stored are all "maybe done": the key is kept;
// - a success subtracts what was credited from the unsent balance (beans earned while the request
//   was in flight stay unsent) and shows the server's balance plus what is still unsent.
#include <nlohmann/json.hpp>

#include "account/api.hpp"
#include "account/bean_bookkeeping.hpp"
#include "account/credit_book.hpp"
#include "account/service_answer.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/prefs/preference_store.hpp"
#include "protocol/endpoints.hpp"
#include "protocol/headers.hpp"
#include "protocol/money.hpp"
#include "protocol/records.hpp"
#include "shell/audio_manager.hpp"
#include "shell/pref_keys.hpp"

namespace Match3 {

namespace {
// A credit loop ends long before this; it only stops a server that answers nonsense forever.
constexpr int kMaxCreditsInARow = 64;

struct ClearOnExit {
    bool& flag;
    ~ClearOnExit() { flag = false; }
};
}  // namespace

void Api::ShowBalance() { View().ShowBalance(gameObject().engine().prefs().GetFloat(PrefKeys::kDiamondPoint)); }

void Api::ResumeMusic() {
    if (gameObject().engine().prefs().GetInt(PrefKeys::kMusic) == 1 && AudioManager::instance)
        AudioManager::instance->Play("bg_music");
}

void Api::EndRewardScreen() {
    AccountView& view = View();
    view.ShowLoading(false);
    view.CloseMessage(false);
    view.CloseRewardPopup();
    ResumeMusic();
}

void Api::ShowRewardedVideoAd() {
    ShowMessage("rewarded_video_loading", 3, false);
    if (!adMediation || !adMediation->IsRewardedVideoAvailable()) return;
    View().ShowLoading(true);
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
    View().CloseRewardPopup();
    ShowBalance();
    ResumeMusic();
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
    View().ShowBeansEarned(AccountView::Gift::Video, rewardPoint);
    bool overThreshold = Book().AddVideoReward(rewardPoint, minRewardPointToTransfer);
    if (overThreshold && !(crediting_ && creditPurpose_ == CreditPurpose::Redeem)) {
        // The panels stay up until the credit is answered; a credit already waiting takes these
        // beans along when it goes on, or leaves them for the next one; a balance read under way
        // goes on to credit them.
        ShowBalance();
        if (!crediting_)
            StartRoutine(CreditRoutine(CreditPurpose::Video));
        else if (creditPurpose_ == CreditPurpose::Refresh)
            videoCreditWaiting_ = true;
        return;
    }
    // Below the threshold, or a redemption is being prepared: the beans wait for the next credit.
    EndRewardScreen();
    ShowBalance();
}

CreditBook Api::Book() { return CreditBook(gameObject().engine().prefs(), pending_); }

void Api::RecoverPendingCredit() {
    if (Book().Recover()) ShowBalance();
}

void Api::ShowCreditFailure(int refusedCode) {
    if (refusedCode == 0) return ShowMessage("error_unknown", 4, true);
    ShowMessage(RefusalTextKey(refusedCode), 5, true);
}

void Api::RefreshBalance() {
    PreferenceStore& prefs = gameObject().engine().prefs();
    if (prefs.GetInt(PrefKeys::kLoggedIn) != 1 || prefs.GetString(PrefKeys::kUserId).empty()) return;
    if (crediting_) return;  // the running credit brings the service's balance back itself
    StartRoutine(CreditRoutine(CreditPurpose::Refresh));
}

Routine Api::CreditRoutine(CreditPurpose purpose) {
    crediting_ = true;
    ClearOnExit guard{crediting_};
    PreferenceStore& prefs = gameObject().engine().prefs();
    CreditBook book = Book();
    for (;;) {
        creditPurpose_ = purpose;
        if (purpose != CreditPurpose::Refresh) View().ShowLoading(true);
        std::string user = prefs.GetString(PrefKeys::kUserUsername);
        bool failed = false;
        int refusedCode = 0;  // the code of a definite refusal; 0 with `failed`: the outcome is unknown
        for (int round = 0; round < kMaxCreditsInARow; ++round) {
            user = prefs.GetString(PrefKeys::kUserUsername);
            // A kept credit goes first; else the unsent balance, when this purpose sends it.
            bool wanted = purpose == CreditPurpose::Video    ? book.UnsentReaches(minRewardPointToTransfer)
                          : purpose == CreditPurpose::Redeem ? book.UnsentSendable()
                                                             : false;
            std::optional<PendingCredit> credit = book.NextCredit(user, wanted, maxPointPerCredit);
            if (!credit) break;
            RequestParams params;
            params.id = prefs.GetString(PrefKeys::kUserId);
            params.username = user;
            params.point = credit->amount;
            HttpClient::Headers headers = {{Protocol::Header::kIdempotencyKey, credit->key},
                                           {Protocol::Header::kCreditStream, pending_.Stream()},
                                           {Protocol::Header::kCreditSequence, std::to_string(credit->sequence)}};
            HttpAnswer http = co_await BackendRequest(Protocol::Endpoint::kAddPoint, ToJson(params), headers);
            ServiceAnswer answer = ReadBalanceAnswer(http, user);
            Log::Info("Api: addpoint answered HTTP " + std::to_string(http.status) + " " +
                      (answer.outcome == Protocol::Outcome::Success   ? "done"
                       : answer.outcome == Protocol::Outcome::Refused ? "refused, code " + std::to_string(answer.login.errorCode)
                                                                      : std::string("with an unknown outcome; the key is kept")));
            if (answer.outcome != Protocol::Outcome::Success) {
                failed = true;
                if (answer.outcome == Protocol::Outcome::Refused) {
                    pending_.Clear();  // the service stored nothing: the beans stay unsent, under a new key next time
                    refusedCode = answer.login.errorCode;
                }
                break;
            }
            book.Finish(*credit, answer.login.data.point, answer.login.data.serveAds);
            ShowBalance();
            // More than one credit's worth was waiting (a cap, or beans earned meanwhile): go on.
            if (purpose == CreditPurpose::Refresh) break;
        }

        if (purpose == CreditPurpose::Video) {
            // Done or not, the popup closes and the music resumes; a failure says why.
            EndRewardScreen();
            ShowBalance();
            if (failed) ShowCreditFailure(refusedCode);
        } else if (failed && refusedCode == 0) {
            // No way through to the service now: a balance read would fare no better.
            if (purpose == CreditPurpose::Redeem) {
                View().ShowLoading(false);
                ShowMessage("error_unknown", 5, true);
            }
        } else {
            // The service's balance, and whether a kept credit is in it.
            std::optional<PendingCredit> kept = pending_.Load();
            HttpClient::Headers headers;
            if (kept) headers.emplace_back(Protocol::Header::kCreditStream, pending_.Stream());
            HttpAnswer http = co_await BackendRequest(Protocol::Endpoint::kBalance, ToJson(AccountParams()), headers);
            ServiceAnswer answer = ReadBalanceAnswer(http, user);
            Log::Info("Api: user/balance answered HTTP " + std::to_string(http.status));
            bool sameAccount = prefs.GetInt(PrefKeys::kLoggedIn) == 1 && prefs.GetString(PrefKeys::kUserUsername) == user;
            if (answer.outcome == Protocol::Outcome::Success && sameAccount) {
                book.ApplyBalance(answer.login.data, user);
                ShowBalance();
                balanceRefreshed_ = true;
            }
            if (purpose == CreditPurpose::Redeem) {
                View().ShowLoading(false);
                if (answer.outcome == Protocol::Outcome::Refused)
                    ShowCreditFailure(answer.login.errorCode);
                else if (answer.outcome == Protocol::Outcome::Unknown)
                    ShowMessage("error_unknown", 5, true);
                else
                    OpenRedeemConfirmation(answer.login.data.point, refusedCode);
            }
        }
        // What was asked for while the balance was read: a redemption, or the credit of a video that
        // took the unsent balance over the threshold.
        if (purpose == CreditPurpose::Refresh && redeemWaiting_) {
            redeemWaiting_ = false;
            purpose = CreditPurpose::Redeem;
            continue;
        }
        if (purpose == CreditPurpose::Refresh && videoCreditWaiting_) {
            videoCreditWaiting_ = false;
            purpose = CreditPurpose::Video;
            continue;
        }
        break;
    }
}

void Api::OpenRedeemConfirmation(float held, int refusedCode) {
    // The confirmation asks for what the service holds, which is what it pays.
    if (held < static_cast<float>(minReeemPoint)) {
        if (refusedCode != 0)
            ShowCreditFailure(refusedCode);
        else
            ShowMessage("min_redeem_point_sync_problem", 5, false);
        return;
    }
    if (refusedCode != 0) ShowCreditFailure(refusedCode);  // some beans could not go: said, and left out
    confirmedRedeemPoint_ = held;
    View().OpenRedeemConfirmation(held);
}

}  // namespace Match3
