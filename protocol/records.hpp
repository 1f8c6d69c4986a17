#pragma once
// The records of the contract, written as JSON with every field in its order (unset texts "",
// numbers 0), and the answers read back with their types checked: an answer of the wrong shape
// is treated as unreadable, never half-used.
#include <optional>
#include <string>

namespace Protocol {

struct UserFormData {
    std::string username, password, method, appName;
};

struct RequestParams {
    std::string id, username;
    float point = 0;
    std::string email, paymentMethod, paymentAccount, appVersion;
};

struct DataInLoginResponse {
    std::string id, accountNumber, username, password, email, paymentMethod, paymentAccount;
    float point = 0;
    int serveAds = 0;
    /// The last credit sequence the service committed for the stream the request named (0: none).
    long long creditSequence = 0;
    // Which members the answer held: a missing balance is not a balance of 0.
    bool hasPoint = false, hasServeAds = false;
};

struct LoginResponse {
    std::string status;
    int errorCode = 0;
    std::string message;
    bool hasData = false;
    DataInLoginResponse data;
};

std::string ToJson(const UserFormData& form);
std::string ToJson(const RequestParams& params);
/// nullopt when the body is not a JSON object or a present field has the wrong type or a number
/// that does not fit its field.
std::optional<LoginResponse> ParseLoginResponse(const std::string& body);
/// Whether a successful registration or login answer carries an account the game can keep: an id,
/// a user name, a balance of at least 0 and serveAds 0 or 1. Anything less counts as a failure.
bool IsCompleteAccount(const LoginResponse& answer);
/// Whether a successful answer about `username`'s balance (a credit, a redemption, a balance read)
/// can be stored: `data` with the user name, a balance from 0 to kMaxBalanceBeans and serveAds 0
/// or 1. Anything less is not read as a success.
bool IsValidBalanceAnswer(const LoginResponse& answer, const std::string& username);

/// The largest balance an answer may report, in beans.
inline constexpr double kMaxBalanceBeans = 1e9;

}  // namespace Protocol
