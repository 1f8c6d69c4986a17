#include "account/api.hpp"

#include <nlohmann/json.hpp>

#include "protocol/endpoints.hpp"
#include "protocol/error_codes.hpp"
#include "protocol/headers.hpp"
#include "protocol/records.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/prefs/preference_store.hpp"
#include "platform/system/utf8.hpp"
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
        t->legacyBengali = true;  // every message is a Bengali text of the table
        if (hasError) t->color = Color{255, 0, 0, 255};
    }
    co_await Wait(waitTime);
    if (Text* t = message.Get(); t && hasError) t->color = Color{0, 0, 0, 255};
    Show(messageUI, false);
}

void Api::ShowMessage(const char* key, int seconds, bool error) {
    StartRoutine(Messege(Translate::text.at(key), seconds, error));
}

Future<HttpAnswer> Api::BackendRequest(const std::string& endpoint, const std::string& body,
                                       const HttpClient::Headers& extraHeaders) {
    PreferenceStore& prefs = gameObject().engine().prefs();
    HttpClient::Headers headers = {
        {Protocol::Header::kContentType, "application/json"},
        {Protocol::Header::kTokenA, prefs.GetString(PrefKeys::kDeviceTokens[0])},
        {Protocol::Header::kKeyId, apiKeyId},
        {Protocol::Header::kTokenC, prefs.GetString(PrefKeys::kDeviceTokens[2])},
        {Protocol::Header::kKeySecret, apiKeySecret},
        {Protocol::Header::kTokenE, prefs.GetString(PrefKeys::kDeviceTokens[4])},
        {Protocol::Header::kTokenF, prefs.GetString(PrefKeys::kDeviceTokens[5])},
    };
    headers.insert(headers.end(), extraHeaders.begin(), extraHeaders.end());
    return gameObject().engine().http().Post(apiHost + endpoint, body, headers, requestTimeoutSeconds);
}

namespace {
// What the service accepts for an account: a user name of at most 64 bytes with no space or
// control character, a password of at most 128 bytes. The form refuses the rest itself, so the
// player is told what is wrong instead of seeing a connection problem.
bool ServiceAccepts(const std::string& user, const std::string& pass) {
    if (user.size() > 64 || pass.size() > 128) return false;
    for (unsigned char c : user)
        if (c < 0x21 || c == 0x7F) return false;
    return true;
}

// The longest value of each account field that the device stores from an answer. The id and the
// user name travel with every later request, and the service takes bodies of at most 4 KiB: an
// answer with a longer field would leave an account that no request can use, so it counts as an
// answer that cannot be read and nothing of it is stored.
bool FitsTheDevice(const DataInLoginResponse& d) {
    const std::pair<const std::string*, std::size_t> fields[] = {
        {&d.id, 64},           {&d.accountNumber, 32}, {&d.username, 64},
        {&d.email, 254},       {&d.paymentMethod, 32}, {&d.paymentAccount, 32},
    };
    for (auto [value, limit] : fields)
        if (value->size() > limit) return false;
    return true;
}
}  // namespace

