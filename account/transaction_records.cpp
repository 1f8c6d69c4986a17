#include "account/transaction_records.hpp"

#include <cfloat>
#include <climits>
#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/engine/log.hpp"

namespace Match3 {

namespace {
using Json = nlohmann::json;

// A missing or null key leaves the field empty; another type makes the record unreadable.
bool Text(const Json& j, const char* key, std::string& out) {
    if (!j.contains(key) || j[key].is_null()) return true;
    if (!j[key].is_string()) return false;
    out = j[key].get<std::string>();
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
bool Whole(const Json& j, const char* key, int& out) {
    if (!j.contains(key) || j[key].is_null()) return true;
    const Json& v = j[key];
    if (!v.is_number()) return false;
    double d = v.get<double>();
    if (!(d >= INT_MIN && d <= INT_MAX) || d != std::floor(d)) return false;
    out = static_cast<int>(d);
    return true;
}

// The first field of the item that cannot be read, or nullptr when all can.
const char* ReadItem(const Json& j, TransactionsData& t) {
    if (!j.is_object()) return "the item itself";
    struct TextField {
        const char* key;
        std::string* out;
    };
    if (!Text(j, "transaction_id_public", t.transaction_id_public)) return "transaction_id_public";
    if (!Number(j, "redeem_point", t.redeem_point)) return "redeem_point";
    if (!Number(j, "amount", t.amount)) return "amount";
    const TextField texts[] = {{"currency", &t.currency},
                               {"payment_method", &t.payment_method},
                               {"payment_account", &t.payment_account},
                               {"payment_status", &t.payment_status},
                               {"sender_account", &t.sender_account},
                               {"payment_complete_date", &t.payment_complete_date},
                               {"info", &t.info}};
    for (const TextField& f : texts)
        if (!Text(j, f.key, *f.out)) return f.key;
    return nullptr;
}
}  // namespace

std::optional<TransactionsResponse> ParseTransactionsResponse(const std::string& body) {
    Json j = Json::parse(body, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    TransactionsResponse r;
    if (!Text(j, "status", r.status) || !Whole(j, "errorCode", r.errorCode) || !Text(j, "message", r.message) ||
        !Whole(j, "entries", r.entries))
        return std::nullopt;
    if (!j.contains("data") || j["data"].is_null()) return r;
    const Json& items = j["data"];
    if (!items.is_array()) return std::nullopt;
    std::size_t wanted = r.entries > 0 ? static_cast<std::size_t>(r.entries) : 0;
    for (std::size_t i = 0; i < items.size() && i < wanted; ++i) {
        TransactionsData t;
        if (const char* bad = ReadItem(items[i], t)) {
            Log::Warning("Api: list item " + std::to_string(i) + " left out: " + bad + " cannot be read");
            ++r.skipped;
            continue;
        }
        r.data.push_back(std::move(t));
    }
    return r;
}

}  // namespace Match3
