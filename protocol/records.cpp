/*
 * Writes requests as JSON in the order the members are assigned, and reads an answer back as a
 * whole record or as nothing. ParseLoginResponse checks only the types and ranges of fields; the
 * two predicates then judge whether the values can be used, so a caller needs both steps. Absent
 * fields keep their defaults, and the presence flags tell such a default from a value that was
 * sent.
 */
#include "protocol/records.hpp"

#include <cmath>
#include <nlohmann/json.hpp>

#include "protocol/json_fields.hpp"
#include "protocol/money.hpp"

namespace Protocol {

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
    j["point"] = ToBeans(FromBeans(p.point));  // the hundredths it stands for: 1266.05, not 1266.050048828125
    j["email"] = p.email;
    j["paymentMethod"] = p.paymentMethod;
    j["paymentAccount"] = p.paymentAccount;
    j["appVersion"] = p.appVersion;
    return j.dump();
}

using JsonField::Number;
using JsonField::Text;

namespace {
bool Present(const Json& j, const char* key) { return j.contains(key) && !j[key].is_null(); }

// A count of at least 0 that a JSON number holds exactly.
bool Sequence(const Json& j, const char* key, long long& out) {
    if (!Present(j, key)) return true;
    const Json& v = j[key];
    if (v.is_number_unsigned()) {
        // The same limit as Header::kMaxCreditSequence.
        if (v.get<unsigned long long>() > 9007199254740991ULL) return false;
        out = static_cast<long long>(v.get<unsigned long long>());
        return true;
    }
    if (v.is_number_integer()) {
        // Parsed text gets here with negative numbers, since the parser keeps the others as
        // unsigned: -1 is written to out, then refused, and the caller drops the record.
        out = v.get<long long>();
        return out >= 0;
    }
    return false;
}
}  // namespace

std::optional<LoginResponse> ParseLoginResponse(const std::string& body) {
    // The last argument turns exceptions off: malformed text gives a discarded value instead.
    Json j = Json::parse(body, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    LoginResponse r;
    if (!Text(j, "status", r.status) || !Number(j, "errorCode", r.errorCode) || !Text(j, "message", r.message))
        return std::nullopt;
    // A null data counts as absent and leaves hasData false; data that is not an object fails the
    // whole answer.
    if (Present(j, "data")) {
        const Json& d = j["data"];
        if (!d.is_object()) return std::nullopt;
        r.hasData = true;
        DataInLoginResponse& o = r.data;
        if (!Text(d, "id", o.id) || !Text(d, "accountNumber", o.accountNumber) || !Text(d, "username", o.username) ||
            !Text(d, "password", o.password) || !Text(d, "email", o.email) || !Text(d, "paymentMethod", o.paymentMethod) ||
            !Text(d, "paymentAccount", o.paymentAccount) || !Number(d, "point", o.point) || !Number(d, "serveAds", o.serveAds) ||
            !Sequence(d, "creditSequence", o.creditSequence))
            return std::nullopt;
        o.hasPoint = Present(d, "point");
        o.hasServeAds = Present(d, "serveAds");
    }
    return r;
}

bool IsCompleteAccount(const LoginResponse& answer) {
    const DataInLoginResponse& d = answer.data;
    // hasData needs no test of its own: without data the id is empty.
    return !d.id.empty() && !d.username.empty() && d.point >= 0 && (d.serveAds == 0 || d.serveAds == 1);
}

bool IsValidBalanceAnswer(const LoginResponse& answer, const std::string& username) {
    const DataInLoginResponse& d = answer.data;
    // The flags are needed because a missing point reads as 0, which the range alone would accept.
    return answer.hasData && d.hasPoint && d.hasServeAds && d.username == username && std::isfinite(d.point) &&
           d.point >= 0 && d.point <= kMaxBalanceBeans && (d.serveAds == 0 || d.serveAds == 1);
}

}  // namespace Protocol