bool Api::ValidateForm() {
    std::string user = username ? username->text() : std::string();
    std::string pass = password ? password->text() : std::string();
    const char* key = user.empty()          ? "sign_in_empty_field_username"
                      : pass.empty()        ? "sign_in_empty_field_password"
                      : Utf8::Length(user) < 8    ? "sign_in_min_char_username"
                      : Utf8::Length(pass) < 8    ? "sign_in_min_char_password"
                      : !ServiceAccepts(user, pass) ? "sign_in_wrong_user"
                                            : nullptr;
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

Routine Api::RegisterRoutine() {
    if (!ValidateForm()) co_return;
    Show(loadingUI, true);
    UserFormData form{username->text(), password->text(), "quick", "match3"};
    std::string body = (co_await BackendRequest(Protocol::Endpoint::kRegister, ToJson(form))).body;
    if (body.empty()) {
        Show(loadingUI, false);
        ShowMessage("error_unknown", 5, true);
        co_return;
    }
    std::optional<LoginResponse> answer = ParseLoginResponse(body);
    Log::Info("Api: register answered " + (answer ? answer->status : std::string("something unreadable")));
    if (answer && answer->status == "success" && !FitsTheDevice(answer->data)) {
        Log::Warning("Api: register: an answer with an account field too long to keep; nothing stored");
        answer.reset();
    }
    if (answer && answer->status == "success" && IsCompleteAccount(*answer)) {
        PreferenceStore& prefs = gameObject().engine().prefs();
        prefs.SetInt(PrefKeys::kLoggedIn, 1);
        prefs.SetString(PrefKeys::kUserId, answer->data.id);
        prefs.SetString(PrefKeys::kUserAccountNumber, answer->data.accountNumber);
        prefs.SetString(PrefKeys::kUserUsername, answer->data.username);
        prefs.SetInt(PrefKeys::kServeAds, answer->data.serveAds);
        prefs.SetInt(PrefKeys::kCollectChocoBean, 1);
        co_await Wait(1.0);
        HideLoginUI();
        Show(loadingUI, false);  // the busy panel lies above every screen, not on the login panel
        if (Button* b = userMenuButton.Get()) b->gameObject().SetActive(true);
        // 1251 on both: the new account's beans exist only on the device until the first credit.
        prefs.SetFloat(PrefKeys::kDiamondPoint, 1251.0f);
        prefs.SetFloat(PrefKeys::kDiamondPointSaved, 1251.0f);
        if (Text* t = diamondPointText.Get()) t->text = BalanceText(prefs.GetFloat(PrefKeys::kDiamondPoint));
        // Said once, when the account is made: where the beans on the label came from.
        if (BeanNotice* notice = beanNotice.Get()) notice->Show(notice->welcomeGiftFormat, 1251);
        co_return;
    }
    Show(loadingUI, false);
    bool taken = answer && answer->status == "error" && answer->errorCode == Protocol::kUsernameTaken;
    ShowMessage(taken ? "sign_in_username_taken" : "error_unknown", 4, true);
}

Routine Api::LoginRoutine() {
    if (!ValidateForm()) co_return;
    Show(loadingUI, true);
    UserFormData form{username->text(), password->text(), "quick", ""};
    std::string body = (co_await BackendRequest(Protocol::Endpoint::kLogin, ToJson(form))).body;
    if (body.empty()) {
        Show(loadingUI, false);
        ShowMessage("error_unknown", 5, true);
        co_return;
    }
    std::optional<LoginResponse> answer = ParseLoginResponse(body);
    Log::Info("Api: login answered " + (answer ? answer->status : std::string("something unreadable")));
    if (answer && answer->status == "success" && !FitsTheDevice(answer->data)) {
        Log::Warning("Api: login: an answer with an account field too long to keep; nothing stored");
        answer.reset();
    }
    if (answer && answer->status == "success" && IsCompleteAccount(*answer)) {
        PreferenceStore& prefs = gameObject().engine().prefs();
        const DataInLoginResponse& d = answer->data;
        prefs.SetInt(PrefKeys::kLoggedIn, 1);
        prefs.SetString(PrefKeys::kUserId, d.id);
        prefs.SetString(PrefKeys::kUserAccountNumber, d.accountNumber);
        prefs.SetString(PrefKeys::kUserUsername, d.username);
        prefs.SetString(PrefKeys::kUserEmail, d.email);
        prefs.SetString(PrefKeys::kUserPaymentMethod, d.paymentMethod);
        prefs.SetString(PrefKeys::kUserPaymentAccount, d.paymentAccount);
        prefs.SetInt(PrefKeys::kServeAds, d.serveAds);
        prefs.SetInt(PrefKeys::kCollectChocoBean, 1);
        prefs.SetFloat(PrefKeys::kDiamondPoint, d.point);
        if (Text* t = diamondPointText.Get()) t->text = BalanceText(prefs.GetFloat(PrefKeys::kDiamondPoint));
        co_await Wait(1.0);
        HideLoginUI();
        Show(loadingUI, false);
        if (Button* b = userMenuButton.Get()) b->gameObject().SetActive(true);
        co_return;
    }
    Show(loadingUI, false);
    int code = answer && answer->status == "error" ? answer->errorCode : 0;
    bool wrong = code == Protocol::kWrongUser || code == Protocol::kWrongPassword;
    ShowMessage(wrong ? "sign_in_wrong_user" : code == Protocol::kLoginThrottled ? "sign_in_throttled" : "error_unknown", 4, true);
}

}  // namespace Match3
