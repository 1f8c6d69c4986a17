#pragma once
// The JSON answers of the service, written straight into text in the order the records
// declare their fields (status, errorCode, message, then data).
#include <optional>
#include <string>
#include <vector>

#include "server/store.hpp"

namespace Server {

/// An account as answers show it (never its password hash).
struct Account {
    long long key = 0;  // the integer key the other tables use
    std::string id, accountNumber, username, email, paymentMethod, paymentAccount;
    long long balance = 0;  // hundredths of a bean
    int serveAds = 1;
    /// The last credit sequence of the stream a credit or a balance read named (0: none); the
    /// other answers leave it out.
    std::optional<long long> creditSequence;
};

/// A redemption as the lists show it.
struct Redemption {
    std::string publicId;
    long long points = 0;  // hundredths of a bean
    double amount = 0;
    std::string currency, paymentMethod, paymentAccount, status, sender, completedAt;
};

/// {"status":"error","errorCode":code,"message":message}
Reply ErrorReply(int http, int code, const std::string& message);
/// The LoginResponse of an account; "password" is always empty. `creditSequence`, when set,
/// follows serveAds.
Reply LoginReply(const Account& a);
/// The "entries" and "data" members of a TransactionsResponse. `forPublic` masks the payout
/// and sender numbers and keeps only plain text in the payment method.
std::string ListMembers(const std::vector<Redemption>& rows, bool forPublic);
/// The TransactionsResponse around members made by ListMembers.
Reply ListReply(const std::string& members);

}  // namespace Server
