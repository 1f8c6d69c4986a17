#include "account/account_client.hpp"

#include <optional>

#include "platform/engine/log.hpp"
#include "platform/system/utf8.hpp"
#include "protocol/endpoints.hpp"
#include "protocol/error_codes.hpp"
#include "protocol/headers.hpp"
#include "shell/pref_keys.hpp"

namespace Match3 {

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
bool FitsTheDevice(const Protocol::DataInLoginResponse& d) {
    const std::pair<const std::string*, std::size_t> fields[] = {
        {&d.id, 64},           {&d.accountNumber, 32}, {&d.username, 64},
        {&d.email, 254},       {&d.paymentMethod, 32}, {&d.paymentAccount, 32},
    };
    for (auto [value, limit] : fields)
        if (value->size() > limit) return false;
    return true;
}

const char* NameOf(AccountClient::SignIn kind) { return kind == AccountClient::SignIn::Register ? "register" : "login"; }
}  // namespace

Future<HttpAnswer> AccountClient::Post(const std::string& endpoint, const std::string& body,
                                       const HttpClient::Headers& extraHeaders) const {
    HttpClient::Headers headers = {
        {Protocol::Header::kContentType, "application/json"},
        {Protocol::Header::kTokenA, prefs_.GetString(PrefKeys::kDeviceTokens[0])},
        {Protocol::Header::kKeyId, service_.keyId},
        {Protocol::Header::kTokenC, prefs_.GetString(PrefKeys::kDeviceTokens[2])},
        {Protocol::Header::kKeySecret, service_.keySecret},
        {Protocol::Header::kTokenE, prefs_.GetString(PrefKeys::kDeviceTokens[4])},
        {Protocol::Header::kTokenF, prefs_.GetString(PrefKeys::kDeviceTokens[5])},
    };
    headers.insert(headers.end(), extraHeaders.begin(), extraHeaders.end());
    return http_.Post(service_.host + endpoint, body, headers, service_.timeoutSeconds);
}

Protocol::RequestParams AccountClient::AccountParams() const {
    Protocol::RequestParams p;
    p.id = prefs_.GetString(PrefKeys::kUserId);
    p.username = prefs_.GetString(PrefKeys::kUserUsername);
    return p;
}

const char* AccountClient::FormProblem(const std::string& user, const std::string& pass) {
    return user.empty()                  ? "sign_in_empty_field_username"
           : pass.empty()                ? "sign_in_empty_field_password"
           : Utf8::Length(user) < 8      ? "sign_in_min_char_username"
           : Utf8::Length(pass) < 8      ? "sign_in_min_char_password"
           : !ServiceAccepts(user, pass) ? "sign_in_wrong_user"
                                         : nullptr;
}

std::string AccountClient::SignInBody(SignIn kind, const std::string& username, const std::string& password) {
    Protocol::UserFormData form{username, password, "quick", kind == SignIn::Register ? "match3" : ""};
    return ToJson(form);
}

const char* AccountClient::SignInEndpoint(SignIn kind) {
    return kind == SignIn::Register ? Protocol::Endpoint::kRegister : Protocol::Endpoint::kLogin;
}

AccountClient::SignInResult AccountClient::StoreSignIn(SignIn kind, const std::string& body) const {
    std::optional<Protocol::LoginResponse> answer = Protocol::ParseLoginResponse(body);
    Log::Info(std::string("Api: ") + NameOf(kind) + " answered " + (answer ? answer->status : std::string("something unreadable")));
    if (answer && answer->status == "success" && !FitsTheDevice(answer->data)) {
        Log::Warning(std::string("Api: ") + NameOf(kind) + ": an answer with an account field too long to keep; nothing stored");
        answer.reset();
    }
    if (answer && answer->status == "success" && Protocol::IsCompleteAccount(*answer)) {
        const Protocol::DataInLoginResponse& d = answer->data;
        prefs_.SetInt(PrefKeys::kLoggedIn, 1);
        prefs_.SetString(PrefKeys::kUserId, d.id);
        prefs_.SetString(PrefKeys::kUserAccountNumber, d.accountNumber);
        prefs_.SetString(PrefKeys::kUserUsername, d.username);
        if (kind == SignIn::Login) {
            prefs_.SetString(PrefKeys::kUserEmail, d.email);
            prefs_.SetString(PrefKeys::kUserPaymentMethod, d.paymentMethod);
            prefs_.SetString(PrefKeys::kUserPaymentAccount, d.paymentAccount);
        }
        prefs_.SetInt(PrefKeys::kServeAds, d.serveAds);
        prefs_.SetInt(PrefKeys::kCollectChocoBean, 1);
        if (kind == SignIn::Login) prefs_.SetFloat(PrefKeys::kDiamondPoint, d.point);
        return {true, nullptr};
    }
    int code = answer && answer->status == "error" ? answer->errorCode : 0;
    if (kind == SignIn::Register) return {false, code == Protocol::kUsernameTaken ? "sign_in_username_taken" : "error_unknown"};
    if (code == Protocol::kWrongUser || code == Protocol::kWrongPassword) return {false, "sign_in_wrong_user"};
    return {false, code == Protocol::kLoginThrottled ? "sign_in_throttled" : "error_unknown"};
}

}  // namespace Match3
