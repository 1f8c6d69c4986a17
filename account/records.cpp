#include "account/records.hpp"

#include <cfloat>
#include <climits>
#include <cmath>
#include <nlohmann/json.hpp>

namespace Match3 {

using Json = nlohmann::ordered_json;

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

namespace {
// A missing key leaves the field empty; a key of another type makes the whole answer unreadable.
bool Text(const Json& j, const char* key, std::string& out) {
    if (!j.contains(key) || j[key].is_null()) return true;
    if (!j[key].is_string()) return false;
    out = j[key].get<std::string>();
    return true;
}
// A number that does not fit the field (1e20 for an int, a fraction for a count, a value past
// the float range) makes the answer unreadable too, rather than being stored wrapped or rounded.
bool Number(const Json& j, const char* key, int& out) {
    if (!j.contains(key) || j[key].is_null()) return true;
    const Json& v = j[key];
    if (v.is_number_integer()) {
        long long i = v.get<long long>();
        if (v.is_number_unsigned() && v.get<unsigned long long>() > static_cast<unsigned long long>(INT_MAX)) return false;
        if (i < INT_MIN || i > INT_MAX) return false;
        out = static_cast<int>(i);
        return true;
    }
    if (!v.is_number_float()) return false;
    double d = v.get<double>();
    if (!(d >= INT_MIN && d <= INT_MAX) || d != std::floor(d)) return false;
    out = static_cast<int>(d);
    return true;
}
bool Number(const Json& j, const char* key, float& out) {
    if (!j.contains(key) || j[key].is_null()) return true;
    if (!j[key].is_number()) return false;
    double d = j[key].get<double>();
    if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(FLT_MAX)) return false;
    out = static_cast<float>(d);
    return true;
}
}  // namespace

std::optional<LoginResponse> ParseLoginResponse(const std::string& body) {
    Json j = Json::parse(body, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    LoginResponse r;
    if (!Text(j, "status", r.status) || !Number(j, "errorCode", r.errorCode) || !Text(j, "message", r.message))
        return std::nullopt;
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
