/*
 * Turns a raw HTTP answer into one outcome for balance requests, and an error code into the key of
 * a player text. Reading goes in steps: parse the body, classify it with the HTTP status, then
 * check a success against the expected user.
 */
#include "account/service_answer.hpp"

namespace Match3 {

ServiceAnswer ReadBalanceAnswer(const HttpAnswer& http, const std::string& username) {
    ServiceAnswer a;
    std::optional<Protocol::LoginResponse> parsed;
    if (!http.body.empty()) parsed = Protocol::ParseLoginResponse(http.body);
    if (parsed) a.login = std::move(*parsed);
    // Moving the record out leaves the optional engaged, so has_value() still tells whether the
    // body parsed.
    a.outcome = Protocol::Classify(http.status, parsed.has_value(), a.login.status.c_str(), a.login.errorCode);
    // Only a success is downgraded here; other outcomes stay as classified.
    if (a.outcome == Protocol::Outcome::Success && !Protocol::IsValidBalanceAnswer(a.login, username))
        a.outcome = Protocol::Outcome::Unknown;
    return a;
}

const char* RefusalTextKey(int errorCode) {
    switch (errorCode) {
        case Protocol::kDailyCapReached: return "credit_daily_limit";
        case Protocol::kOverRequestCap: return "credit_request_limit";
        case Protocol::kUnknownAccount: return "account_unknown";
        case Protocol::kPayoutNumberDailyLimit: return "redeem_payout_number_daily_limit";
        case Protocol::kPayoutNumberInvalid: return "bkash_account_invalid";
        case Protocol::kBelowRedeemMinimum: return "min_redeem_point_sync_problem";
        default: return "error_unknown";
    }
}

}  // namespace Match3
