#include "account/api.hpp"

#include "protocol/money.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/prefs/preference_store.hpp"
#include "shell/audio_manager.hpp"
#include "shell/pref_keys.hpp"
#include "texts/balance_format.hpp"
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
    Show(messageUI, false);
    if (bigMessageUI) Show(bigMessageUI, false);
    Show(loadingUI, false);
}

void Api::OnDisable() { Log::Info("Api: hidden"); }

void Api::Show(const ObjectRef& panel, bool shown) {
    if (GameObject* o = panel.Get()) o->SetActive(shown);
}

Routine Api::Messege(std::string text, int waitTime, bool hasError) {
    Log::Info("Api: message " + text);
    Show(messageUI, true);
    if (Text* t = message.Get()) {
        t->text = text;
        // Every message is a text of the table, in the language of the screens.
        t->legacyBengali = Translate::Current(gameObject().engine().prefs()) == Language::Bengali;
        if (hasError) t->color = Color{255, 0, 0, 255};
    }
    co_await Wait(waitTime);
    if (Text* t = message.Get(); t && hasError) t->color = Color{0, 0, 0, 255};
    Show(messageUI, false);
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
    const char* key = AccountClient::FormProblem(username ? username->text() : std::string(),
                                                 password ? password->text() : std::string());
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

void Api::HideLoginUI() { Show(loginUI, false); }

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
    Show(loadingUI, true);
    AccountClient client = Client();
    std::string request = AccountClient::SignInBody(kind, username->text(), password->text());
    std::string body = (co_await client.Post(AccountClient::SignInEndpoint(kind), request)).body;
    if (body.empty()) {
        Show(loadingUI, false);
        ShowMessage("error_unknown", 5, true);
        co_return;
    }
    AccountClient::SignInResult result = client.StoreSignIn(kind, body);
    if (!result.stored) {
        Show(loadingUI, false);
        ShowMessage(result.failureKey, 4, true);
        co_return;
    }
    PreferenceStore& prefs = gameObject().engine().prefs();
    if (kind == AccountClient::SignIn::Login) ShowBalance();
    co_await Wait(1.0);
    HideLoginUI();
    Show(loadingUI, false);  // the busy panel lies above every screen, not on the login panel
    if (Button* b = userMenuButton.Get()) b->gameObject().SetActive(true);
    if (kind == AccountClient::SignIn::Register) {
        // On both balances: the new account's beans exist only on the device until the first credit.
        const float welcome = static_cast<float>(Protocol::kWelcomeBeans);
        prefs.SetFloat(PrefKeys::kDiamondPoint, welcome);
        prefs.SetFloat(PrefKeys::kDiamondPointSaved, welcome);
        ShowBalance();
        // Said once, when the account is made: where the beans on the label came from.
        if (BeanNotice* notice = beanNotice.Get()) notice->Show(notice->welcomeGiftFormat, Protocol::kWelcomeBeans);
    }
}

}  // namespace Match3
