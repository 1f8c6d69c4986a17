#pragma once
// The backend's records, written as JSON with every field in its order (unset texts "", numbers
// 0), and the answers read back with their types checked: an answer of the wrong shape is
// treated as unreadable, never half-used.
#include <optional>
#include <string>

namespace Match3 {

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
};

struct LoginResponse {
    std::string status;
    int errorCode = 0;
    std::string message;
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

}  // namespace Match3
