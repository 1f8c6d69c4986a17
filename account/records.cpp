/*
 * Writes request records as JSON text and reads a login answer back into a record. Parsing checks
 * only shape and types; whether the account is usable is left to IsCompleteAccount, so a
 * successful parse alone does not settle that.
 */
#include "account/records.hpp"

#include <nlohmann/json.hpp>

#include "account/json_fields.hpp"

namespace Match3 {

using Json = nlohmann::ordered_json;

// The ordered JSON type keeps insertion order, so the order of these assignments is the order in
// the text.
std::string ToJson(const UserFormData& f) {
    Json j;
    j["username"] = f.username;
    j["password"] = f.password;
    j["method"] = f.method;
    j["appName"] = f.appName;
    return j.dump();
}

std::string ToJson(const RequestParams& p) {
    Json j;
    j["id"] = p.id;
    j["username"] = p.username;
    j["point"] = p.point;
    j["email"] = p.email;
    j["paymentMethod"] = p.paymentMethod;
    j["paymentAccount"] = p.paymentAccount;
    j["appVersion"] = p.appVersion;
    return j.dump();
}

using JsonField::Number;
using JsonField::Text;

std::optional<LoginResponse> ParseLoginResponse(const std::string& body) {
    // With exceptions turned off, malformed text gives a discarded value, which the next line
    // tests.
    Json j = Json::parse(body, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    LoginResponse r;
    if (!Text(j, "status", r.status) || !Number(j, "errorCode", r.errorCode) || !Text(j, "message", r.message))
        return std::nullopt;
    // Absent or null data still parses; the account keeps its defaults, and its empty id then
    // fails IsCompleteAccount.
    if (j.contains("data") && !j["data"].is_null()) {
        const Json& d = j["data"];
        if (!d.is_object()) return std::nullopt;
        DataInLoginResponse& o = r.data;
        if (!Text(d, "id", o.id) || !Text(d, "accountNumber", o.accountNumber) || !Text(d, "username", o.username) ||
            !Text(d, "password", o.password) || !Text(d, "email", o.email) || !Text(d, "paymentMethod", o.paymentMethod) ||
            !Text(d, "paymentAccount", o.paymentAccount) || !Number(d, "point", o.point) || !Number(d, "serveAds", o.serveAds))
            return std::nullopt;
    }
    return r;
}

bool IsCompleteAccount(const LoginResponse& answer) {
    const DataInLoginResponse& d = answer.data;
    return !d.id.empty() && !d.username.empty() && d.point >= 0 && (d.serveAds == 0 || d.serveAds == 1);
}

}  // namespace Match3
