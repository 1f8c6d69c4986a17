// Api: redemption to the stored bKash account, and the payment account update that stores that
// account. A redemption is money: the beans still on the device are sent first and the
// confirmation shows what the service holds, which is what it pays; one waits at a time (a second
// press of confirm while one waits sends nothing); a confirmation keeps its Idempotency-Key until
// a definite answer, so a request repeated on the way, or confirmed again, is paid once.
#include "account/api.hpp"

#include "account/bean_bookkeeping.hpp"
#include "account/service_answer.hpp"

#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/prefs/preference_store.hpp"
#include "platform/system/app_info.hpp"
#include "platform/system/utf8.hpp"
#include "protocol/endpoints.hpp"
#include "protocol/headers.hpp"
#include "shell/pref_keys.hpp"
#include "texts/translate.hpp"

namespace Match3 {

namespace {
struct ClearOnExit {
    bool& flag;
    ~ClearOnExit() { flag = false; }
};

std::string ReplaceAll(std::string text, const std::string& what, const std::string& with) {
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}
}  // namespace

RequestParams Api::AccountParams() const {
    Engine& engine = gameObject().engine();
    return AccountClient(engine.http(), engine.prefs(), {}).AccountParams();
}

void Api::RedeemCheck() {
    PreferenceStore& prefs = gameObject().engine().prefs();
    float balance = prefs.GetFloat(PrefKeys::kDiamondPoint);
    if (balance < static_cast<float>(minReeemPoint)) {
        std::string text = ReplaceAll(Translate::In(Translate::Current(prefs), "min_redeem_point"), "INT_NUMBER", std::to_string(minReeemPoint));
        StartRoutine(Messege(text, 5, true));
        return;
    }
    std::string account = prefs.GetString(PrefKeys::kUserPaymentAccount);
    if (account.empty() || Utf8::Length(account) <= 6) return ShowMessage("bkash_account_invalid", 4, true);
    if (crediting_) {
        if (creditPurpose_ == CreditPurpose::Refresh) {
            // The balance read of the screen's opening is under way: the redemption follows it.
            redeemWaiting_ = true;
            View().ShowLoading(true);
        } else {
            Log::Info("Api: redeem pressed while a credit waits for its answer; press again once it is done");
        }
        return;
    }
    // The unsent beans go first and the service's balance comes back; the panel then opens with it.
    StartRoutine(CreditRoutine(CreditPurpose::Redeem));
}

void Api::HideRedeemConfirmUI() { View().CloseRedeemConfirmation(); }

void Api::Redeem() {
    if (redeeming_) {
        Log::Info("Api: confirm pressed again while a redemption waits; nothing more is sent");
        return;
    }
    // The same amount confirmed again after an unknown outcome is the same request.
    if (redeemKey_.empty() || redeemKeyPoint_ != confirmedRedeemPoint_) {
        redeemKey_ = PendingCreditFile::NewKey();
        redeemKeyPoint_ = confirmedRedeemPoint_;
    }
    StartRoutine(RedeemRoutine(redeemKey_));
}

Routine Api::RedeemRoutine(std::string idempotencyKey) {
    redeeming_ = true;
    ClearOnExit done{redeeming_};  // also when hiding the screen ends the routine
    Log::Info("Redeem button clicked ");
    View().ShowLoading(true);
    View().CloseRedeemConfirmation();
    PreferenceStore& prefs = gameObject().engine().prefs();
    RequestParams params = AccountParams();
    params.point = redeemKeyPoint_;
    params.appVersion = AppInfo::Version();
    HttpClient::Headers idempotency;
    idempotency.emplace_back(Protocol::Header::kIdempotencyKey, idempotencyKey);
    HttpAnswer http = co_await BackendRequest(Protocol::Endpoint::kRedeem, ToJson(params), idempotency);
    ServiceAnswer answer = ReadBalanceAnswer(http, params.username);
    Log::Info("Api: redeem answered HTTP " + std::to_string(http.status));
    if (answer.outcome != Protocol::Outcome::Unknown && redeemKey_ == idempotencyKey) redeemKey_.clear();
    if (answer.outcome == Protocol::Outcome::Success) {
        // The service's balance after the payout request, and what is still on its way to it.
        prefs.SetFloat(PrefKeys::kDiamondPoint, Beans::LocalBalance(answer.login.data.point, prefs.GetFloat(PrefKeys::kDiamondPointSaved)));
        ShowBalance();
        prefs.SetInt(PrefKeys::kServeAds, answer.login.data.serveAds);
        redeeming_ = false;  // the request is answered; what follows is only the message
        co_await Wait(1.0);
        View().ShowLoading(false);
        View().OpenBigMessage("redeem_success_messege");
        co_await Wait(10.0);
        View().CloseBigMessage();
        co_return;
    }
    View().ShowLoading(false);
    if (answer.outcome == Protocol::Outcome::Unknown) {
        ShowMessage("error_unknown", http.body.empty() ? 5 : 4, true);
        co_return;
    }
    int code = answer.login.errorCode;
    if (code == Protocol::kBelowRedeemMinimum)
        ShowMessage("min_redeem_point_sync_problem", 5, false);
    else
        ShowMessage(RefusalTextKey(code), code == Protocol::kPayoutNumberInvalid ? 4 : 5, true);
}

void Api::PaymentAccountDataChanged() {
    Log::Info("Api: payment account edited");
    paymentAccountFieldChanged = true;
}

void Api::UpatePaymentAccount() { StartRoutine(UpdatePaymentAccountRoutine()); }

Routine Api::UpdatePaymentAccountRoutine() {
    const std::string method = "bkash";
    if (!paymentAccountFieldChanged) co_return;
    std::string number = View().EnteredPaymentAccount();
    Log::Info("Api: payment account update to " + number);
    View().ShowLoading(true);
    RequestParams params = AccountParams();
    params.paymentMethod = method;
    params.paymentAccount = number;
    HttpClient::Headers extra;
    extra.emplace_back("Cache-Control", "max-age=0, no-cache, no-store");
    extra.emplace_back("Pragma", "no-cache");
    extra.emplace_back("User-Agent",
                       "Mozilla / 5.0(Windows NT 10.0; WOW64) AppleWebKit / 537.36(KHTML, like Gecko) Chrome / 55.0.2883.87 "
                       "Safari / 537.36");
    std::string body = (co_await BackendRequest(Protocol::Endpoint::kUpdatePaymentOptions, ToJson(params), extra)).body;
    paymentAccountFieldChanged = false;
    if (body.empty()) {
        View().ShowLoading(false);
        ShowMessage("error_unknown", 5, true);
        co_return;
    }
    std::optional<LoginResponse> answer = ParseLoginResponse(body);
    Log::Info("Api: payment account answered " + (answer ? answer->status : std::string("something unreadable")));
    if (answer && answer->status == "success") {
        PreferenceStore& prefs = gameObject().engine().prefs();
        prefs.SetString(PrefKeys::kUserPaymentMethod, method);
        prefs.SetString(PrefKeys::kUserPaymentAccount, View().EnteredPaymentAccount());
        co_await Wait(1.0);
        View().ShowLoading(false);
        ShowMessage("user_payment_data_changed", 4, false);
        co_return;
    }
    View().ShowLoading(false);
    if (answer && answer->status == "error") ShowMessage("error_unknown", 4, true);
}

}  // namespace Match3
