#pragma once
// The answer of the two list endpoints ("user/transactions", "transactions"): the envelope, the
// row count and the items. Each item is read on its own: an item with a field of the wrong type
// is left out (and named in the debug log), the others are kept.
#include <optional>
#include <string>
#include <vector>

namespace Match3 {

struct TransactionsData {
    std::string transaction_id_public;
    float redeem_point = 0;
    float amount = 0;
    std::string currency, payment_method, payment_account, payment_status, sender_account,
        payment_complete_date, info;
};

struct TransactionsResponse {
    std::string status;
    int errorCode = 0;
    std::string message;
    int entries = 0;
    std::vector<TransactionsData> data;  // the readable items of the first `entries`, in order
    int skipped = 0;                     // items of the first `entries` that could not be read
};

/// nullopt when the body is not a JSON object or an envelope field (status, errorCode, message,
/// entries, data) has the wrong type. Items past `entries` are not read.
std::optional<TransactionsResponse> ParseTransactionsResponse(const std::string& body);

}  // namespace Match3
