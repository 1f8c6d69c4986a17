#include "account/api.hpp"

#include "protocol/money.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/prefs/preference_store.hpp"
#include "shell/pref_keys.hpp"
#include "texts/translate.hpp"

namespace Match3 {

void Api::Awake() { Log::Info("Api: created"); }

void Api::Start() {
    pending_ = PendingCreditFile(pendingCreditFile);
    RecoverPendingCredit();
    if (!live) {
        apiHost = developmentApiHost;
        apiKeyId = developmentApiKeyId;
        apiKeySecret = developmentApiKeySecret;
    }
    // A refund, or a credit whose answer was lost, is known only to the service.
    RefreshBalance();
}

void Api::OnEnable() {
    AccountView& view = View();
    view.CloseMessage(false);
    view.CloseBigMessage();
    view.ShowLoading(false);
}

void Api::OnDisable() { Log::Info("Api: hidden"); }

AccountView& Api::View() const {
    if (AccountView* view = gameObject().GetComponent<AccountView>()) return *view;
    static AccountView none;
    return none;
}

Routine Api::Messege(std::string text, int waitTime, bool hasError) {
    Log::Info("Api: message " + text);
    View().OpenMessage(text, hasError);
    co_await Wait(waitTime);
    View().CloseMessage(hasError);
}

void Api::ShowMessage(const char* key, int seconds, bool error) {
    StartRoutine(Messege(Translate::In(Translate::Current(gameObject().engine().prefs()), key), seconds, error));
}

AccountClient Api::Client() {
    Engine& engine = gameObject().engine();
    return AccountClient(engine.http(), engine.prefs(), {apiHost, apiKeyId, apiKeySecret, requestTimeoutSeconds});
}

Future<HttpAnswer> Api::BackendRequest(const std::string& endpoint, const std::string& body,
                                       const HttpClient::Headers& extraHeaders) {
    return Client().Post(endpoint, body, extraHeaders);
}

bool Api::ValidateForm() {
    const char* key = AccountClient::FormProblem(View().EnteredUsername(), View().EnteredPassword());
    if (!key) return true;
    ShowMessage(key, 3, true);
    return false;
}

void Api::Register() {
    Log::Info("Api: register");
    StartRoutine(RegisterRoutine());
}

void Api::Login() {
    Log::Info("Api: login");
    StartRoutine(LoginRoutine());
}

void Api::HideLoginUI() { View().CloseLogin(); }

bool Api::SignOut() {
    // A balance read may go on (its answer is for an account no longer here and is left out);
    // a credit or a redemption under way must have its answer first.
    bool onlyReading = crediting_ && creditPurpose_ == CreditPurpose::Refresh && !pending_.Load();
    if ((crediting_ && !onlyReading) || redeeming_) {
        ShowMessage("sign_out_busy", 3, true);
        return false;
    }
    PreferenceStore& prefs = gameObject().engine().prefs();
    Log::Info("Api: signing out");
    using namespace PrefKeys;
    prefs.SetInt(kLoggedIn, 0);
    for (const char* key : {kUserId, kUserAccountNumber, kUserUsername, kUserEmail, kUserPaymentMethod, kUserPaymentAccount})
        prefs.DeleteKey(key);
    // The shown balance was the account's; what this device earned and has not sent stays.
    prefs.SetFloat(kDiamondPoint, 0.0f);
    ShowBalance();
    return true;
}

Routine Api::RegisterRoutine() { return SignInRoutine(AccountClient::SignIn::Register); }

Routine Api::LoginRoutine() { return SignInRoutine(AccountClient::SignIn::Login); }

Routine Api::SignInRoutine(AccountClient::SignIn kind) {
    if (!ValidateForm()) co_return;
    View().ShowLoading(true);
    AccountClient client = Client();
    std::string request = AccountClient::SignInBody(kind, View().EnteredUsername(), View().EnteredPassword());
    std::string body = (co_await client.Post(AccountClient::SignInEndpoint(kind), request)).body;
    if (body.empty()) {
        View().ShowLoading(false);
        ShowMessage("error_unknown", 5, true);
        co_return;
    }
    AccountClient::SignInResult result = client.StoreSignIn(kind, body);
    if (!result.stored) {
        View().ShowLoading(false);
        ShowMessage(result.failureKey, 4, true);
        co_return;
    }
    PreferenceStore& prefs = gameObject().engine().prefs();
    if (kind == AccountClient::SignIn::Login) ShowBalance();
    co_await Wait(1.0);
    HideLoginUI();
    View().ShowLoading(false);  // the busy panel lies above every screen, not on the login panel
    View().ShowSignedIn();
    if (kind == AccountClient::SignIn::Register) {
        // On both balances: the new account's beans exist only on the device until the first credit.
        const float welcome = static_cast<float>(Protocol::kWelcomeBeans);
        prefs.SetFloat(PrefKeys::kDiamondPoint, welcome);
        prefs.SetFloat(PrefKeys::kDiamondPointSaved, welcome);
        ShowBalance();
        // Said once, when the account is made: where the beans on the label came from.
        View().ShowBeansEarned(AccountView::Gift::Welcome, Protocol::kWelcomeBeans);
    }
}

}  // namespace Match3
