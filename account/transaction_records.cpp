/*
 * Reads a transaction list in two levels of strictness. A wrong envelope rejects the whole answer,
 * while a wrong item costs only that item, which is logged and counted in skipped. ReadItem fills
 * one item and reports the first field that stopped it.
 */
#include "account/transaction_records.hpp"

#include <nlohmann/json.hpp>

#include "protocol/json_fields.hpp"
#include "platform/engine/log.hpp"

namespace Match3 {

namespace {
using Json = nlohmann::json;

using Protocol::JsonField::Number;
using Protocol::JsonField::Text;

// The first field of the item that cannot be read, or nullptr when all can.
const char* ReadItem(const Json& j, TransactionsData& t) {
    if (!j.is_object()) return "the item itself";
    struct TextField {
        const char* key;
        std::string* out;
    };
    // The checks stop at the first failure, so the item may be half filled by then; the caller
    // must drop it when a name is returned.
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
    if (!Text(j, "status", r.status) || !Number(j, "errorCode", r.errorCode) || !Text(j, "message", r.message) ||
        !Number(j, "entries", r.entries))
        return std::nullopt;
    // A missing or null list is a valid answer without rows, whatever entries says.
    if (!j.contains("data") || j["data"].is_null()) return r;
    const Json& items = j["data"];
    if (!items.is_array()) return std::nullopt;
    // A negative count becomes 0 before the cast, which would otherwise turn -1 into a huge
    // unsigned number.
    std::size_t wanted = r.entries > 0 ? static_cast<std::size_t>(r.entries) : 0;
    // Both limits are needed, as entries may differ from the array's length. With entries 3 and
    // five items, items 0 to 2 are read; if item 1 is bad, data holds two items and skipped is 1.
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
