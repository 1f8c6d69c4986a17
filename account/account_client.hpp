#pragma once
// The rewards service as the account screens use it, with no screen of its own: the signed POST
// of an endpoint, the checks of a sign-in form, and a sign-in answer read and stored in the
// preferences. A value made for each use from the Api's settings; it keeps no state.
#include <string>

#include "platform/http/http_client.hpp"
#include "platform/prefs/preference_store.hpp"
#include "protocol/records.hpp"

namespace Match3 {

class AccountClient {
public:
    /// Where the service is and the game's key pair.
    struct Service {
        std::string host;  // the endpoints' prefix, e.g. "https://host/api/"
        std::string keyId, keySecret;
        double timeoutSeconds = 30;
    };
    enum class SignIn { Register, Login };
    /// The end of a sign-in: stored, or the text key of what the player is told.
    struct SignInResult {
        bool stored = false;
        const char* failureKey = "error_unknown";
    };

    AccountClient(HttpClient& http, PreferenceStore& prefs, Service service)
        : http_(http), prefs_(prefs), service_(std::move(service)) {}

    /// The POST of one endpoint with the game's headers (the key pair, the device tokens) and
    /// `extraHeaders`; the HTTP status and body of the answer (status 0 and "" when nothing came).
    Future<HttpAnswer> Post(const std::string& endpoint, const std::string& body,
                            const HttpClient::Headers& extraHeaders = {}) const;
    /// The stored account's id and user name in a request record.
    Protocol::RequestParams AccountParams() const;

    /// The text key of what is wrong with a sign-in form, or nullptr when the service accepts it.
    static const char* FormProblem(const std::string& username, const std::string& password);
    /// The body of a sign-in request.
    static std::string SignInBody(SignIn kind, const std::string& username, const std::string& password);
    /// The endpoint of a sign-in.
    static const char* SignInEndpoint(SignIn kind);
    /// Reads the answer `body` of a sign-in and, when it is a complete account that fits the
    /// device, stores it as the signed-in account (a login also stores its balance).
    SignInResult StoreSignIn(SignIn kind, const std::string& body) const;

private:
    HttpClient& http_;
    PreferenceStore& prefs_;
    Service service_;
};

}  // namespace Match3
