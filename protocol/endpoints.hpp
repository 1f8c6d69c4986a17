#pragma once
// The service's endpoint paths, appended to the base URL as they stand.
namespace Protocol::Endpoint {

inline constexpr const char* kRegister = "user/register";
inline constexpr const char* kLogin = "user/login";
inline constexpr const char* kAddPoint = "addpoint";
inline constexpr const char* kRedeem = "redeem";
inline constexpr const char* kUserTransactions = "user/transactions";
inline constexpr const char* kTransactions = "transactions";
inline constexpr const char* kUpdatePaymentOptions = "user/updatepaymentoptions";
/// The account as the service holds it now (a read): how a device learns of a refund.
inline constexpr const char* kBalance = "user/balance";

}  // namespace Protocol::Endpoint
